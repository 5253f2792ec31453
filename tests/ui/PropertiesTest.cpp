/*
 * Drives the event properties dialog through its widgets and checks what it shows and what its OK
 * does to the record. The dialog's "now" is pinned with a ManualClock under a ScopedClock, and a
 * FakePrompter records error messages in place of showing them. Controls finds the dialog's
 * widgets by object name. StoreCases and NoteCases are tables; their data slots pass only a row
 * index, and each test function looks the case up again. The OK test compares every field in
 * StoreOrder against Written, the record a fully successful OK makes, or against the record as it
 * was before, depending on whether the field's step comes before the failing one.
 */
#include "ui/Properties.h"

#include "Controls.h"
#include "FakePrompter.h"
#include "Lines.h"
#include "Moments.h"
#include "platform/Clock.h"
#include "ui/PickerDateTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

#include <QApplication>
#include <QDateTimeEdit>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace korvane;
using korvane::test::Control;
using korvane::test::FakePrompter;
using namespace std::chrono;

namespace {

// 2024-03-15 10:20:30, the moment every dialog here is created at.
const SerialDateTime kNow = SerialFromCivil({year{2024} / 3 / 15, 10, 20, 30, 0});

// Builds test lines numbered by position: the index passed is the vector's size before the push,
// so the names given get 0, 1, 2 in order.
std::vector<tIniLine> MakeLines(const std::vector<std::pair<const char*, LineMode>>& specs)
{
    std::vector<tIniLine> lines;
    for (const auto& [name, mode] : specs)
        lines.push_back(test::MakeLine(static_cast<int>(lines.size()), name, false, mode));
    return lines;
}

// Raw pointers to the dialog's own widgets, found by object name; nothing is owned, so an instance
// must not outlive the dialog it was built from.
struct Controls {
    explicit Controls(QWidget& d)
        : name(Control<QLineEdit>(d, "EditEventName")),
          line(Control<QComboBox>(d, "ComboBoxLine")),
          continuous(Control<QRadioButton>(d, "RadioButtonContinuous")),
          vox(Control<QRadioButton>(d, "RadioButtonVox")),
          kind(Control<QComboBox>(d, "ComboBoxScheduleEvent")),
          schedule(Control<QGroupBox>(d, "GroupBoxSchedule")),
          dailyBox(Control<QGroupBox>(d, "GroupBoxScheduleEventDaily")),
          dailyStart(Control<QTimeEdit>(d, "DateTimePickerDailyStartTime")),
          everyDay(Control<QLineEdit>(d, "EditEveryDay")),
          periodicBox(Control<QGroupBox>(d, "GroupBoxScheduleEventPeriodic")),
          periodicStart(Control<QTimeEdit>(d, "DateTimePickerPeriodicStartTime")),
          startDate(Control<QDateEdit>(d, "DateTimePickerStartDate")),
          every(Control<QLineEdit>(d, "EditEvery")),
          periodType(Control<QComboBox>(d, "ComboBoxPeriodType")),
          stopBox(Control<QGroupBox>(d, "GroupBoxStopCondition")),
          endDateOn(Control<QCheckBox>(d, "CheckBoxEndDate")),
          endDate(Control<QDateEdit>(d, "DateTimePickerEndDate")),
          endTime(Control<QRadioButton>(d, "RadioButtonEndTime")),
          stopAfter(Control<QTimeEdit>(d, "DateTimePickerStopAfter")),
          endDuration(Control<QRadioButton>(d, "RadioButtonEndDuration")),
          duration(Control<QLineEdit>(d, "EditDuration")),
          durationType(Control<QComboBox>(d, "ComboBoxDurationType")),
          endForever(Control<QRadioButton>(d, "RadioButtonEndForever")),
          ok(Control<QPushButton>(d, "ButtonOk")),
          cancel(Control<QPushButton>(d, "ButtonCancel"))
    {
    }
    QLineEdit* name;
    QComboBox* line;
    // The record-mode buttons; the dialog checks exactly one of them.
    QRadioButton *continuous, *vox;
    QComboBox* kind;
    QGroupBox *schedule, *dailyBox;
    QTimeEdit* dailyStart;
    // The daily repeat count; the defaults test shows it stays hidden while Daily is chosen.
    QLineEdit* everyDay;
    QGroupBox* periodicBox;
    QTimeEdit* periodicStart;
    QDateEdit* startDate;
    // The periodic "Repeat Every" count, read as a 32-bit integer on OK.
    QLineEdit* every;
    QComboBox* periodType;
    QGroupBox* stopBox;
    QCheckBox* endDateOn;
    QDateEdit* endDate;
    QRadioButton* endTime;
    // The stop-time picker, enabled only while the stop-time radio button is checked.
    QTimeEdit* stopAfter;
    QRadioButton* endDuration;
    QLineEdit* duration;
    QComboBox* durationType;
    QRadioButton* endForever;
    QPushButton *ok, *cancel;
};

// One field of the record with the step of the OK that writes it: a failing
// step leaves every later field as it was.
struct FieldCheck {
    // Position in the sequence of writes OK performs; step 2 is the line check, which writes no
    // field of its own, and 19 lies past the last step.
    int step;
    const char* field;
    // Compares one field of two records; the test picks the record to compare against from the
    // step.
    std::function<bool(const TSchEvent& stored, const TSchEvent& expected)> same;
};

// Wraps a getter into a comparison of that field alone, so fields of any type with == share one
// table; doubles compare exactly.
template <typename Get>
FieldCheck Field(int step, const char* field, Get get)
{
    return {step, field, [get](const TSchEvent& stored, const TSchEvent& expected) {
                return get(stored) == get(expected);
            }};
}

// What the edits below make of the record when every step succeeds.
TSchEvent Written(const TSchEvent& before)
{
    // A copy of the record before, so fields the edits leave alone stay equal to it.
    TSchEvent event = before;
    // Sixty characters are more than Name holds; the end of the OK test expects 50 stored, so this
    // must be cut the same way for the Name check to match.
    SetFixedText(event.Name, std::string(60, 'x'));
    event.LineIndex = 1;
    // The fixture sets Recording on this line; a written record shows it cleared.
    event.Lines[1].Recording = false;
    event.Lines[1].Mode = LineMode::Vox;
    // Index 0 of the kind combo is Never; the schedule fields below are written all the same.
    event.ScheduleKind = ScheduleKind::Never;
    // The fixture sets Hours here, so Days shows the write happened.
    event.Schedules[1].PeriodType = TimeUnit::Days;
    // Today's date from the clock plus the daily picker's 07:15; 30 December 1899 is day zero of
    // the serial count, so that term adds the time of day alone.
    event.Schedules[1].Start = std::trunc(kNow) + SerialFromCivil({year{1899} / 12 / 30, 7, 15, 0, 0});
    // The lowest 32-bit value, typed as text by EditEverything and accepted.
    event.Schedules[2].Period = -2147483648.0;
    // Index 1 of the period-type combo.
    event.Schedules[2].PeriodType = TimeUnit::Minutes;
    // The start date picker and the periodic time picker combine into one moment.
    event.Schedules[2].Start = SerialFromCivil({year{2025} / 1 / 2, 23, 59, 58, 0});
    event.EndDateEnabled = true;
    event.EndDate = SerialFromDate(year{2025} / 6 / 30);
    // Time of day only, from the stop-time picker.
    event.EndTime = SerialFromCivil({year{1899} / 12 / 30, 18, 0, 1, 0});
    // "2.5e-2" read in the C locale that init sets.
    event.Duration = 0.025;
    event.DurationType = TimeUnit::Hours;
    // From the stop-time radio button, checked last by EditEverything.
    event.StopCondition = StopCondition::Time;
    return event;
}

// Sets most controls to values that differ from the record loaded, so a field still equal to the
// old record shows it was not written; the daily repeat count is left as loaded.
void EditEverything(Controls& c)
{
    c.name->setText(QString(60, u'x'));
    c.line->setCurrentIndex(1);
    c.vox->setChecked(true);
    // Never hides the schedule boxes, yet OK still writes the values behind them.
    c.kind->setCurrentIndex(0);
    c.dailyStart->setTime(QTime(7, 15));
    c.every->setText("-2147483648");
    c.periodType->setCurrentIndex(1);
    c.startDate->setDate(QDate(2025, 1, 2));
    c.periodicStart->setTime(QTime(23, 59, 58));
    c.endDateOn->setChecked(true);
    c.endDate->setDate(QDate(2025, 6, 30));
    c.stopAfter->setTime(QTime(18, 0, 1));
    // An exponent form, accepted by the floating-point reading of the duration.
    c.duration->setText("2.5e-2");
    c.durationType->setCurrentIndex(2);
    // Checked after the duration edits, so the stop condition ends as Time even though the
    // duration fields hold values.
    c.endTime->setChecked(true);
}

// The fields in the order OK writes them, each with its step; built once on first use.
const std::vector<FieldCheck>& StoreOrder()
{
    static const std::vector<FieldCheck> checks = {
        Field(1, "Name", [](const TSchEvent& e) { return e.Name; }),
        Field(3, "LineIndex", [](const TSchEvent& e) { return e.LineIndex; }),
        Field(4, "Recording", [](const TSchEvent& e) { return e.Lines[1].Recording; }),
        Field(5, "ScheduleKind", [](const TSchEvent& e) { return e.ScheduleKind; }),
        Field(6, "Mode", [](const TSchEvent& e) { return e.Lines[1].Mode; }),
        Field(7, "daily Period", [](const TSchEvent& e) { return e.Schedules[1].Period; }),
        Field(8, "daily PeriodType", [](const TSchEvent& e) { return e.Schedules[1].PeriodType; }),
        Field(9, "daily Start", [](const TSchEvent& e) { return e.Schedules[1].Start; }),
        Field(10, "periodic Period", [](const TSchEvent& e) { return e.Schedules[2].Period; }),
        Field(11, "periodic PeriodType", [](const TSchEvent& e) { return e.Schedules[2].PeriodType; }),
        Field(12, "periodic Start", [](const TSchEvent& e) { return e.Schedules[2].Start; }),
        Field(13, "EndDateEnabled", [](const TSchEvent& e) { return e.EndDateEnabled; }),
        Field(14, "EndDate", [](const TSchEvent& e) { return e.EndDate; }),
        Field(15, "EndTime", [](const TSchEvent& e) { return e.EndTime; }),
        Field(16, "Duration", [](const TSchEvent& e) { return e.Duration; }),
        Field(17, "DurationType", [](const TSchEvent& e) { return e.DurationType; }),
        Field(18, "StopCondition", [](const TSchEvent& e) { return e.StopCondition; }),
    };
    return checks;
}

struct StoreCase {
    const char* name;
    std::function<void(TSchEvent&)> prepare; // the record before the dialog opens
    std::function<void(Controls&)> spoil;    // what the user then gets wrong
    // Step at which OK refuses; every field of an earlier step is written, every field of a later
    // one keeps its old value.
    int failingStep;                         // 19: none
    const char* message;
};

// Each case either changes the record before the dialog opens or changes one control after
// EditEverything. Example: "periodic period beyond 32 bits" types 2147483648, one above the
// largest 32-bit value, so the write stops at step 10; Name through daily Start are written and
// the periodic fields onward stay as before.
const std::vector<StoreCase>& StoreCases()
{
    static const std::vector<StoreCase> cases = {
        {"all fields valid", {}, {}, 19, ""},
        {"line without channel name", {}, [](Controls& c) { c.line->setCurrentIndex(2); }, 2, "wrong line."},
        {"no line selected", {}, [](Controls& c) { c.line->setCurrentIndex(-1); }, 2, "wrong line."},
        {"daily period from a file is not whole",
         [](TSchEvent& e) { e.Schedules[1].Period = 1.5; }, {}, 7, "'1.5' is not a valid integer value."},
        {"periodic period empty", {}, [](Controls& c) { c.every->clear(); }, 10, "'' is not a valid integer value."},
        {"periodic period beyond 32 bits", {}, [](Controls& c) { c.every->setText("2147483648"); }, 10,
         "'2147483648' is not a valid integer value."},
        {"duration not a number", {}, [](Controls& c) { c.duration->setText("2,5"); }, 16,
         "'2,5' is not a valid floating point value."},
        {"duration infinite", {}, [](Controls& c) { c.duration->setText("inf"); }, 16,
         "'inf' is not a valid floating point value."},
    };
    return cases;
}

// A note under the schedule, and what the event that OK then makes does:
// whether its line records at each of the moments, which test the note's
// claim on both sides of every edge it names.
struct NoteCase {
    const char* name;
    std::function<void(Controls&)> edit;
    // The text the label under the schedule must show; empty means it is hidden.
    const char* note; // empty: none shown
    // Moments parsed by test::At, each with whether the event's IsActive must hold there after OK.
    std::vector<std::pair<const char*, bool>> recording;
};

// The combo indices are the enum values cast to int, so the order of items in the kind and
// period-type combos must match ScheduleKind and TimeUnit.
void Periodic(Controls& c, QDate date, QTime time, const char* every, TimeUnit unit)
{
    c.kind->setCurrentIndex(static_cast<int>(ScheduleKind::Periodic));
    c.startDate->setDate(date);
    c.periodicStart->setTime(time);
    c.every->setText(every);
    c.periodType->setCurrentIndex(static_cast<int>(unit));
}

// Chooses the stop-time condition and sets the time it stops at.
void StopAt(Controls& c, QTime time)
{
    c.endTime->setChecked(true);
    c.stopAfter->setTime(time);
}

// Chooses the duration condition with its amount and unit.
void StopAfter(Controls& c, const char* duration, TimeUnit unit)
{
    c.endDuration->setChecked(true);
    c.duration->setText(duration);
    c.durationType->setCurrentIndex(static_cast<int>(unit));
}

// The dialogs are created on 15 March 2024, so a daily event starts that day.
const std::vector<NoteCase>& NoteCases()
{
    // The moments sit on both sides of each time the note names, so a note that disagrees with
    // IsActive fails at one of them.
    static const std::vector<NoteCase> cases = {
        {"daily, stop time",
         [](Controls& c) {
             // On the first day the line records from 08:00 to 12:00; from the 16th it records
             // from midnight, so 07:59:59 on the 16th is on, as the note says.
             c.dailyStart->setTime(QTime(8, 0));
             StopAt(c, QTime(12, 0));
         },
         "Records from 00:00:00 on each day after the first, until 12:00:00.",
         {{"2024-03-15 07:59:59", false},
          {"2024-03-15 08:00", true},
          {"2024-03-15 12:00", false},
          {"2024-03-16 00:00", true},
          {"2024-03-16 07:59:59", true},
          {"2024-03-16 12:00", false},
          {"2024-03-17 00:00", true}}},
        {"every 3 days, stop time",
         [](Controls& c) {
             // The three-day period does not show in the note: the 21st and 22nd record from
             // midnight until 17:00 like a daily event.
             Periodic(c, QDate(2024, 3, 20), QTime(9, 0), "3", TimeUnit::Days);
             StopAt(c, QTime(17, 0));
         },
         "Records from 00:00:00 on each day after the first, until 17:00:00.",
         {{"2024-03-20 08:59:59", false},
          {"2024-03-20 09:00", true},
          {"2024-03-21 00:00", true},
          {"2024-03-22 16:59:59", true},
          {"2024-03-22 17:00", false}}},
        {"every 2 hours, stop time",
         [](Controls& c) {
             // The day before the start date is off; from the next day the line records from
             // midnight until 17:00.
             Periodic(c, QDate(2024, 3, 20), QTime(9, 0), "2", TimeUnit::Hours);
             StopAt(c, QTime(17, 0));
         },
         "Records from 00:00:00 on each day after the first, until 17:00:00.",
         {{"2024-03-19 23:59:59", false}, {"2024-03-21 00:00", true}, {"2024-03-21 17:00", false}}},
        {"stop time before the start time",
         [](Controls& c) {
             // A stop at 12:00 before a start at 14:00 leaves no recording on any day, including
             // mornings after the first.
             c.dailyStart->setTime(QTime(14, 0));
             StopAt(c, QTime(12, 0));
         },
         "Never records: the stop time 12:00:00 is earlier than the start time 14:00:00.",
         {{"2024-03-15 14:00", false}, {"2024-03-16 00:00", false}, {"2024-03-16 11:00", false},
          {"2024-03-16 15:00", false}}},
        {"stop time 00:00",
         [](Controls& c) {
             // A stop at 00:00 is taken as the start of the day, so nothing records, not even at
             // the clock's moment.
             c.dailyStart->setTime(QTime(0, 0));
             StopAt(c, QTime(0, 0));
         },
         "Never records: the stop time 00:00:00 is the start of a day, not its end.",
         {{"2024-03-15 10:20:30", false}, {"2024-03-16 00:00", false}, {"2024-03-16 12:00", false}}},
        {"monthly, no end time",
         [](Controls& c) {
             // Without an end time the line is on at every moment checked, including the clock's
             // moment, a month before the start.
             Periodic(c, QDate(2024, 4, 15), QTime(10, 0), "1", TimeUnit::Months);
             c.endForever->setChecked(true);
         },
         "Records at all times, even before its start.",
         {{"2024-03-15 10:20:30", true}, {"2024-04-01 00:00", true}, {"2024-05-02 03:00", true}}},
        {"monthly, stop time",
         [](Controls& c) {
             // Even in March, before the April start, each day records from midnight until 12:00.
             Periodic(c, QDate(2024, 4, 15), QTime(10, 0), "2", TimeUnit::Months);
             StopAt(c, QTime(12, 0));
         },
         "Records every day from 00:00:00 until 12:00:00, even before its start.",
         {{"2024-03-20 00:00", true},
          {"2024-03-20 11:59:59", true},
          {"2024-03-20 12:00", false},
          {"2024-05-07 00:00", true},
          {"2024-05-07 12:00", false}}},
        {"monthly, duration",
         [](Controls& c) {
             // The run lasts from 10:00 to 11:00, 10:00 plus 1 hour; after the first, a month is
             // on from its 1st until 11:00 on the 15th and off from then until the month ends.
             Periodic(c, QDate(2024, 4, 15), QTime(10, 0), "1", TimeUnit::Months);
             StopAfter(c, "1", TimeUnit::Hours);
         },
         "Always records before its start; then from the 1st of each month until 11:00:00 on the 15th.",
         {{"2024-03-15 10:20:30", true},
          {"2024-04-15 10:59:59", true},
          {"2024-04-15 11:00", false},
          {"2024-04-30 23:59:59", false},
          {"2024-05-01 00:00", true},
          {"2024-05-15 10:59:59", true},
          {"2024-05-15 11:00", false},
          {"2024-06-01 00:00", true}}},
        {"every second month, duration",
         [](Controls& c) {
             // Starting in April with a two-month step, May has no run: 1 May is off while 1 June
             // is on.
             Periodic(c, QDate(2024, 4, 15), QTime(10, 0), "2", TimeUnit::Months);
             StopAfter(c, "1", TimeUnit::Hours);
         },
         "Always records before its start; then from the 1st of every 2nd month until 11:00:00 on the 15th.",
         {{"2024-05-01 00:00", false}, {"2024-06-01 00:00", true}, {"2024-06-15 11:00", false}}},
        {"monthly, the run ends in the next month",
         [](Controls& c) {
             // The first run is 30 April 22:00 plus 4 hours, ending 1 May 02:00; the checks at 31
             // May 01:59:59 and 02:00 match May's run starting 30 May 22:00 and ending four hours
             // later.
             Periodic(c, QDate(2024, 4, 30), QTime(22, 0), "1", TimeUnit::Months);
             StopAfter(c, "4", TimeUnit::Hours);
         },
         "Always records before its start; then from the 1st of each month until that month's run ends.",
         {{"2024-04-15 00:00", true},
          {"2024-05-01 02:00", true}, // the first run has ended, May's is in force
          {"2024-05-31 01:59:59", true},
          {"2024-05-31 02:00", false},
          {"2024-06-01 00:00", true}}},
        {"yearly, duration",
         [](Controls& c) {
             // Before the 2025 start the line records even at the clock's moment in 2024; after
             // that, 2026 is on from 1 January until 11:00 on 15 March.
             Periodic(c, QDate(2025, 3, 15), QTime(10, 0), "1", TimeUnit::Years);
             StopAfter(c, "1", TimeUnit::Hours);
         },
         "Always records before its start; then from 1 January of each year until 11:00:00 on 15 March.",
         {{"2024-03-15 10:20:30", true},
          {"2025-03-15 11:00", false},
          {"2025-12-31 23:59:59", false},
          {"2026-01-01 00:00", true},
          {"2026-03-15 10:59:59", true},
          {"2026-03-15 11:00", false}}},
        {"daily, duration", [](Controls& c) { StopAfter(c, "2", TimeUnit::Hours); }, "", {}},
        {"hourly, no end time",
         [](Controls& c) { Periodic(c, QDate(2024, 3, 20), QTime(9, 0), "1", TimeUnit::Hours); }, "", {}},
        {"never", [](Controls& c) { c.kind->setCurrentIndex(0); }, "", {}},
    };
    // The last three cases check only that the label stays hidden; their moment lists are empty.
    return cases;
}

} // namespace

class PropertiesTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, so a locale set by one row does not carry into the next;
    // numbers and pickers are read in the C locale unless a row sets another.
    void init()
    {
        QLocale::setDefault(QLocale::c());
    }

    void newEventOpensOnTheDefaults()
    {
        ManualClock clock(kNow);
        ScopedClock scope(clock);
        const auto lines = MakeLines({{"Alpha", LineMode::Disable}, {"Beta", LineMode::Vox}});
        // No event passed: the dialog makes a new one from the two lines.
        TPropForm dialog(nullptr, nullptr, lines.data(), 2);
        Controls c(dialog);

        QCOMPARE(dialog.windowTitle(), QString("Event Properties"));
        QCOMPARE(dialog.size(), QSize(385, 472));
        QCOMPARE(c.name->text(), QString("New Event"));
        QCOMPARE(c.line->count(), 2);
        QCOMPARE(c.line->currentText(), QString("Alpha"));
        QVERIFY(c.continuous->isChecked());
        QCOMPARE(c.kind->currentText(), QString("Daily"));
        // The start times default to the clock's moment, 10:20:30 on 15 March 2024.
        QCOMPARE(c.dailyStart->time(), QTime(10, 20, 30));
        QCOMPARE(c.everyDay->text(), QString("1"));
        QCOMPARE(c.every->text(), QString("1"));
        QCOMPARE(c.periodType->currentText(), QString("Hours"));
        QCOMPARE(c.startDate->date(), QDate(2024, 3, 15));
        QCOMPARE(c.periodicStart->time(), QTime(10, 20, 30));
        QVERIFY(c.endForever->isChecked());
        QVERIFY(!c.endDateOn->isChecked());
        // The end date stays disabled while its checkbox is off.
        QVERIFY(!c.endDate->isEnabled());
        QCOMPARE(c.endDate->date(), QDate(2024, 3, 15));
        QCOMPARE(c.stopAfter->time(), QTime(10, 20, 30));
        // Stop time and duration are disabled because the default stop condition has no end.
        QVERIFY(!c.stopAfter->isEnabled());
        QCOMPARE(c.duration->text(), QString("1"));
        QVERIFY(!c.duration->isEnabled());
        QCOMPARE(c.durationType->currentText(), QString("Days"));
        QVERIFY(!c.durationType->isEnabled());
        // Daily shows its own box and the stop condition; the repeat edit stays hidden.
        QVERIFY(!c.schedule->isHidden());
        QVERIFY(!c.dailyBox->isHidden());
        QVERIFY(c.periodicBox->isHidden());
        QVERIFY(!c.stopBox->isHidden());
        QVERIFY(c.everyDay->isHidden());
    }

    // Typing at once names the event, for a new one and an existing one.
    void nameIsSelectedOnOpen()
    {
        FakePrompter prompter;
        const auto lines = MakeLines({{"Alpha", LineMode::Vox}});
        TSchEvent existing(lines.data(), 1);
        SetFixedText(existing.Name, "Morning show");
        // Runs once for a new event (null) and once for a stored one.
        for (TSchEvent* event : {static_cast<TSchEvent*>(nullptr), &existing}) {
            TPropForm dialog(nullptr, event, lines.data(), 1);
            dialog.show();
            // Focus and selection only exist once the window is active.
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            Controls c(dialog);
            QCOMPARE(QApplication::focusWidget(), c.name);
            QCOMPARE(c.name->selectedText(), event ? QString("Morning show") : QString("New Event"));
            // The typed keys replace the selected name whole, proving it was selected.
            QTest::keyClicks(QApplication::focusWidget(), "News");
            QCOMPARE(c.name->text(), QString("News"));
        }
    }

    // A whole value typed over the selected text of a picker, as it shows
    // values in the locale; a part of one is dropped once the picker is left.
    void pickerTakesAWholeTypedValue_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("picker");
        // 1 picks Daily and 2 Periodic, so the picker's box is the one shown.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("time"); // for a time picker
        QTest::addColumn<QDate>("date"); // for a date picker
        QTest::newRow("start time") << "de_DE" << "DateTimePickerDailyStartTime" << 1 << "08:00:00" << QTime(8, 0)
                                    << QDate();
        // Typing "08:01", a backspace and "0:00" leaves "08:00:00", which the picker takes.
        QTest::newRow("corrected while typed") << "de_DE" << "DateTimePickerDailyStartTime" << 1 << "08:01\b0:00"
                                               << QTime(8, 0) << QDate();
        QTest::newRow("periodic start time") << "de_DE" << "DateTimePickerPeriodicStartTime" << 2 << "23:59:59"
                                             << QTime(23, 59, 59) << QDate();
        QTest::newRow("stop time") << "de_DE" << "DateTimePickerStopAfter" << 1 << "17:30:00" << QTime(17, 30)
                                   << QDate();
        QTest::newRow("German date") << "de_DE" << "DateTimePickerStartDate" << 2 << "01.04.25" << QTime()
                                     << QDate(2025, 4, 1);
        QTest::newRow("US date") << "en_US" << "DateTimePickerStartDate" << 2 << "12/31/25" << QTime()
                                 << QDate(2025, 12, 31);
        // An incomplete time is dropped: the picker keeps the default 10:20:30.
        QTest::newRow("part of a time") << "de_DE" << "DateTimePickerDailyStartTime" << 1 << "08:0"
                                        << QTime(10, 20, 30) << QDate();
        QTest::newRow("part of a date") << "de_DE" << "DateTimePickerStartDate" << 2 << "01.04" << QTime()
                                        << QDate(2024, 3, 15);
    }

    void pickerTakesAWholeTypedValue()
    {
        QFETCH(QString, locale);
        QFETCH(QString, picker);
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QTime, time);
        QFETCH(QDate, date);
        // Set before the dialog is built, so its pickers take this locale's formats.
        QLocale::setDefault(QLocale(locale));
        ManualClock clock(kNow);
        ScopedClock scope(clock);
        const auto lines = MakeLines({{"Alpha", LineMode::Vox}});
        TPropForm dialog(nullptr, nullptr, lines.data(), 1);
        Controls c(dialog);
        c.kind->setCurrentIndex(kind);
        // Enables the stop-time picker, which the default stop condition leaves disabled.
        c.endTime->setChecked(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* edit = Control<QDateTimeEdit>(dialog, qPrintable(picker));
        edit->setFocus();
        // Selects the whole text so the typed value replaces it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, typed);
        // Moving the focus away is what drops an incomplete value.
        c.name->setFocus(); // the picker is left

        if (time.isValid())
            QCOMPARE(edit->time(), time);
        else
            QCOMPARE(edit->date(), date);
        // The text shown is the locale's rendering of the value, with no typed leftovers.
        QCOMPARE(edit->text(), edit->locale().toString(edit->dateTime(), edit->displayFormat()));
    }

    void pickersFollowTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("German") << "de_DE" << "15.03.24" << "10:20:30";
        // US times put a narrow no-break space before AM; simplified turns any whitespace into one
        // plain space, so the comparison does not depend on which space the locale uses.
        QTest::newRow("US English") << "en_US" << "3/15/24" << "10:20:30\u202fAM";
    }

    void pickersFollowTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QLocale::setDefault(QLocale(locale));
        ManualClock clock(kNow);
        ScopedClock scope(clock);
        // The dialog can be built with no line list at all.
        TPropForm dialog(nullptr, nullptr, nullptr, 0);
        Controls c(dialog);
        QCOMPARE(c.startDate->text(), date);
        QCOMPARE(c.periodicStart->text().simplified(), time.simplified());
    }

    void scheduleKindDecidesWhatShows_data()
    {
        QTest::addColumn<int>("initialKind");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("container");
        QTest::addColumn<bool>("daily");
        QTest::addColumn<bool>("periodic");
        QTest::addColumn<bool>("stop");
        // Kinds 0, 1, 2 are Never, Daily and Periodic; only Never hides the whole schedule
        // container.
        QTest::newRow("Daily to Never") << 1 << 0 << false << false << false << false;
        QTest::newRow("Never to Daily") << 0 << 1 << true << true << false << true;
        QTest::newRow("Daily to Periodic") << 1 << 2 << true << false << true << true;
        QTest::newRow("Periodic to Daily") << 2 << 1 << true << true << false << true;
        // With no kind selected the container and stop condition show but neither box does.
        QTest::newRow("Daily to no selection") << 1 << -1 << true << false << false << true;
        QTest::newRow("Never to no selection") << 0 << -1 << true << false << false << true;
        QTest::newRow("stored kind outside the list") << 7 << 7 << true << false << false << true;
    }

    void scheduleKindDecidesWhatShows()
    {
        QFETCH(int, initialKind);
        QFETCH(int, chosen);
        TSchEvent event;
        // The kind stored in the record is what the dialog starts from before the combo is
        // changed.
        event.ScheduleKind = static_cast<ScheduleKind>(initialKind);
        TPropForm dialog(nullptr, &event, nullptr, 0);
        Controls c(dialog);
        c.kind->setCurrentIndex(chosen);
        QTEST(!c.schedule->isHidden(), "container");
        QTEST(!c.dailyBox->isHidden(), "daily");
        QTEST(!c.periodicBox->isHidden(), "periodic");
        QTEST(!c.stopBox->isHidden(), "stop");
    }

    void stopConditionEnablesItsControls_data()
    {
        QTest::addColumn<int>("condition");
        QTest::addColumn<bool>("stopAfter");
        QTest::addColumn<bool>("duration");
        QTest::addColumn<bool>("endDate");
        QTest::newRow("No End Time") << 0 << false << false << false;
        QTest::newRow("Time, end date set") << 1 << true << false << true;
        QTest::newRow("Duration") << 2 << false << true << false;
        // A stored condition outside the table is shown as no end time, with nothing enabled.
        QTest::newRow("value outside the table") << 9 << false << false << false;
    }

    void stopConditionEnablesItsControls()
    {
        QFETCH(int, condition);
        QFETCH(bool, endDate);
        TSchEvent event;
        event.StopCondition = static_cast<StopCondition>(condition);
        event.EndDateEnabled = endDate;
        TPropForm dialog(nullptr, &event, nullptr, 0);
        Controls c(dialog);
        // Only conditions 1 and 2 check another button; everything else falls back to no end time.
        QCOMPARE(c.endForever->isChecked(), condition != 1 && condition != 2);
        QTEST(c.stopAfter->isEnabled(), "stopAfter");
        QTEST(c.duration->isEnabled(), "duration");
        QTEST(c.durationType->isEnabled(), "duration");
        QTEST(c.endDate->isEnabled(), "endDate");
        // The user's clicks switch the same way.
        c.endDuration->setChecked(true);
        QVERIFY(c.duration->isEnabled() && c.durationType->isEnabled() && !c.stopAfter->isEnabled());
        c.endDateOn->setChecked(!endDate);
        QCOMPARE(c.endDate->isEnabled(), !endDate);
    }

    // The record-mode buttons show the mode of the line the record names,
    // also after another line is chosen; OK gives the chosen line that mode.
    void recordModeComesFromTheStoredLine_data()
    {
        QTest::addColumn<int>("storedMode");
        QTest::addColumn<bool>("voxChecked");
        QTest::addColumn<int>("writtenMode");
        // A line stored as disabled opens with Continuous checked, and OK writes the Continuous
        // mode, 2.
        QTest::newRow("disable shows Continious") << 0 << false << 2;
        QTest::newRow("vox") << 1 << true << 1;
        QTest::newRow("continuous") << 2 << false << 2;
    }

    void recordModeComesFromTheStoredLine()
    {
        QFETCH(int, storedMode);
        QFETCH(bool, voxChecked);
        QFETCH(int, writtenMode);
        FakePrompter prompter;
        auto lines = MakeLines({{"Alpha", static_cast<LineMode>(storedMode)}, {"Beta", LineMode::Disable}});
        TSchEvent event(lines.data(), 2);
        // No line list is passed, so the dialog lists the lines the record carries.
        TPropForm dialog(nullptr, &event, nullptr, 0);
        Controls c(dialog);
        QCOMPARE(c.vox->isChecked(), voxChecked);
        QCOMPARE(c.continuous->isChecked(), !voxChecked);

        c.line->setCurrentIndex(1); // Beta's stored mode is 0: the buttons stay
        QCOMPARE(c.vox->isChecked(), voxChecked);

        c.ok->click();
        QVERIFY(prompter.Errors().empty());
        QCOMPARE(event.LineIndex, 1);
        // Only the chosen line gets the mode from the buttons; the line stored before keeps its
        // own.
        QCOMPARE(static_cast<int>(event.Lines[1].Mode), writtenMode);
        QCOMPARE(static_cast<int>(event.Lines[0].Mode), storedMode);
    }

    void existingEventListsItsOwnLines()
    {
        // The record's own lines differ from the current ones passed below; the combo must list
        // the record's.
        auto own = MakeLines({{"Old one", LineMode::Vox}, {"Old two", LineMode::Vox}});
        TSchEvent event(own.data(), 2);
        event.LineIndex = 1;
        const auto current = MakeLines({{"New", LineMode::Continuous}});
        TPropForm dialog(nullptr, &event, current.data(), 1);
        Controls c(dialog);
        QCOMPARE(c.line->count(), 2);
        QCOMPARE(c.line->itemText(0), QString("Old one"));
        QCOMPARE(c.line->currentText(), QString("Old two"));
        QVERIFY(c.vox->isChecked());
    }

    // OK writes the fields in order and stops at the first that does not
    // convert, keeping the dialog open with the earlier fields written.
    void okStoresInOrderAndStopsAtTheFirstFailure_data()
    {
        QTest::addColumn<int>("row");
        // Rows carry only the index; the case is looked up again in the test function.
        for (std::size_t i = 0; i < StoreCases().size(); ++i)
            QTest::newRow(StoreCases()[i].name) << static_cast<int>(i);
    }

    void okStoresInOrderAndStopsAtTheFirstFailure()
    {
        QFETCH(int, row);
        const StoreCase& test = StoreCases()[static_cast<std::size_t>(row)];
        ManualClock clock(kNow);
        ScopedClock scope(clock);
        FakePrompter prompter;

        // The third line has no channel name, which the line check refuses; the other two are
        // valid choices.
        auto lines = MakeLines({{"Alpha", LineMode::Continuous}, {"Beta", LineMode::Continuous}, {"", LineMode::Vox}});
        // Set so that the cleared Recording of a written record can be told apart.
        lines[1].Recording = true;
        TSchEvent event(lines.data(), 3);
        event.Schedules[1].PeriodType = TimeUnit::Hours; // OK always makes it days
        // A 2020 start, so the daily start written from today's date differs.
        event.Schedules[1].Start = SerialFromCivil({year{2020} / 1 / 1, 7, 15, 0, 0});
        if (test.prepare)
            test.prepare(event);
        // Taken after prepare, so a case's changed record is the baseline for untouched fields.
        const TSchEvent before = event;

        TPropForm dialog(nullptr, &event, lines.data(), 3);
        dialog.show();
        Controls c(dialog);
        EditEverything(c);
        if (test.spoil)
            test.spoil(c);
        const TSchEvent written = Written(before);
        c.ok->click();

        // A failing case leaves the dialog open and not yet accepted, with one message recorded.
        if (test.failingStep <= 18) {
            QCOMPARE(prompter.Errors(), std::vector<std::string>{test.message});
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        } else {
            QVERIFY(prompter.Errors().empty());
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        // For a record passed in, GetEvent returns that same record whatever happened.
        QCOMPARE(dialog.GetEvent(), &event);
        for (const FieldCheck& check : StoreOrder()) {
            // Step 19 is past every field, so a case without failure expects all of them written.
            const bool expectWritten = check.step < test.failingStep;
            QVERIFY2(check.same(event, expectWritten ? written : before),
                     qPrintable(QString("%1 should be %2").arg(check.field, expectWritten ? "written" : "untouched")));
        }
        // Name holds 50 characters, so the 60 typed are stored cut to 50.
        QCOMPARE(std::string(event.Name.begin(), event.Name.end()), std::string(50, 'x'));
    }

    // A refused value keeps its message; the user is taken back to its
    // field, its text selected to be typed over.
    void refusedFieldTakesTheFocus_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("Repeat Every") << "EditEvery" << "x" << "'x' is not a valid integer value.";
        QTest::newRow("Repeat Every, empty") << "EditEvery" << "" << "'' is not a valid integer value.";
        QTest::newRow("Duration") << "EditDuration" << "1,5" << "'1,5' is not a valid floating point value.";
        QTest::newRow("no line") << "ComboBoxLine" << "" << "wrong line.";
    }

    void refusedFieldTakesTheFocus()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        FakePrompter prompter;
        auto lines = MakeLines({{"Alpha", LineMode::Vox}});
        TSchEvent event(lines.data(), 1);
        TPropForm dialog(nullptr, &event, nullptr, 0);
        Controls c(dialog);
        // Periodic and the duration condition make both number edits visible and enabled, so
        // either can take the focus.
        c.kind->setCurrentIndex(static_cast<int>(ScheduleKind::Periodic));
        c.endDuration->setChecked(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QWidget* refused = Control<QWidget>(dialog, qPrintable(field));
        // A line edit gets the bad text; the combo instead loses its selection.
        if (auto* edit = qobject_cast<QLineEdit*>(refused))
            edit->setText(text);
        else
            c.line->setCurrentIndex(-1);

        c.ok->click();

        QCOMPARE(prompter.Errors(), std::vector<std::string>{message.toStdString()});
        QVERIFY(dialog.isVisible());
        // After the message the focus is back in the refused field.
        QCOMPARE(QApplication::focusWidget(), refused);
        if (auto* edit = qobject_cast<QLineEdit*>(refused))
            QCOMPARE(edit->selectedText(), text);
    }

    // The pickers show whole seconds, so a new event starts on one: the
    // clock's milliseconds would otherwise shift every switch of its runs.
    void newEventStartsOnAWholeSecond()
    {
        // The clock reads 764 ms past 10:20:30; the record must still start at kNow.
        ManualClock clock(SerialFromCivil({year{2024} / 3 / 15, 10, 20, 30, 764}));
        ScopedClock scope(clock);
        FakePrompter prompter;
        const auto lines = MakeLines({{"Alpha", LineMode::Vox}});
        TPropForm dialog(nullptr, nullptr, lines.data(), 1);
        dialog.show();
        // OK on the defaults succeeds, handing the new event out.
        Controls(dialog).ok->click();
        QVERIFY(prompter.Errors().empty());

        // After a successful OK the caller owns the new event and must delete it.
        std::unique_ptr<TSchEvent> event(dialog.GetEvent());
        QVERIFY(event);
        for (const tSchedule& schedule : event->Schedules)
            QCOMPARE(schedule.Start, kNow);
        // EndDate holds the date part of kNow and EndTime its time part, both without the
        // milliseconds.
        QCOMPARE(event->EndDate, std::trunc(kNow));
        QCOMPARE(event->EndTime, kNow - std::trunc(kNow));
    }

    void numbersAreReadStrictly_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        QTest::newRow("zero") << "C" << "EditEvery" << "0" << true << 0.0;
        // The integer edit accepts a plus sign and leading zeros but no blank, point, exponent,
        // hex or value outside 32 bits.
        QTest::newRow("plus sign") << "C" << "EditEvery" << "+7" << true << 7.0;
        QTest::newRow("largest") << "C" << "EditEvery" << "2147483647" << true << 2147483647.0;
        QTest::newRow("leading zeros") << "C" << "EditEvery" << "0000000000012" << true << 12.0;
        QTest::newRow("decimal point") << "C" << "EditEvery" << "1.0" << false << 0.0;
        QTest::newRow("blank before") << "C" << "EditEvery" << " 1" << false << 0.0;
        QTest::newRow("hex") << "C" << "EditEvery" << "0x10" << false << 0.0;
        QTest::newRow("two signs") << "C" << "EditEvery" << "--1" << false << 0.0;
        QTest::newRow("sign only") << "C" << "EditEvery" << "-" << false << 0.0;
        QTest::newRow("exponent") << "C" << "EditEvery" << "1e3" << false << 0.0;
        QTest::newRow("below 32 bits") << "C" << "EditEvery" << "-2147483649" << false << 0.0;
        // The duration is read in the locale: German takes a decimal comma and an exponent, and
        // refuses the point; C refuses a group comma.
        QTest::newRow("German comma") << "de_DE" << "EditDuration" << "1,5" << true << 1.5;
        QTest::newRow("German exponent") << "de_DE" << "EditDuration" << "-2,5E2" << true << -250.0;
        QTest::newRow("German point is no separator") << "de_DE" << "EditDuration" << "1.500" << false << 0.0;
        QTest::newRow("C point") << "C" << "EditDuration" << "0.75" << true << 0.75;
        QTest::newRow("C group separator") << "C" << "EditDuration" << "1,000" << false << 0.0;
        QTest::newRow("not a number") << "C" << "EditDuration" << "nan" << false << 0.0;
        QTest::newRow("empty") << "C" << "EditDuration" << "" << false << 0.0;
    }

    void numbersAreReadStrictly()
    {
        QFETCH(QString, locale);
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        QLocale::setDefault(QLocale(locale));
        FakePrompter prompter;
        auto lines = MakeLines({{"Alpha", LineMode::Vox}});
        TSchEvent event(lines.data(), 1);
        // The rest of the dialog keeps its valid defaults, so only the edited text decides the
        // outcome.
        TPropForm dialog(nullptr, &event, nullptr, 0);
        Control<QLineEdit>(dialog, qPrintable(edit))->setText(text);
        Controls(dialog).ok->click();
        QCOMPARE(prompter.Errors().empty(), accepted);
        if (accepted)
            QCOMPARE(edit == "EditEvery" ? event.Schedules[2].Period : event.Duration, value);
    }

    void noteUnderTheScheduleHoldsForTheEvent_data()
    {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < NoteCases().size(); ++i)
            QTest::newRow(NoteCases()[i].name) << static_cast<int>(i);
    }

    void noteUnderTheScheduleHoldsForTheEvent()
    {
        QFETCH(int, row);
        const NoteCase& test = NoteCases()[static_cast<std::size_t>(row)];
        ManualClock clock(kNow);
        ScopedClock scope(clock);
        FakePrompter prompter;
        const auto lines = MakeLines({{"Alpha", LineMode::Vox}});
        TSchEvent event(lines.data(), 1);
        TPropForm dialog(nullptr, &event, lines.data(), 1);
        Controls c(dialog);
        test.edit(c);
        auto* note = Control<QLabel>(dialog, "LabelScheduleNote");
        QCOMPARE(note->text(), QString(test.note));
        // The label is hidden exactly when the expected note is empty.
        QCOMPARE(note->isHidden(), QString(test.note).isEmpty());

        c.ok->click();
        QVERIFY(prompter.Errors().empty());
        // Each moment checks the written record, so the note's claim is tested against IsActive
        // itself.
        for (const auto& [moment, recording] : test.recording)
            QVERIFY2(event.IsActive(test::At(moment)) == recording,
                     qPrintable(QString("%1 at %2").arg(recording ? "records" : "is off", moment)));
    }

    // The note follows every control it depends on as the user changes it,
    // and times come in the dialog's own format.
    void noteFollowsTheControls()
    {
        // US times show the dialog's format with AM and PM.
        QLocale::setDefault(QLocale("en_US"));
        ManualClock clock(kNow);
        ScopedClock scope(clock);
        const auto lines = MakeLines({{"Alpha", LineMode::Vox}});
        TPropForm dialog(nullptr, nullptr, lines.data(), 1);
        Controls c(dialog);
        auto* note = Control<QLabel>(dialog, "LabelScheduleNote");
        const auto shown = [note] { return note->isHidden() ? QString("<hidden>") : note->text().simplified(); };
        const QString daily = "Records from 12:00:00 AM on each day after the first, until %1.";
        const QString monthly = "Always records before its start; then from the 1st of each month until %1.";

        // A daily event with no end time shows no note.
        QCOMPARE(shown(), QString("<hidden>")); // daily from now, no end time
        c.endTime->setChecked(true);
        c.stopAfter->setTime(QTime(18, 0));
        QCOMPARE(shown(), daily.arg("6:00:00 PM"));
        c.dailyStart->setTime(QTime(19, 0));
        QCOMPARE(shown(), QString("Never records: the stop time 6:00:00 PM is earlier than the start time 7:00:00 PM."));
        // The periodic defaults start at 10:20:30 hourly, and the note matches the daily one with
        // the same stop time.
        c.kind->setCurrentIndex(static_cast<int>(ScheduleKind::Periodic)); // from 10:20:30 AM, hourly
        QCOMPARE(shown(), daily.arg("6:00:00 PM"));
        c.periodicStart->setTime(QTime(8, 0));
        c.periodType->setCurrentIndex(static_cast<int>(TimeUnit::Months));
        QCOMPARE(shown(), QString("Records every day from 12:00:00 AM until 6:00:00 PM, even before its start."));
        // The default duration is one day: 08:00 on the 15th plus a day is 08:00 on the 16th.
        c.endDuration->setChecked(true); // 1 day
        QCOMPARE(shown(), monthly.arg("8:00:00 AM on the 16th"));
        // One hour from 08:00 on the 15th ends at 09:00.
        c.durationType->setCurrentIndex(static_cast<int>(TimeUnit::Hours));
        QCOMPARE(shown(), monthly.arg("9:00:00 AM on the 15th"));
        // Three hours from 08:00 end at 11:00.
        c.duration->setText("3");
        QCOMPARE(shown(), monthly.arg("11:00:00 AM on the 15th"));
        c.startDate->setDate(QDate(2024, 3, 22));
        QCOMPARE(shown(), monthly.arg("11:00:00 AM on the 22nd"));
        // A repeat of 3 names every 3rd month.
        c.every->setText("3");
        QCOMPARE(shown(), QString("Always records before its start; then from the 1st of every 3rd month until "
                                  "11:00:00 AM on the 22nd."));
        // Text that does not convert hides the note.
        c.every->setText("x"); // nothing to speak of until it converts
        QCOMPARE(shown(), QString("<hidden>"));
        c.every->setText("1");
        c.endForever->setChecked(true);
        QCOMPARE(shown(), QString("Records at all times, even before its start."));
        // Days with no end time show no note, like the daily case.
        c.periodType->setCurrentIndex(static_cast<int>(TimeUnit::Days));
        QCOMPARE(shown(), QString("<hidden>"));
    }

    // A new event belongs to the dialog until an OK succeeds; every other
    // way of closing destroys it.
    void newEventIsDestroyedUnlessConfirmed_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("kept");
        QTest::newRow("Cancel") << "cancel" << false;
        QTest::newRow("Esc") << "esc" << false;
        QTest::newRow("close box") << "close" << false;
        // A failed OK does not hand over the event; only a later successful OK keeps it.
        QTest::newRow("failed OK, then Cancel") << "bad-ok cancel" << false;
        QTest::newRow("failed OK, then close box") << "bad-ok close" << false;
        QTest::newRow("OK") << "ok" << true;
        QTest::newRow("Enter in the name edit") << "enter" << true;
        QTest::newRow("failed OK, then OK") << "bad-ok ok" << true;
        QTest::newRow("destroyed without closing") << "" << false;
    }

    void newEventIsDestroyedUnlessConfirmed()
    {
        QFETCH(QString, script);
        QFETCH(bool, kept);
        FakePrompter prompter;
        const auto lines = MakeLines({{"Alpha", LineMode::Vox}});
        // Held by a unique_ptr so the case without a script can destroy the dialog while still
        // open.
        auto dialog = std::make_unique<TPropForm>(nullptr, nullptr, lines.data(), 1);
        dialog->show();
        Controls c(*dialog);
        for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
            // Each step first sets the duration: "x" makes OK refuse it, "1" lets it succeed.
            c.duration->setText(step == "bad-ok" ? "x" : "1");
            if (step == "cancel")
                c.cancel->click();
            else if (step == "esc")
                QTest::keyClick(dialog.get(), Qt::Key_Escape);
            else if (step == "close")
                dialog->close();
            else if (step == "enter")
                QTest::keyClick(c.name, Qt::Key_Return);
            else
                c.ok->click();
        }
        if (script.isEmpty()) {
            dialog.reset(); // the owned event must go with the dialog (the sanitizer build checks)
            return;
        }
        QVERIFY(!dialog->isVisible());
        // GetEvent hands out the new event only after a successful OK; otherwise it returns null,
        // which the unique_ptr then holds.
        std::unique_ptr<TSchEvent> event(dialog->GetEvent());
        QCOMPARE(event != nullptr, kept);
        QCOMPARE(dialog->result(), int(kept ? QDialog::Accepted : QDialog::Rejected));
        // Destroying the dialog now must leave a handed-out event intact for the check below.
        dialog.reset(); // a handed-over event outlives the dialog
        if (kept)
            QCOMPARE(GetFixedText(event->Lines[event->LineIndex].ChannelName), std::string("Alpha"));
    }

    // Cancel on an existing event writes nothing; a failed OK before it keeps
    // what it wrote, and the event is never destroyed by the dialog.
    void cancelOnAnExistingEventKeepsIt()
    {
        FakePrompter prompter;
        const auto lines = MakeLines({{"Alpha", LineMode::Vox}});
        TSchEvent event(lines.data(), 1);
        // A snapshot of the whole record to prove Cancel wrote nothing.
        const auto image = event.ToImage();
        {
            TPropForm dialog(nullptr, &event, lines.data(), 1);
            dialog.show();
            Controls(dialog).name->setText("Changed");
            Controls(dialog).cancel->click();
            // Cancel on a stored record still returns that record, never a copy or null.
            QCOMPARE(dialog.GetEvent(), &event);
        }
        QVERIFY(event.ToImage() == image);

        TPropForm dialog(nullptr, &event, lines.data(), 1);
        dialog.show();
        Controls c(dialog);
        c.name->setText("Renamed");
        // With no line selected OK fails at step 2, after step 1 has written the name.
        c.line->setCurrentIndex(-1);
        c.ok->click();
        // Cancel after the failed OK does not undo what that OK wrote.
        c.cancel->click();
        QCOMPARE(dialog.GetEvent(), &event);
        QCOMPARE(GetFixedText(event.Name), std::string("Renamed"));
    }
};

// Creates the application object and runs every private slot in order, with init before each.
QTEST_MAIN(PropertiesTest)
#include "PropertiesTest.moc"

#include "ui/Main.h"

#include "Controls.h"
#include "ModalScript.h"
#include "WindowWorld.h"
#include "ui/Pictures.h"
#include "ui_Main.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QThread>

#include <set>

using namespace korvane;
using namespace korvane::test;

namespace {

// On 10 March from 07:00: two events of line01 that record together from
// 09:00 to 10:00, one of line02 at the same time; on line03, one that ends at
// 13:00 as the next begins, and one that ends at 12:00 as the first begins,
// later in the list, so that its switch-off comes last.
std::vector<TSchEvent> Fixture()
{
    return {DailyEvent("Morning", 0, 8, 0, 120, 3),    DailyEvent("Briefing", 0, 9, 0, 120, 3),
            DailyEvent("Radio", 1, 9, 0, 60, 3),       DailyEvent("Handover A", 2, 12, 0, 60, 3),
            DailyEvent("Handover B", 2, 13, 0, 60, 3), DailyEvent("Relief", 2, 11, 0, 60, 3)};
}

std::string Overlap(const std::string& other, const std::string& line, const std::string& from,
                    const std::string& until, const std::string& day = "10.03.2024")
{
    return "Overlaps with \"" + other + "\" on " + line + " from " + day + " " + from + " until " + day + " " + until
           + ". The later switch wins.";
}

// The warnings of the handover at 12:00 on line03.
const std::string kStartsAsReliefStops =
    "Starts on line03 at 10.03.2024 12:00:00 as \"Relief\" stops; the switch-off of \"Relief\" is written last, so "
    "the line stays off until 10.03.2024 13:00:00.";
const std::string kReliefStops = "Stops on line03 at 10.03.2024 12:00:00 as \"Handover A\" starts; its switch-off is "
                                 "written last, so the line stays off until 10.03.2024 13:00:00.";

// A tick starts a preview on a thread of its own, and a later tick shows
// it: ticks at the clock's moment until `shown` holds, for up to 10 s.
bool TickUntil(TMainForm& form, const std::function<bool()>& shown)
{
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        form.TimerTimer();
        if (shown())
            return true;
        QThread::msleep(2);
    }
    return false;
}

// Whether the row `caption` is warned of an overlap that mentions `part`.
bool Warned(TMainForm& form, const std::string& caption, const std::string& part = "")
{
    const QString text = form.EventModel().OverlapText(RowNamed(form, caption).event.get());
    return !text.isEmpty() && text.contains(QString::fromStdString(part));
}

QImage Picture(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage();
}

// The tooltip of a row as the user reads it, or "" for none.
std::string ShownTooltip(TMainForm& form, const std::string& caption, int column)
{
    const QVariant tip = form.EventModel().index(RowNamed(form, caption).position, column).data(Qt::ToolTipRole);
    if (!tip.isValid())
        return {};
    QTextDocument document;
    document.setHtml(tip.toString());
    return document.toPlainText().toStdString();
}

// What every row shows: its picture is the warning exactly when its tooltip
// holds `expected` (one line per overlap); rows not named have neither, and
// are idle whenever they are checked.
void CheckRows(TMainForm& form, const std::map<std::string, std::vector<std::string>>& expected)
{
    for (const QString& caption : Captions(form)) {
        const std::string name = caption.toStdString();
        const auto warned = expected.find(name);
        std::string lines;
        if (warned != expected.end())
            for (const std::string& line : warned->second)
                lines += (lines.empty() ? "" : "\n") + line;
        const QModelIndex index = form.EventModel().index(RowNamed(form, name).position, ScheduleList::ColumnName);
        const QImage shown = Picture(qvariant_cast<QIcon>(index.data(Qt::DecorationRole)));
        QVERIFY2(shown == Picture(lines.empty() ? RowPicture(RowState::Idle) : OverlapPicture()), name.c_str());
        QCOMPARE(ShownTooltip(form, name, ScheduleList::ColumnName), lines);
        QCOMPARE(ShownTooltip(form, name, ScheduleList::ColumnNextEvent), lines);
    }
}

// The rows repainted for a new warning, by caption.
std::set<std::string> WarningRows(TMainForm& form, const QSignalSpy& spy)
{
    std::set<std::string> rows;
    for (const QList<QVariant>& signal : spy) {
        const auto roles = signal.at(2).value<QList<int>>();
        if (!roles.contains(Qt::DecorationRole))
            continue;
        for (int row = signal.at(0).toModelIndex().row(); row <= signal.at(1).toModelIndex().row(); ++row)
            rows.insert(form.Events().At(row).caption);
    }
    return rows;
}

// Moves the event of row `caption` to line `lineIndex` with Properties.
void MoveToLine(TMainForm& form, const std::string& caption, int lineIndex)
{
    Select(form, caption);
    ModalScript user([lineIndex](QDialog& dialog) {
        Control<QComboBox>(dialog, "ComboBoxLine")->setCurrentIndex(lineIndex);
        Click(dialog, "ButtonOk");
    });
    form.aTaskOptionsExecute();
    QCOMPARE(user.runs, 1);
}

QMessageBox* OverlapNote(TMainForm& form)
{
    return form.findChild<QMessageBox*>("OverlapNote");
}

} // namespace

class OverlapWarningTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetApplicationTitle("Korvane"); }

    void warnsExactlyTheOverlappingRows()
    {
        WindowFiles world(IniText(3), Fixture());
        QPointer<TMainForm> form = world.NewWindow();
        QVERIFY(TickUntil(*form, [&] { return Warned(*form, "Morning"); }));
        CheckRows(*form, {
                             {"Morning", {Overlap("Briefing", "line01", "09:00:00", "10:00:00")}},
                             {"Briefing", {Overlap("Morning", "line01", "09:00:00", "10:00:00")}},
                             {"Handover A", {kStartsAsReliefStops}},
                             {"Relief", {kReliefStops}},
                         });
        // Every view style shows the first column, which carries the picture.
        QCOMPARE(form->Form().ListViewIcons->modelColumn(), int(ScheduleList::ColumnName));

        // A warning only: Morning's end switches line01 off although
        // Briefing still runs, as it always has.
        world.clock.Set(At(9, 30));
        form->TimerTimer();
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("vox"));
        world.clock.Set(At(10, 0, 1));
        form->TimerTimer();
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("disable"));
        // A new hour moves the preview on: the next overlap is tomorrow's.
        QVERIFY(TickUntil(
            *form, [&] { return Warned(*form, "Morning", "11.03.2024") && !Warned(*form, "Morning", "10.03.2024"); }));
        CheckRows(*form, {
                             {"Morning", {Overlap("Briefing", "line01", "09:00:00", "10:00:00", "11.03.2024")}},
                             {"Briefing", {Overlap("Morning", "line01", "09:00:00", "10:00:00", "11.03.2024")}},
                             {"Handover A", {kStartsAsReliefStops}},
                             {"Relief", {kReliefStops}},
                         });

        // The handover: Handover A begins as Relief ends, and the line stays off.
        world.clock.Set(At(11, 30));
        form->TimerTimer();
        QCOMPARE(IniValue(world.Ini(), "line03"), std::string("vox"));
        world.clock.Set(At(12, 0, 1));
        form->TimerTimer();
        QCOMPARE(IniValue(world.Ini(), "line03"), std::string("disable"));
        QCOMPARE(RowNamed(*form, "Handover A").texts[1], std::string("Recording"));
        delete form;
    }

    // A name is shown as typed in the tooltip, not taken for markup.
    void tooltipShowsNamesAsTyped()
    {
        WindowFiles world(IniText(3), {DailyEvent("<b>R&D</b>", 0, 8, 0, 120, 3), DailyEvent("B", 0, 9, 0, 60, 3)});
        QPointer<TMainForm> form = world.NewWindow();
        QVERIFY(TickUntil(*form, [&] { return Warned(*form, "B"); }));
        QCOMPARE(ShownTooltip(*form, "B", 0), Overlap("<b>R&D</b>", "line01", "09:00:00", "10:00:00"));
        delete form;
    }

    // Two events that meet every hour: a row names its first five overlaps
    // and counts the rest, 25 in all from 07:20 today to 07:20 tomorrow.
    void manyOverlapsAreCounted()
    {
        const auto hourly = [](const std::string& name, int minute) {
            TSchEvent event = DailyEvent(name, 0, 7, minute, 30, 3);
            event.ScheduleKind = ScheduleKind::Periodic;
            event.Schedules[2] = {true, At(7, minute), 1, TimeUnit::Hours};
            return event;
        };
        WindowFiles world(IniText(3), {hourly("A", 10), hourly("B", 20)});
        QPointer<TMainForm> form = world.NewWindow();
        QVERIFY(TickUntil(*form, [&] { return Warned(*form, "B"); }));
        std::string expected;
        for (int hour = 7; hour < 12; ++hour)
            expected += Overlap("A", "line01", QTime(hour, 20).toString("HH:mm:ss").toStdString(),
                                QTime(hour, 40).toString("HH:mm:ss").toStdString())
                        + "\n";
        QCOMPARE(ShownTooltip(*form, "B", 0), expected + "And 20 more overlaps.");
        delete form;
    }

    // An edit that makes an overlap warns at once, before any tick, in the
    // list and in a note that leaves the window free; an edit that removes
    // it takes the warning away. Only the rows whose warning changed are
    // repainted.
    void editsMakeAndRemoveWarnings()
    {
        WindowFiles world(IniText(3), Fixture());
        QPointer<TMainForm> form = world.NewWindow();
        QVERIFY(TickUntil(*form, [&] { return Warned(*form, "Morning"); }));
        QSignalSpy repainted(&form->EventModel(), &QAbstractItemModel::dataChanged);

        MoveToLine(*form, "Radio", 0);
        const std::string withRadio = Overlap("Radio", "line01", "09:00:00", "10:00:00");
        CheckRows(*form, {
                             {"Morning", {Overlap("Briefing", "line01", "09:00:00", "10:00:00"), withRadio}},
                             {"Briefing", {Overlap("Morning", "line01", "09:00:00", "10:00:00"), withRadio}},
                             {"Radio",
                              {Overlap("Morning", "line01", "09:00:00", "10:00:00"),
                               Overlap("Briefing", "line01", "09:00:00", "10:00:00")}},
                             {"Handover A", {kStartsAsReliefStops}},
                             {"Relief", {kReliefStops}},
                         });
        QCOMPARE(WarningRows(*form, repainted), (std::set<std::string>{"Morning", "Briefing", "Radio"}));

        QPointer<QMessageBox> note = OverlapNote(*form);
        QVERIFY(note && note->isVisible());
        QVERIFY(!note->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(note->text().toStdString(),
                 "\"Radio\" clashes with another event on its line within the next 24 hours. "
                 "Korvane switches as before: this is only a warning.\n\n"
                     + Overlap("Morning", "line01", "09:00:00", "10:00:00") + "\n"
                     + Overlap("Briefing", "line01", "09:00:00", "10:00:00"));
        // The window takes the next command while the note is up.
        ModalScript cancel([](QDialog& dialog) { Click(dialog, "ButtonCancel"); });
        form->aTaskNewExecute();
        QCOMPARE(cancel.runs, 1);
        QVERIFY(note && note->isVisible());

        repainted.clear();
        MoveToLine(*form, "Radio", 1);
        CheckRows(*form, {
                             {"Morning", {Overlap("Briefing", "line01", "09:00:00", "10:00:00")}},
                             {"Briefing", {Overlap("Morning", "line01", "09:00:00", "10:00:00")}},
                             {"Handover A", {kStartsAsReliefStops}},
                             {"Relief", {kReliefStops}},
                         });
        QCOMPARE(WarningRows(*form, repainted), (std::set<std::string>{"Morning", "Briefing", "Radio"}));
        ProcessDeletions();
        QVERIFY(!note); // it told of the earlier change
        QCOMPARE(OverlapNote(*form), nullptr);

        // A change that touches no warning repaints none.
        repainted.clear();
        MoveToLine(*form, "Handover B", 2);
        QVERIFY(WarningRows(*form, repainted).empty());
        QCOMPARE(OverlapNote(*form), nullptr);
        delete form;
    }

    // A new event that overlaps is noted the same way; deleting a row takes
    // its warning and those it caused away at once.
    void newAndDeletedEvents()
    {
        WindowFiles world(IniText(3), {DailyEvent("Radio", 1, 9, 0, 60, 3)});
        QPointer<TMainForm> form = world.NewWindow();
        form->TimerTimer(); // starts a preview that the command below overtakes

        // The new event: line01 from now (07:00) on, no end.
        world.clock.Set(At(7));
        ModalScript user([](QDialog& dialog) {
            Control<QComboBox>(dialog, "ComboBoxLine")->setCurrentIndex(1);
            Click(dialog, "ButtonOk");
        });
        form->aTaskNewExecute();
        QCOMPARE(user.runs, 1);
        const std::map<std::string, std::vector<std::string>> expected = {
            {"New Event", {Overlap("Radio", "line02", "09:00:00", "10:00:00")}},
            {"Radio", {Overlap("New Event", "line02", "09:00:00", "10:00:00")}},
        };
        CheckRows(*form, expected);
        QVERIFY(OverlapNote(*form) && OverlapNote(*form)->isVisible());

        Select(*form, "New Event");
        form->aTaskDeleteExecute();
        CheckRows(*form, {});
        delete form;
    }
};

QTEST_MAIN(OverlapWarningTest)
#include "OverlapWarningTest.moc"

/*
 * The modal properties dialog for a new or an existing event. FormCreate fills the fields from the
 * record. OK runs StoreEvent, which converts each field into the record; a refused value sends the
 * user back to its field. While the dialog is open, every change to a schedule field rebuilds a
 * copy of the event and shows its schedule note. Given no event, the dialog makes one and owns it,
 * and deletes it on close unless OK handed it to the caller.
 */
#include "ui/Properties.h"

#include "ui_Properties.h"

#include "platform/Error.h"
#include "prompter/Prompter.h"
#include "ui/PickerDateTime.h"
#include "ui/ScheduleNote.h"
#include "ui/WholeValueTyping.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace korvane {
namespace {

// A value of a field that OK cannot take: the message to show, and the field
// that the user is sent back to.
class RefusedField : public Error {
public:
    // Only a reference is kept, so the field must outlive the exception; aOkExecute catches it
    // while the dialog still stands.
    RefusedField(QWidget& field, const std::string& message) : Error(message), m_Field(field) {}
    QWidget& Field() const { return m_Field; }

private:
    QWidget& m_Field;
};

// Numbers in the edits: the user's decimal separator, never group separators,
// which would otherwise turn "1,5" into 15 in some locales.
QLocale NumberLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

// General number format: up to 15 significant digits, so 1.0 shows as 1.
QString NumberText(double value)
{
    // With 'g' and 15 digits, trailing zeros drop: 2.50 shows as 2.5.
    return NumberLocale().toString(value, 'g', 15);
}

// A whole number: an optional sign and decimal digits, within 32 bits.
std::int32_t WholeNumber(QLineEdit& edit)
{
    const std::string text = edit.text().toStdString();
    std::string_view digits = text;
    // The sign is read and stripped by hand, so "+5" is accepted. A second sign, as in "--5",
    // leaves a '-' in front, which the digit check below refuses.
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
    // Parsing into 64 bits lets a value just past 32 bits parse and then fail the range test:
    // 2147483648 is refused, while -2147483648 passes.
    std::int64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Refuses empty text, a sign with no digits, trailing characters as in "12a", a leading space,
    // and any value outside 32 bits.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9' || error != std::errc()
        || end != digits.data() + digits.size() || value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        throw RefusedField(edit, "'" + text + "' is not a valid integer value");
    return static_cast<std::int32_t>(value);
}

// A decimal number in the user's locale, exponent allowed. Infinity and NaN
// are refused: no run of an event can be measured with them.
double DecimalNumber(QLineEdit& edit)
{
    bool ok = false;
    const double value = NumberLocale().toDouble(edit.text(), &ok);
    if (!ok || !std::isfinite(value))
        throw RefusedField(edit, "'" + edit.text().toStdString() + "' is not a valid floating point value");
    return value;
}

// A list's selected index as its one-byte field holds it; no selection is 255.
template <typename Enum>
Enum SelectedItem(const QComboBox& box)
{
    return static_cast<Enum>(static_cast<std::uint8_t>(box.currentIndex()));
}

// A new event as the dialog offers it: its defaults derive from now, which
// the pickers show in whole seconds, so they start on the whole second. A
// hidden fraction would move every switch of its runs off the second.
TSchEvent* NewEventOnWholeSeconds(const tIniLine* lines, int lineCount)
{
    auto* event = new TSchEvent(lines, lineCount);
    // The stored start stands for now. It is cut to the whole second and given to every schedule:
    // 12:00:05.730 becomes 12:00:05.000. The end date and the stop time take that moment split
    // into its day and its time of day.
    const SerialDateTime now = event->Schedules[0].Start;
    CivilDateTime civil = CivilFromSerial(now);
    civil.millisecond = 0;
    const SerialDateTime whole = SerialFromCivil(civil);
    for (tSchedule& schedule : event->Schedules)
        schedule.Start = whole;
    event->EndDate = std::trunc(whole);
    event->EndTime = whole - std::trunc(whole);
    return event;
}

} // namespace

// With a null event the dialog makes its own from lines and lineCount, which only matter then, and
// owns it until OK.
TPropForm::TPropForm(QWidget* owner, TSchEvent* event, const tIniLine* lines, int lineCount)
    : QDialog(owner),
      m_Ui(std::make_unique<Ui::TPropForm>()),
      m_Event(event ? event : NewEventOnWholeSeconds(lines, lineCount)),
      m_OwnsEvent(event == nullptr)
{
    m_Ui->setupUi(this);
    setFixedSize(size());
    for (QDateEdit* picker : {m_Ui->DateTimePickerStartDate, m_Ui->DateTimePickerEndDate})
        picker->setDisplayFormat(PickerDatePattern());
    for (QTimeEdit* picker :
         {m_Ui->DateTimePickerDailyStartTime, m_Ui->DateTimePickerPeriodicStartTime, m_Ui->DateTimePickerStopAfter})
        picker->setDisplayFormat(PickerTimePattern());
    for (QDateTimeEdit* picker : findChildren<QDateTimeEdit*>())
        AcceptWholeTypedValues(*picker);

    connect(m_Ui->ComboBoxScheduleEvent, &QComboBox::currentIndexChanged, this,
            &TPropForm::ComboBoxScheduleEventChange);
    connect(m_Ui->ComboBoxLine, &QComboBox::currentIndexChanged, this, &TPropForm::ComboBoxLineChange);
    connect(m_Ui->CheckBoxEndDate, &QCheckBox::toggled, this, &TPropForm::CheckBoxEndDateClick);
    for (QRadioButton* button : {m_Ui->RadioButtonEndTime, m_Ui->RadioButtonEndDuration, m_Ui->RadioButtonEndForever})
        connect(button, &QRadioButton::toggled, this, &TPropForm::StopMode);
    connect(m_Ui->ButtonOk, &QPushButton::clicked, this, &TPropForm::aOkExecute);
    connect(m_Ui->ButtonCancel, &QPushButton::clicked, this, &TPropForm::reject);

    // FormCreate runs after the connections, so its changes already reach the handlers. It still
    // calls each handler itself, since setting a field to the value it already shows emits no
    // signal.
    FormCreate();
    // The note is connected only after FormCreate, so filling the fields builds no notes; the next
    // call builds the first.
    ConnectScheduleNote();
    UpdateScheduleNote();
    // Typing names the event at once, replacing "New Event".
    m_Ui->EditEventName->setFocus();
    m_Ui->EditEventName->selectAll();
}

TPropForm::~TPropForm()
{
    // Frees an owned event when the dialog is destroyed without passing through done.
    FormCloseQuery();
}

void TPropForm::FormCreate()
{
    m_Ui->EditEventName->setText(QString::fromStdString(GetFixedText(m_Event->Name)));

    // A record from a file may claim more lines than it holds.
    const int lineCount = std::clamp(m_Event->LineCount, 0, kMaxLines);
    for (int i = 0; i < lineCount; ++i)
        m_Ui->ComboBoxLine->addItem(QString::fromStdString(GetFixedText(m_Event->Lines[i].ChannelName)));
    // A line index past the listed lines leaves the combo with no selection, which StoreEvent
    // refuses as "wrong line".
    m_Ui->ComboBoxLine->setCurrentIndex(m_Event->LineIndex < lineCount ? m_Event->LineIndex : -1);
    ComboBoxLineChange();

    // The enum value is used as the combo index, so the combo's item order must follow
    // ScheduleKind.
    m_Ui->ComboBoxScheduleEvent->setCurrentIndex(static_cast<int>(m_Event->ScheduleKind));
    // Schedule 1 holds the daily settings and schedule 2 the periodic ones. The daily start shows
    // only its time of day, while the periodic start shows both its date and its time.
    const tSchedule& daily = m_Event->Schedules[1];
    m_Ui->EditEveryDay->setText(NumberText(daily.Period));
    m_Ui->DateTimePickerDailyStartTime->setTime(PickerTime(daily.Start));
    const tSchedule& periodic = m_Event->Schedules[2];
    m_Ui->EditEvery->setText(NumberText(periodic.Period));
    m_Ui->ComboBoxPeriodType->setCurrentIndex(static_cast<int>(periodic.PeriodType));
    m_Ui->DateTimePickerPeriodicStartTime->setTime(PickerTime(periodic.Start));
    m_Ui->DateTimePickerStartDate->setDate(PickerDate(periodic.Start));

    m_Ui->CheckBoxEndDate->setChecked(m_Event->EndDateEnabled);
    CheckBoxEndDateClick();
    m_Ui->DateTimePickerEndDate->setDate(PickerDate(m_Event->EndDate));
    m_Ui->DateTimePickerStopAfter->setTime(PickerTime(m_Event->EndTime));
    m_Ui->EditDuration->setText(NumberText(m_Event->Duration));
    m_Ui->ComboBoxDurationType->setCurrentIndex(static_cast<int>(m_Event->DurationType));

    // Any stop condition other than Time or Duration shows as no end.
    switch (m_Event->StopCondition) {
    case StopCondition::Time:
        m_Ui->RadioButtonEndTime->setChecked(true);
        break;
    case StopCondition::Duration:
        m_Ui->RadioButtonEndDuration->setChecked(true);
        break;
    default:
        m_Ui->RadioButtonEndForever->setChecked(true);
        break;
    }
    ComboBoxScheduleEventChange();
    StopMode();
}

void TPropForm::ComboBoxScheduleEventChange()
{
    const int kind = m_Ui->ComboBoxScheduleEvent->currentIndex();
    m_Ui->GroupBoxSchedule->setVisible(kind != 0);
    m_Ui->GroupBoxScheduleEventDaily->setVisible(kind == static_cast<int>(ScheduleKind::Daily));
    m_Ui->GroupBoxScheduleEventPeriodic->setVisible(kind == static_cast<int>(ScheduleKind::Periodic));
    m_Ui->GroupBoxStopCondition->setVisible(kind != 0);
}

void TPropForm::ComboBoxLineChange()
{
    // The mode of the line the record names now: a newly chosen line only
    // becomes the event's line at OK, which then gives it the checked mode.
    const tIniLine* line = m_Event->DrivenLine();
    if (!line)
        return;
    // A mode other than Vox or Continuous leaves the radio buttons as they stand.
    if (line->Mode == LineMode::Vox)
        m_Ui->RadioButtonVox->setChecked(true);
    else if (line->Mode == LineMode::Continuous)
        m_Ui->RadioButtonContinuous->setChecked(true);
}

void TPropForm::CheckBoxEndDateClick()
{
    m_Ui->DateTimePickerEndDate->setEnabled(m_Ui->CheckBoxEndDate->isChecked());
}

void TPropForm::StopMode()
{
    m_Ui->DateTimePickerStopAfter->setEnabled(m_Ui->RadioButtonEndTime->isChecked());
    const bool duration = m_Ui->RadioButtonEndDuration->isChecked();
    m_Ui->EditDuration->setEnabled(duration);
    m_Ui->ComboBoxDurationType->setEnabled(duration);
}

void TPropForm::StoreEvent()
{
    TSchEvent& event = *m_Event;
    SetFixedText(event.Name, m_Ui->EditEventName->text().toStdString());
    // Refuses both an empty selection and a line whose channel name is empty.
    if (m_Ui->ComboBoxLine->currentText().isEmpty())
        throw RefusedField(*m_Ui->ComboBoxLine, "wrong line");
    event.LineIndex = m_Ui->ComboBoxLine->currentIndex();
    tIniLine& line = event.Lines[event.LineIndex];
    line.Recording = false;
    event.ScheduleKind = SelectedItem<ScheduleKind>(*m_Ui->ComboBoxScheduleEvent);
    if (m_Ui->RadioButtonVox->isChecked())
        line.Mode = LineMode::Vox;
    else if (m_Ui->RadioButtonContinuous->isChecked())
        line.Mode = LineMode::Continuous;

    StoreSchedule(event);
}

// Converts the schedule fields into `event` and throws RefusedField at the first number that does
// not convert. It writes only the event it is given, so UpdateScheduleNote can run it on a copy.
void TPropForm::StoreSchedule(TSchEvent& event) const
{
    tSchedule& daily = event.Schedules[1];
    daily.Period = WholeNumber(*m_Ui->EditEveryDay);
    daily.PeriodType = TimeUnit::Days;
    // The daily start takes today's date with the picked time; FormCreate shows only its time of
    // day.
    daily.Start = SerialFromPicker(PickerToday(), m_Ui->DateTimePickerDailyStartTime->time());

    tSchedule& periodic = event.Schedules[2];
    periodic.Period = WholeNumber(*m_Ui->EditEvery);
    periodic.PeriodType = SelectedItem<TimeUnit>(*m_Ui->ComboBoxPeriodType);
    periodic.Start =
        SerialFromPicker(m_Ui->DateTimePickerStartDate->date(), m_Ui->DateTimePickerPeriodicStartTime->time());

    event.EndDateEnabled = m_Ui->CheckBoxEndDate->isChecked();
    // The date is stored as a whole serial day and the stop time as a fraction of a day: 18:00 is
    // stored as 0.75.
    event.EndDate = SerialFromPicker(m_Ui->DateTimePickerEndDate->date());
    event.EndTime = SerialFromPicker(m_Ui->DateTimePickerStopAfter->time());
    event.Duration = DecimalNumber(*m_Ui->EditDuration);
    event.DurationType = SelectedItem<TimeUnit>(*m_Ui->ComboBoxDurationType);
    // With none of the three buttons checked, StopCondition keeps its earlier value.
    if (m_Ui->RadioButtonEndForever->isChecked())
        event.StopCondition = StopCondition::NoEndTime;
    else if (m_Ui->RadioButtonEndTime->isChecked())
        event.StopCondition = StopCondition::Time;
    else if (m_Ui->RadioButtonEndDuration->isChecked())
        event.StopCondition = StopCondition::Duration;
}

void TPropForm::ConnectScheduleNote()
{
    const auto update = [this] { UpdateScheduleNote(); };
    connect(m_Ui->ComboBoxScheduleEvent, &QComboBox::currentIndexChanged, this, update);
    connect(m_Ui->ComboBoxPeriodType, &QComboBox::currentIndexChanged, this, update);
    connect(m_Ui->ComboBoxDurationType, &QComboBox::currentIndexChanged, this, update);
    for (QLineEdit* edit : {m_Ui->EditEveryDay, m_Ui->EditEvery, m_Ui->EditDuration})
        connect(edit, &QLineEdit::textChanged, this, update);
    for (QTimeEdit* picker :
         {m_Ui->DateTimePickerDailyStartTime, m_Ui->DateTimePickerPeriodicStartTime, m_Ui->DateTimePickerStopAfter})
        connect(picker, &QTimeEdit::timeChanged, this, update);
    for (QDateEdit* picker : {m_Ui->DateTimePickerStartDate, m_Ui->DateTimePickerEndDate})
        connect(picker, &QDateEdit::dateChanged, this, update);
    connect(m_Ui->CheckBoxEndDate, &QCheckBox::toggled, this, update);
    for (QRadioButton* button : {m_Ui->RadioButtonEndTime, m_Ui->RadioButtonEndDuration, m_Ui->RadioButtonEndForever})
        connect(button, &QRadioButton::toggled, this, update);
}

void TPropForm::UpdateScheduleNote()
{
    // A field that does not convert yet leaves no event to speak of.
    std::string note;
    if (m_Event) {
        // A copy, so that half-typed values never reach the record.
        TSchEvent draft = *m_Event;
        // The kind is taken from the combo here, since StoreSchedule does not set it.
        draft.ScheduleKind = SelectedItem<ScheduleKind>(*m_Ui->ComboBoxScheduleEvent);
        try {
            StoreSchedule(draft);
            note = ScheduleNote(draft, [](SerialDateTime timeOfDay) {
                return QLocale().toString(PickerTime(timeOfDay), PickerTimePattern()).toStdString();
            });
        } catch (const Error&) {
        }
    }
    m_Ui->LabelScheduleNote->setText(QString::fromStdString(note));
    m_Ui->LabelScheduleNote->setVisible(!note.empty());
}

void TPropForm::aOkExecute()
{
    try {
        StoreEvent();
    } catch (const RefusedField& refused) {
        ShowErrorBox(refused.what());
        // Back to the field, its text selected, for the value to be typed again.
        QWidget& field = refused.Field();
        field.setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(&field))
            edit->selectAll();
        return;
    } catch (const Error& error) {
        ShowErrorBox(error.what());
        return;
    }
    // OK hands the event to the caller, so FormCloseQuery no longer deletes it.
    m_OwnsEvent = false;
    accept();
}

void TPropForm::done(int result)
{
    // OK, Cancel and Escape all close through done. FormCloseQuery frees the event only while the
    // dialog still owns it.
    FormCloseQuery();
    QDialog::done(result);
}

void TPropForm::FormCloseQuery()
{
    // After the first call m_OwnsEvent is false, so a later call, such as the destructor's, does
    // nothing.
    if (!m_OwnsEvent)
        return;
    delete m_Event;
    m_Event = nullptr;
    m_OwnsEvent = false;
}

} // namespace korvane

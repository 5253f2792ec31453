/*
 * Builds scheduled events with default settings, resolves the line each one drives, and checks the
 * stored values that evaluation relies on, turning the first bad one into a message.
 * DrivenLineSlot is the one place that decides whether LineIndex names a line. The defect check
 * and the channel and status texts all go through it and treat a null slot as no line. The texts
 * for the last and next events treat the value 0 as "Never".
 */
#include "schedule/SchEvent.h"

#include "platform/Clock.h"
#include "platform/Error.h"

#include <cmath>

namespace korvane {

TSchEvent::TSchEvent(const tIniLine* lines, int lineCount)
{
    Require(lineCount >= 0 && lineCount <= kMaxLines, "lineCount is 0 to 24");
    // The schedule starts and the end date and time all come from this one clock reading, so they
    // agree with each other.
    const SerialDateTime now = CurrentClock().Now();
    LastEvent = 0;
    LineCount = lineCount;
    for (tSchedule& schedule : Schedules)
        schedule = tSchedule{false, now, 1.0, TimeUnit::Hours};
    SetFixedText(Name, "New Event");
    if (lines)
        std::copy(lines, lines + lineCount, Lines.begin());

    ScheduleKind = ScheduleKind::Daily;
    EndDateEnabled = false;
    // The date part goes to EndDate and the time of day to EndTime: at now = 45000.75 they are
    // 45000 and 0.75.
    EndDate = std::trunc(now);
    EndTime = now - std::trunc(now);
    Duration = 1.0;
    DurationType = TimeUnit::Days;
    StopCondition = StopCondition::NoEndTime;
    Schedules[1].Enabled = true;
    Schedules[1].PeriodType = TimeUnit::Days;
    Schedules[2].Enabled = true;
    LineIndex = 0;
}

tIniLine* TSchEvent::DrivenLineSlot()
{
    // Returns null when LineIndex is negative, kMaxLines or more, or not below LineCount; with
    // LineCount 0 there is never a line.
    return LineIndex >= 0 && LineIndex < kMaxLines && LineIndex < LineCount ? &Lines[LineIndex] : nullptr;
}

const tIniLine* TSchEvent::DrivenLine() const
{
    return const_cast<TSchEvent*>(this)->DrivenLineSlot();
}

// Checks every value that evaluation relies on, cheaply enough to run on
// every evaluation: the message is composed only for a defect, when asked for.
bool TSchEvent::FindDefect(std::string* message) const
{
    // Always returns true, with or without a message, so each "condition && fail(...)" below is
    // just the condition, with filling in the message as a side effect.
    const auto fail = [message](const std::string& field, const std::string& problem) {
        if (message)
            *message = field + ' ' + problem;
        return true;
    };
    const auto outOfTable = [&](const char* field, auto value, int last) {
        const int byte = static_cast<int>(value);
        return byte > last && fail(field, "is " + std::to_string(byte) + ", outside 0 to " + std::to_string(last));
    };
    const auto notFinite = [&](const char* field, double value) {
        return !std::isfinite(value) && fail(field, "is not a finite number");
    };
    const auto outOfCalendar = [&](const char* field, double value) {
        return !InCalendarRange(value) && fail(field, "lies outside the years 1 to 9999");
    };

    if (outOfTable("ScheduleKind", ScheduleKind, 2) || outOfTable("StopCondition", StopCondition, 2)
        || outOfTable("DurationType", DurationType, 5))
        return true;
    if ((LineCount < 0 || LineCount > kMaxLines)
        && fail("LineCount", "is " + std::to_string(LineCount) + ", outside 0 to 24"))
        return true;
    const tIniLine* line = DrivenLine();
    if (!line
        && fail("LineIndex", "is " + std::to_string(LineIndex) + ", outside 0 to LineCount - 1 ("
                                 + std::to_string(LineCount - 1) + ")"))
        return true;
    // Built only when a message is asked for. The line is not null here, because the check above
    // returns for a missing line.
    const std::string lineName = message ? "Lines[" + std::to_string(LineIndex) + "]." : std::string();
    if (static_cast<int>(line->Mode) > 2
        && fail(lineName + "Mode", "is " + std::to_string(static_cast<int>(line->Mode)) + ", outside 0 to 2"))
        return true;
    if ((line->Index < 0 || line->Index >= kMaxLines)
        && fail(lineName + "Index", "is " + std::to_string(line->Index) + ", outside 0 to 23"))
        return true;
    const bool daily = ScheduleKind == ScheduleKind::Daily;
    const bool periodic = ScheduleKind == ScheduleKind::Periodic;
    // Start and period are checked only for the daily and periodic kinds, and the period type only
    // for periodic; the remaining kind skips these checks.
    if (daily || periodic) {
        const tSchedule& schedule = Schedules[static_cast<std::size_t>(ScheduleKind)];
        if ((periodic && outOfTable("Schedules[2].PeriodType", schedule.PeriodType, 5))
            || outOfCalendar(daily ? "Schedules[1].Start" : "Schedules[2].Start", schedule.Start)
            || notFinite(daily ? "Schedules[1].Period" : "Schedules[2].Period", schedule.Period))
            return true;
    }
    return notFinite("EndDate", EndDate) || notFinite("EndTime", EndTime) || notFinite("Duration", Duration)
        || (LastEvent != 0 && outOfCalendar("LastEvent", LastEvent));
}

std::optional<std::string> TSchEvent::Defect() const
{
    std::string message;
    if (!FindDefect(&message))
        return std::nullopt;
    return message;
}

std::string TSchEvent::DefectReport(std::string_view name, std::string_view defect)
{
    return "Scheduled event \"" + std::string(name) + "\" is damaged and never switches its line on: "
           + std::string(defect);
}

std::string TSchEvent::ChannelText() const
{
    const tIniLine* line = DrivenLine();
    return line ? GetFixedText(line->ChannelName) : std::string();
}

std::string TSchEvent::StatusText() const
{
    const tIniLine* line = DrivenLine();
    return line && line->Recording ? "Recording" : "Idle";
}

std::string TSchEvent::LastEventText(const DateTimeFormat& format) const
{
    return LastEvent == 0 ? "Never" : FormatDateTime(LastEvent, format);
}

std::string TSchEvent::NextEventText(const DateTimeFormat& format, SerialDateTime now) const
{
    // GetEventTime returning 0 is shown as "Never"; a time outside the calendar range shows as an
    // empty text.
    const SerialDateTime next = GetEventTime(now, true);
    return next == 0 ? "Never" : FormatDateTime(next, format);
}

} // namespace korvane

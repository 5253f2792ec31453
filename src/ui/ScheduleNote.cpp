#include "ui/ScheduleNote.h"

#include <chrono>
#include <cmath>

namespace korvane {
namespace {

using namespace std::chrono;

constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

double Frac(double x)
{
    return x - std::trunc(x);
}

std::string Ordinal(unsigned number)
{
    const unsigned units = number % 10;
    const bool teen = number % 100 / 10 == 1;
    const char* suffix = teen || units == 0 || units > 3 ? "th" : units == 1 ? "st" : units == 2 ? "nd" : "rd";
    return std::to_string(number) + suffix;
}

year_month_day DateOf(SerialDateTime value)
{
    return DateFromSerialDay(static_cast<long long>(value));
}

// Each day records while its time of day is before the stop time: 00:00
// never is.
std::string MidnightStopNote(const TSchEvent& event, const TimeOfDayText& timeText)
{
    return "Never records: the stop time " + timeText(event.EndTime) + " is the start of a day, not its end.";
}

// Counted in seconds to days: from the first occurrence on, an occurrence is
// in force at every moment, so on each later day the stop time alone
// decides, from 00:00 on. A start after the stop time has no occurrence.
std::string StopTimeNote(const TSchEvent& event, SerialDateTime start, const TimeOfDayText& timeText)
{
    if (event.EndTime <= 0)
        return MidnightStopNote(event, timeText);
    if (Frac(start) > event.EndTime)
        return "Never records: the stop time " + timeText(event.EndTime) + " is earlier than the start time "
               + timeText(Frac(start)) + ".";
    if (event.EndDateEnabled && event.EndDate <= std::trunc(start))
        return {}; // no day after the first
    return "Records from " + timeText(0) + " on each day after the first, until " + timeText(event.EndTime) + ".";
}

// The end of the runs of a calendar schedule, when it falls on the same day
// of every month (year): within the start's month (year), on a day that
// every month has, and for years not past a 29 February that some years lack.
std::string FixedRunEnd(SerialDateTime start, SerialDateTime end, bool months, const TimeOfDayText& timeText)
{
    if (!InCalendarRange(end))
        return {};
    const year_month_day begun = DateOf(start);
    const year_month_day ends = DateOf(end);
    const bool sameSpan = begun.year() == ends.year() && (!months || begun.month() == ends.month());
    const bool everyYear = months || begun.month() > February || ends.month() < March;
    if (!sameSpan || unsigned(ends.day()) > 28 || !everyYear)
        return {};
    const std::string day = months
                                ? "the " + Ordinal(unsigned(ends.day()))
                                : std::to_string(unsigned(ends.day())) + " " + kMonthNames[unsigned(ends.month()) - 1];
    return timeText(Frac(end)) + " on " + day;
}

// Counted in calendar months or years, the occurrence in force is the one of
// the current month (year), even before its moment, and before the start it
// is the start itself.
std::string CalendarNote(const TSchEvent& event, const tSchedule& schedule, const TimeOfDayText& timeText)
{
    const bool months = schedule.PeriodType == TimeUnit::Months;
    const std::string unit = months ? "month" : "year";
    switch (event.StopCondition) {
    case StopCondition::NoEndTime:
        return "Records at all times, even before its start.";
    case StopCondition::Time:
        if (event.EndTime <= 0)
            return MidnightStopNote(event, timeText);
        return "Records every day from " + timeText(0) + " until " + timeText(event.EndTime)
               + ", even before its start.";
    case StopCondition::Duration: {
        if (!(event.Duration > 0))
            return {};
        // Before the start the start's own run is in force, up to its end.
        const std::string runEnd = FixedRunEnd(schedule.Start, event.RunEndOf(schedule.Start), months, timeText);
        const std::string every = schedule.Period == 1
                                      ? "each " + unit
                                      : "every " + Ordinal(static_cast<unsigned>(schedule.Period)) + " " + unit;
        return "Always records before its start; then from " + std::string(months ? "the 1st" : "1 January") + " of "
               + every + " until " + (runEnd.empty() ? "that " + unit + "'s run ends." : runEnd + ".");
    }
    }
    return {};
}

} // namespace

std::string ScheduleNote(const TSchEvent& event, const TimeOfDayText& timeText)
{
    const bool daily = event.ScheduleKind == ScheduleKind::Daily;
    if ((!daily && event.ScheduleKind != ScheduleKind::Periodic) || event.Defect())
        return {};
    const tSchedule& schedule = event.Schedules[static_cast<std::size_t>(event.ScheduleKind)];
    if (!(schedule.Period > 0))
        return {};
    if (!daily && (schedule.PeriodType == TimeUnit::Months || schedule.PeriodType == TimeUnit::Years))
        return CalendarNote(event, schedule, timeText);
    if (event.StopCondition != StopCondition::Time)
        return {};
    return StopTimeNote(event, schedule.Start, timeText);
}

} // namespace korvane

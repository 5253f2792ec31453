// When an event's line records. All arithmetic is binary64, rounded after
// every single operation (the build forbids fused multiply-add), because a
// result that lies exactly on a run's end must not flip with the compiler.
#include "schedule/SchEvent.h"


#include <algorithm>
#include <cmath>
#include <limits>

namespace korvane {
namespace {

using namespace std::chrono;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

double Int(double x)
{
    return std::trunc(x);
}

double Frac(double x)
{
    return x - std::trunc(x);
}

// An amount of seconds, minutes, hours or days in days, one product at a
// time: dividing by 86400 instead would give another double for about half
// of all amounts.
double ToDays(double amount, TimeUnit unit)
{
    switch (unit) {
    case TimeUnit::Seconds:
        return amount * (1.0 / 60) * (1.0 / 60) * (1.0 / 24);
    case TimeUnit::Minutes:
        return amount * (1.0 / 60) * (1.0 / 24);
    case TimeUnit::Hours:
        return amount * (1.0 / 24);
    default:
        return amount;
    }
}

// The calendar date of a date-time within the calendar range.
year_month_day DateOf(SerialDateTime value)
{
    return DateFromSerialDay(static_cast<long long>(value));
}

// 00:00 of the given day. A day that the month lacks (the 31st of a shorter
// month, 29 February of a plain year) is the month's last day, so a monthly
// or yearly schedule still happens in that month. Past the year 9999 the
// result is +infinity, before the year 1 -infinity.
double SerialOfDay(double yearNumber, unsigned monthNumber, unsigned dayNumber)
{
    if (yearNumber > 9999)
        return kInfinity;
    if (!(yearNumber >= 1))
        return -kInfinity;
    const year_month ym{year{static_cast<int>(yearNumber)}, month{monthNumber}};
    return SerialFromDate(ym / std::min(day{dayNumber}, (ym / last).day()));
}

struct YearMonth {
    double year;
    unsigned month;
};

// Adds k months, possibly with a fraction, to a year and month: the result
// month is the whole part of month + k, carried into the years. The carry is
// floored, which keeps the month at 1 to 12 for a negative k as well and is
// the same as truncation for k >= 0.
YearMonth AddMonths(int yearNumber, unsigned monthNumber, double k)
{
    const double monthsFromJanuary = std::floor(monthNumber + k - 1);
    if (!(std::fabs(monthsFromJanuary) < 1e9)) // far outside the calendar either way
        return {monthsFromJanuary > 0 ? kInfinity : -kInfinity, 1};
    const auto whole = static_cast<long long>(monthsFromJanuary);
    const long long carry = whole / 12 - (whole % 12 < 0 ? 1 : 0);
    return {static_cast<double>(yearNumber + carry), static_cast<unsigned>(whole - 12 * carry + 1)};
}

// An occurrence the program cannot represent is none.
SerialDateTime InRangeOrNone(SerialDateTime value)
{
    return InCalendarRange(value) ? value : 0;
}

// Schedules counted in days or shorter units; P in days. The occurrence is
// found by one division however far the start lies back. n is kept as a
// double: it is the same whole number a 32-bit count would hold, without the
// wrap that a one-second period reaches after 68 years.
SerialDateTime LinearOccurrence(const TSchEvent& event, SerialDateTime now, bool next, double S, double P)
{
    const double d = now - S;
    double R = 0;
    if (d < 0) {
        if (!next)
            return 0;
        R = S;
    } else {
        double n = Int(d / P);
        if (next)
            n += 1;
        R = S + n * P;
    }
    const auto pastEndDate = [&event](double occurrence) {
        return event.EndDateEnabled && occurrence > event.EndDate;
    };
    if (pastEndDate(R))
        return 0;
    switch (event.StopCondition) {
    case StopCondition::Time:
        if (Frac(S) > event.EndTime)
            return 0;
        if (Frac(R) > event.EndTime) {
            // Falls after its day's stop time: the next day at the start's
            // time of day, which the end date bounds as well, or "Next Event"
            // would show a moment that never comes.
            R = Int(R + 1) + Frac(S);
            if (pastEndDate(R))
                return 0;
        }
        break;
    case StopCondition::Duration:
        if (event.Duration == 0)
            return 0;
        break;
    default:
        break;
    }
    return InRangeOrNone(R);
}

// Counted in calendar months: only the months of the start and of now are
// looked at, not the days within them.
SerialDateTime MonthOccurrence(SerialDateTime now, bool next, double S, double P)
{
    if (now < S)
        return S;
    const year_month_day start = DateOf(S);
    const year_month_day at = DateOf(now);
    const double m = (static_cast<int>(at.year()) - static_cast<int>(start.year())) * 12.0
        + (static_cast<int>(unsigned(at.month())) - static_cast<int>(unsigned(start.month())));
    double n = Int(m / P);
    if (next)
        n += 1;
    const YearMonth target = AddMonths(static_cast<int>(start.year()), unsigned(start.month()), n * P);
    return InRangeOrNone(SerialOfDay(target.year, target.month, unsigned(start.day())) + Frac(S));
}

SerialDateTime YearOccurrence(SerialDateTime now, bool next, double S, double P)
{
    if (now < S)
        return S;
    const year_month_day start = DateOf(S);
    const double startYear = static_cast<int>(start.year());
    double n = Int((static_cast<int>(DateOf(now).year()) - startYear) / P);
    if (next)
        n += 1;
    return InRangeOrNone(SerialOfDay(Int(startYear + n * P), unsigned(start.month()), unsigned(start.day())) + Frac(S));
}

} // namespace

// Runs counted in months or years end at 00:00 of their last day.
SerialDateTime TSchEvent::RunEndOf(SerialDateTime occurrence) const
{
    const year_month_day begun = DateOf(occurrence);
    switch (DurationType) {
    case TimeUnit::Months: {
        const YearMonth end = AddMonths(static_cast<int>(begun.year()), unsigned(begun.month()), Duration);
        return SerialOfDay(end.year, end.month, unsigned(begun.day()));
    }
    case TimeUnit::Years:
        return SerialOfDay(Int(static_cast<int>(begun.year()) + Duration), unsigned(begun.month()), unsigned(begun.day()));
    default:
        return occurrence + ToDays(Duration, DurationType);
    }
}

SerialDateTime TSchEvent::GetEventTime(SerialDateTime now, bool next) const
{
    if (FindDefect(nullptr) || !InCalendarRange(now))
        return 0;
    const tSchedule& schedule = Schedules[static_cast<std::size_t>(ScheduleKind)];
    const double S = schedule.Start;
    const double P = schedule.Period;
    if (P == 0)
        return 0;
    switch (ScheduleKind) {
    case ScheduleKind::Daily:
        return LinearOccurrence(*this, now, next, S, P);
    case ScheduleKind::Periodic:
        switch (schedule.PeriodType) {
        case TimeUnit::Months:
            return MonthOccurrence(now, next, S, P);
        case TimeUnit::Years:
            return YearOccurrence(now, next, S, P);
        default:
            return LinearOccurrence(*this, now, next, S, ToDays(P, schedule.PeriodType));
        }
    default:
        return 0;
    }
}

bool TSchEvent::IsActive(SerialDateTime now) const
{
    if (EndDateEnabled && Int(now) > EndDate)
        return false;
    // A defective event has no occurrence, whatever its stop condition.
    const SerialDateTime occurrence = GetEventTime(now, false);
    if (occurrence == 0)
        return false;
    switch (StopCondition) {
    case StopCondition::Time:
        return Frac(now) < EndTime;
    case StopCondition::Duration:
        return now < RunEndOf(occurrence);
    default:
        return true;
    }
}

bool TSchEvent::UpdateState(bool suspend, SerialDateTime now)
{
    tIniLine* line = DrivenLineSlot();
    if (!line)
        return false;
    const bool was = line->Recording;
    const bool is = !suspend && IsActive(now);
    if (!was && is)
        LastEvent = now;
    line->Recording = is;
    return was != is;
}

} // namespace korvane

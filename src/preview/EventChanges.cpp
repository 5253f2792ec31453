#include "preview/EventChanges.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvane {
namespace {

using namespace std::chrono;

constexpr double kNever = std::numeric_limits<double>::infinity();
// A change lies within a millisecond or two of the moment the schedule's
// arithmetic names, by rounding; every millisecond this close is judged.
constexpr WallMilliseconds kReach = 2;
constexpr double kOneMillisecond = 1.0 / kMillisecondsPerDay;

// An amount of the schedule's units in days, near enough to name a moment:
// the judging around it is exact.
double DaysOf(double amount, TimeUnit unit)
{
    switch (unit) {
    case TimeUnit::Seconds:
        return amount / 86400;
    case TimeUnit::Minutes:
        return amount / 1440;
    case TimeUnit::Hours:
        return amount / 24;
    default:
        return amount;
    }
}

double FirstOfNextMonth(double serial)
{
    const year_month_day date = DateFromSerialDay(static_cast<long long>(serial));
    return SerialFromDate(year_month_day{date.year() / date.month() / 1} + months{1});
}

double FirstOfNextYear(double serial)
{
    const year_month_day date = DateFromSerialDay(static_cast<long long>(serial));
    return SerialFromDate((date.year() + years{1}) / January / 1);
}

// The moments after a given one at which the event's state can change; in
// between, every term of IsActive stays the same.
class ChangeMoments {
public:
    explicit ChangeMoments(const TSchEvent& event) : m_Event(event)
    {
        const tSchedule& schedule = event.Schedules[static_cast<std::size_t>(event.ScheduleKind)];
        m_Start = schedule.Start;
        m_Calendar = event.ScheduleKind == ScheduleKind::Periodic
            && (schedule.PeriodType == TimeUnit::Months || schedule.PeriodType == TimeUnit::Years);
        m_Yearly = m_Calendar && schedule.PeriodType == TimeUnit::Years;
        // A negative period finds the same current occurrences as its size.
        m_Period = std::fabs(event.ScheduleKind == ScheduleKind::Daily ? schedule.Period
                                                                       : DaysOf(schedule.Period, schedule.PeriodType));
        m_Constant = event.Defect() || event.ScheduleKind == ScheduleKind::Never || schedule.Period == 0;
        if (!m_Calendar && !m_Constant && event.StopCondition == StopCondition::Duration
            && event.DurationType <= TimeUnit::Days) {
            const double run = DaysOf(event.Duration, event.DurationType);
            m_Constant = run <= 0;
            // Runs longer than the period join: the line stays on from one
            // occurrence to the next, and only the first and the end date count.
            m_Chained = run > m_Period + kReach * kOneMillisecond;
        }
    }

    // The first such moment after `after`; infinity for none.
    double After(double after) const
    {
        if (m_Constant)
            return kNever;
        double next = kNever;
        const auto consider = [&](double moment) {
            if (moment > after && moment < next)
                next = moment;
        };
        const TSchEvent& event = m_Event;
        if (event.EndDateEnabled) {
            consider(event.EndDate + 1);
            // The first occurrence past the end date is none. Which one that
            // is depends on the last bit of the evaluation's arithmetic when
            // one lies on the end date: both of those near it are candidates.
            if (!m_Calendar && m_Period > 0 && event.EndDate >= m_Start) {
                const double before = std::floor((event.EndDate - m_Start) / m_Period);
                for (double n = before; n <= before + 2; ++n)
                    consider(m_Start + n * m_Period);
            }
        }
        if (event.StopCondition == StopCondition::Time) {
            const double day = std::trunc(after);
            consider(day + 1);
            consider(day + event.EndTime);
            consider(day + 1 + event.EndTime);
        }
        consider(m_Start);
        if (m_Calendar) {
            consider(m_Yearly ? FirstOfNextYear(after) : FirstOfNextMonth(after));
        } else if (event.StopCondition == StopCondition::Duration && !m_Chained && after >= m_Start && m_Period > 0) {
            // At a moment that lies on an occurrence, rounding may take it
            // for the one before: the next one's end is a change too.
            const double occurrence = OccurrenceAfter(after);
            consider(occurrence);
            consider(event.RunEndOf(occurrence));
        }
        if (event.StopCondition == StopCondition::Duration && !m_Chained) {
            if (const double occurrence = event.GetEventTime(after, false); occurrence != 0)
                consider(event.RunEndOf(occurrence));
        }
        return next;
    }

private:
    double OccurrenceAfter(double moment) const
    {
        return m_Start + (std::floor((moment - m_Start) / m_Period) + 1) * m_Period;
    }

    const TSchEvent& m_Event;
    double m_Start = 0;
    double m_Period = 0; // in days, for schedules not counted on the calendar
    bool m_Calendar = false;
    bool m_Yearly = false;
    bool m_Constant = false; // never changes its state
    bool m_Chained = false;
};

// A stretch of real time in which the clock runs without being set.
struct Stretch {
    RealTime from; // judged already
    RealTime to;   // included
};

void WalkStretch(const TSchEvent& event, const ChangeMoments& moments, const Stretch& stretch, bool& state,
                 std::vector<EventSwitch>& switches)
{
    const WallMilliseconds shift = WallAt(stretch.from) - stretch.from.time_since_epoch().count();
    const WallMilliseconds last = stretch.to.time_since_epoch().count() + shift;
    WallMilliseconds judged = stretch.from.time_since_epoch().count() + shift;
    while (judged < last) {
        // A moment named a little before the last one judged may still
        // change the state just after it.
        double moment = moments.After(SerialOfWall(judged - 2 * kReach - 1));
        while (moment != kNever && WallNearest(moment) + kReach <= judged)
            moment = moments.After(moment);
        if (moment == kNever)
            return;
        const WallMilliseconds near = WallNearest(moment);
        if (near - kReach > last)
            return;
        const WallMilliseconds until = std::min(near + kReach, last);
        for (WallMilliseconds wall = std::max(judged + 1, near - kReach); wall <= until; ++wall) {
            const SerialDateTime reading = SerialOfWall(wall);
            if (event.IsActive(reading) != state) {
                state = !state;
                switches.push_back({RealTime{milliseconds{wall - shift}}, reading, state});
            }
        }
        judged = std::max(judged + 1, until);
    }
}

} // namespace

EventTrack TrackEvent(const TSchEvent& event, RealTime from, RealTime to, const std::vector<ClockChange>& clockChanges)
{
    const ChangeMoments moments(event);
    EventTrack track;
    bool state = event.IsActive(LocalSerialAt(from));
    track.activeAtFrom = state;
    RealTime stretchStart = from;
    const auto walkUntil = [&](RealTime end) {
        WalkStretch(event, moments, {stretchStart, end}, state, track.switches);
    };
    for (const ClockChange& change : clockChanges) {
        // The last moment before the clock is set, then the setting itself.
        walkUntil(change.at - milliseconds{1});
        if (event.IsActive(change.after) != state) {
            state = !state;
            track.switches.push_back({change.at, change.after, state});
        }
        stretchStart = change.at;
    }
    walkUntil(to);
    return track;
}

} // namespace korvane

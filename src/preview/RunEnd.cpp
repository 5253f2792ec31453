#include "preview/RunEnd.h"

#include "preview/EventChanges.h"
#include "preview/WallClock.h"

#include <algorithm>
#include <cmath>

namespace korvane {
namespace {

// Beyond this many days the schedule's own end stands: following the clock's
// changes that far would cost more than the answer is worth.
constexpr double kTrackedDays = 400;

// Where the stop condition and the end date put the end of the run in force
// at `moment`, by the schedule's arithmetic alone.
std::optional<SerialDateTime> ScheduledEnd(const TSchEvent& event, SerialDateTime moment)
{
    std::optional<SerialDateTime> end;
    if (event.StopCondition == StopCondition::Duration) {
        end = event.RunEndOf(event.GetEventTime(moment, false));
    } else if (event.StopCondition == StopCondition::Time) {
        const SerialDateTime today = std::trunc(moment) + event.EndTime;
        end = today > moment ? today : today + 1;
    }
    // No run begins on or after the end date.
    if (event.EndDateEnabled)
        end = end ? std::min(*end, std::trunc(event.EndDate)) : std::trunc(event.EndDate);
    return end;
}

// Where the line, on at `from`, goes off, looked for until `until`.
std::optional<SerialDateTime> SwitchOff(const TSchEvent& event, SerialDateTime from, SerialDateTime until)
{
    const RealTime begin = RealTimeOf(from);
    const RealTime end = RealTimeOf(until);
    const EventTrack track = TrackEvent(event, begin, end, ClockChangesBetween(begin, end));
    if (!track.activeAtFrom)
        return std::nullopt;
    const auto off = std::ranges::find(track.switches, false, &EventSwitch::on);
    if (off == track.switches.end())
        return std::nullopt;
    return off->wall;
}

} // namespace

std::optional<SerialDateTime> CurrentRunEnd(const TSchEvent& event, SerialDateTime moment)
{
    if (!event.IsActive(moment))
        return std::nullopt;
    const std::optional<SerialDateTime> scheduled = ScheduledEnd(event, moment);
    if (!scheduled)
        return std::nullopt;
    // The arithmetic names the end only to within its rounding; a change of
    // the clock moves it; a next run that begins as this one ends keeps the
    // line on; and before its start an event may record until its first run
    // ends. So the end is where the tracked line goes off: looked for just
    // past the scheduled end first, then as far as is looked at all.
    const SerialDateTime horizon = moment + kTrackedDays;
    const SerialDateTime nearby = std::min(std::max(*scheduled, moment) + 1, horizon);
    if (const auto off = SwitchOff(event, moment, nearby))
        return off;
    if (nearby < horizon) {
        if (const auto off = SwitchOff(event, nearby, horizon))
            return off;
    }
    return *scheduled > horizon ? scheduled : std::nullopt;
}

} // namespace korvane

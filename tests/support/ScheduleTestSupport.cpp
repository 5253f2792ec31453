/*
 * Builds a test event from a Schedule: three vox lines, then s's start, period and unit go into
 * the schedule slot indexed by s.kind, and its stop, end time, duration and end date into the
 * event.
 */
#include "ScheduleTestSupport.h"

#include "Lines.h"

namespace korvane::test {

TSchEvent MakeEvent(const Schedule& s)
{
    tIniLine lines[3];
    for (int i = 0; i < 3; ++i)
        lines[i] = MakeLine(i, "Channel " + std::to_string(i + 1), false, LineMode::Vox);
    TSchEvent event(lines, 3);
    SetFixedText(event.Name, s.name);
    event.ScheduleKind = s.kind;
    // Only the chosen kind's slot is filled; the other slots keep what the constructor gave them.
    tSchedule& schedule = event.Schedules[static_cast<std::size_t>(s.kind)];
    schedule.Start = At(s.start);
    schedule.Period = s.period;
    schedule.PeriodType = s.unit;
    event.StopCondition = s.stop;
    event.EndTime = TimeOfDay(s.endTime);
    event.Duration = s.duration;
    event.DurationType = s.durationType;
    // A null endDate turns the end date off and leaves EndDate as constructed.
    event.EndDateEnabled = s.endDate != nullptr;
    if (s.endDate)
        event.EndDate = At(s.endDate);
    return event;
}

} // namespace korvane::test

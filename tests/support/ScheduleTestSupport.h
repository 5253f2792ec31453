#pragma once

#include "Moments.h"
#include "schedule/SchEvent.h"

#include <string>

namespace korvane::test {

// The fields of an event that the evaluation cases vary; moments as At()
// reads them.
struct Schedule {
    std::string name{};
    ScheduleKind kind = ScheduleKind::Daily;
    const char* start = "2024-03-10 08:00";
    double period = 1;
    TimeUnit unit = TimeUnit::Days;
    StopCondition stop = StopCondition::NoEndTime;
    const char* endTime = "00:00";
    double duration = 1;
    TimeUnit durationType = TimeUnit::Days;
    const char* endDate = nullptr; // end date off
};

// An event on line 1 of the three lines "Channel 1" to "Channel 3" (vox),
// with the schedule `s` in force.
TSchEvent MakeEvent(const Schedule& s);

} // namespace korvane::test

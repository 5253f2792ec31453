#pragma once

#include "platform/DateTime.h"
#include "schedule/SchEvent.h"

#include <string>

namespace korvane::test {

// "2024-03-10 08:00", "2024-03-10 08:00:15" or "2024-03-10 08:00:15.250" as a
// serial date-time; "2024-03-10" is midnight.
SerialDateTime At(const std::string& text);

// A time of day "12:00" as a fraction of a day.
SerialDateTime TimeOfDay(const std::string& text);

// The moment rounded to the millisecond as "2024-03-10 08:00:00", with
// ".250" when it has milliseconds; "none" for 0.
std::string Show(SerialDateTime value);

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

#pragma once

#include "schedule/SchEvent.h"

#include <functional>
#include <string>

namespace korvane {

// Writes a time of day (a fraction of a day) as the dialog shows times.
using TimeOfDayText = std::function<std::string(SerialDateTime timeOfDay)>;

// A sentence on when `event`'s line records, for the rules under which that
// differs from what its start and stop suggest: a stop time that acts on
// every day after the first, a stop time before the start time, and
// schedules counted in calendar months or years, which count the month
// (year) rather than the moment. Empty for every other event.
std::string ScheduleNote(const TSchEvent& event, const TimeOfDayText& timeText);

} // namespace korvane

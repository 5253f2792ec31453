#pragma once

#include "platform/DateTime.h"

#include <string>

namespace korvane::test {

// "2024-03-10 08:00", "2024-03-10 08:00:15" or "2024-03-10 08:00:15.250" as a
// serial date-time; "2024-03-10" is midnight.
SerialDateTime At(const std::string& text);

// The same for the day the window suites run on: 10 March 2024, plus `day`
// days, at the given time of day.
SerialDateTime At(int hour, int minute = 0, int second = 0, int millisecond = 0, int day = 0);

// A time of day "12:00" as a fraction of a day.
SerialDateTime TimeOfDay(const std::string& text);

// The moment rounded to the millisecond as "2024-03-10 08:00:00", with
// ".250" when it has milliseconds; "none" for 0.
std::string Show(SerialDateTime value);

} // namespace korvane::test

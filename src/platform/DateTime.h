#pragma once

#include <chrono>
#include <string>

namespace korvane {

// A date-time is a double counting days since 30 December 1899 00:00 of the
// local wall clock: the whole part is the date, the fraction the time of day.
using SerialDateTime = double;

inline constexpr std::chrono::sys_days kSerialEpoch{std::chrono::year{1899} / 12 / 30};
inline constexpr double kMillisecondsPerDay = 86400000.0;

// A calendar date and a time of day with millisecond resolution.
struct CivilDateTime {
    std::chrono::year_month_day date{};
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The serial day of a calendar date (its 00:00).
double SerialFromDate(std::chrono::year_month_day date);

// The calendar date of serial day number `day`.
std::chrono::year_month_day DateFromSerialDay(long long day);

// The serial date-time of a calendar date and time of day.
SerialDateTime SerialFromCivil(const CivilDateTime& civil);

// Splits a date-time for display: the fraction is rounded to the nearest
// millisecond first, with the carry into the next day, so that a computed
// 08:00 lying a hair below the whole second still shows as 08:00:00.
CivilDateTime CivilFromSerial(SerialDateTime value);

// A moment as the logs, the status and the switch history write it: local
// time, "2026-12-17T10:00:00.004". Such texts sort as their moments do.
std::string MomentText(SerialDateTime moment);

} // namespace korvane

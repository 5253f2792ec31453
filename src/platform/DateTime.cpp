/*
 * Converts calendar dates with a time of day to and from serial date-times, days counted from 30
 * December 1899. SerialFromCivil adds the time of day as a fraction to the day count;
 * CivilFromSerial takes the two apart again, rounding to whole milliseconds, and MomentText
 * formats that split.
 */
#include "platform/DateTime.h"

#include <cmath>
#include <cstdio>

namespace korvane {

double SerialFromDate(std::chrono::year_month_day date)
{
    return static_cast<double>((std::chrono::sys_days{date} - kSerialEpoch).count());
}

std::chrono::year_month_day DateFromSerialDay(long long day)
{
    return std::chrono::year_month_day{kSerialEpoch + std::chrono::days{day}};
}

SerialDateTime SerialFromCivil(const CivilDateTime& civil)
{
    const double milliseconds =
        ((civil.hour * 60.0 + civil.minute) * 60.0 + civil.second) * 1000.0 + civil.millisecond;
    const double day = SerialFromDate(civil.date);
    // Before the epoch the fraction still counts forward from midnight
    // but is stored with the sign of the day.
    return day < 0 ? day - milliseconds / kMillisecondsPerDay : day + milliseconds / kMillisecondsPerDay;
}

CivilDateTime CivilFromSerial(SerialDateTime value)
{
    long long day = static_cast<long long>(value); // toward zero
    // The fraction's size is the time of day whatever the sign: -1.25 gives day -1 and 0.25 ×
    // 86400000 = 21600000 ms, 06:00 on 29 December 1899, as SerialFromCivil built it.
    long long milliseconds = std::llround(std::fabs(value - static_cast<double>(day)) * kMillisecondsPerDay);
    // Rounding can reach a whole day, e.g. 44000.99999999999 gives 86400000 ms; the carry makes it
    // 00:00 of the next day, away from zero.
    if (milliseconds >= static_cast<long long>(kMillisecondsPerDay)) {
        milliseconds -= static_cast<long long>(kMillisecondsPerDay);
        day += value < 0 ? -1 : 1;
    }
    CivilDateTime civil;
    civil.date = DateFromSerialDay(day);
    civil.millisecond = static_cast<int>(milliseconds % 1000);
    civil.second = static_cast<int>(milliseconds / 1000 % 60);
    civil.minute = static_cast<int>(milliseconds / 60000 % 60);
    civil.hour = static_cast<int>(milliseconds / 3600000);
    return civil;
}

std::string MomentText(SerialDateTime moment)
{
    const CivilDateTime civil = CivilFromSerial(moment);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03d", static_cast<int>(civil.date.year()),
                  static_cast<unsigned>(civil.date.month()), static_cast<unsigned>(civil.date.day()), civil.hour,
                  civil.minute, civil.second, civil.millisecond);
    return text;
}

} // namespace korvane

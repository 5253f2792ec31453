#pragma once

#include "platform/DateTime.h"

#include <string>

namespace korvane {

// The regional short date and long time formats, in Qt's date/time pattern
// syntax, so that the windows can fill it from the system locale while the
// core stays free of Qt. Supported: d dd M MM yy yyyy, h hh H HH m mm s ss,
// AP A ap a, 'quoted text' ('' for a quote); a time-zone token t is dropped
// (the program keeps no zone); any other character stands for itself.
struct DateTimeFormat {
    std::string datePattern;
    std::string timePattern;
    std::string amText = "AM";
    std::string pmText = "PM";
};

// Whether the date of `value`, its whole part, lies in the years 1 to 9999:
// the dates the program computes with and shows. False for NaN.
constexpr bool InCalendarRange(SerialDateTime value)
{
    return value > -693594.0 && value < 2958466.0;
}

// The date of `value` in the date pattern, one space, its time of day in the
// time pattern; the fraction is rounded to the millisecond first and the
// milliseconds are not shown. A value outside the calendar range cannot be
// shown and gives an empty text.
std::string FormatDateTime(SerialDateTime value, const DateTimeFormat& format);

} // namespace korvane

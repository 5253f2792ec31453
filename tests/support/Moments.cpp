/*
 * Converts between readable moments and serial date-times: At parses text or builds a moment on
 * the window suites' fixed day, TimeOfDay sets a time on the serial epoch day, and Show formats a
 * moment back.
 */
#include "Moments.h"

#include <cstdio>
#include <stdexcept>

namespace korvane::test {

SerialDateTime At(const std::string& text)
{
    int y = 0, mo = 0, d = 0;
    CivilDateTime civil;
    // sscanf counts the fields it filled: 3 is a bare date, 5 to 7 add minutes, seconds and
    // milliseconds, so "2024-03-10 08:00" gives 5; 4, an hour without minutes, is rejected.
    const int fields = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d.%d", &y, &mo, &d, &civil.hour, &civil.minute,
                                   &civil.second, &civil.millisecond);
    if (fields != 3 && fields < 5)
        throw std::invalid_argument("bad moment: " + text);
    civil.date = std::chrono::year{y} / mo / d;
    return SerialFromCivil(civil);
}

SerialDateTime At(int hour, int minute, int second, int millisecond, int day)
{
    using namespace std::chrono;
    return SerialFromCivil({sys_days{year{2024} / 3 / 10} + days{day}, hour, minute, second, millisecond});
}

SerialDateTime TimeOfDay(const std::string& text)
{
    // On 1899-12-30, the serial epoch, the date part is zero and only the fraction of the day
    // remains.
    return At("1899-12-30 " + text);
}

std::string Show(SerialDateTime value)
{
    // Zero prints as "none", so the epoch's midnight is never shown as a date.
    if (value == 0)
        return "none";
    const CivilDateTime c = CivilFromSerial(value);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", int(c.date.year()), unsigned(c.date.month()),
                  unsigned(c.date.day()), c.hour, c.minute, c.second);
    std::string shown = text;
    if (c.millisecond != 0) {
        std::snprintf(text, sizeof text, ".%03d", c.millisecond);
        shown += text;
    }
    return shown;
}

} // namespace korvane::test

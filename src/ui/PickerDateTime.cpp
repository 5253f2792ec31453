/*
 * Converts between the program's serial date-times and the QDate and QTime values of Qt's pickers,
 * and gives the locale patterns the pickers show. In a serial value the whole part is the day and
 * the fraction is the time of day. Dates pass through std::chrono year_month_day, and times
 * through the civil breakdown of the fraction.
 */
#include "ui/PickerDateTime.h"

#include "platform/Clock.h"
#include "schedule/DateTimeFormat.h"
#include "ui/LocaleFormat.h"

#include <QLocale>

#include <cmath>

namespace korvane {
namespace {

std::chrono::year_month_day CalendarDate(const QDate& date)
{
    return std::chrono::year{date.year()} / date.month() / date.day();
}

} // namespace

QString PickerDatePattern()
{
    return QLocale().dateFormat(QLocale::ShortFormat);
}

QString PickerTimePattern()
{
    return LongTimePattern(QLocale().timeFormat(QLocale::LongFormat));
}

QDate PickerDate(SerialDateTime value)
{
    if (!InCalendarRange(value))
        return {};
    const auto date = DateFromSerialDay(static_cast<long long>(value));
    return QDate(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                 static_cast<int>(static_cast<unsigned>(date.day())));
}

QTime PickerTime(SerialDateTime value)
{
    // A NaN or infinite value has no time of day, so the picker shows midnight.
    if (!std::isfinite(value))
        return QTime(0, 0);
    // Only the fraction is broken down: 2.75 becomes 0.75, which is 18:00.
    const CivilDateTime civil = CivilFromSerial(value - std::trunc(value));
    return QTime(civil.hour, civil.minute, civil.second, civil.millisecond);
}

SerialDateTime SerialFromPicker(const QDate& date)
{
    return SerialFromDate(CalendarDate(date));
}

SerialDateTime SerialFromPicker(const QDate& date, const QTime& time)
{
    return SerialFromCivil({CalendarDate(date), time.hour(), time.minute(), time.second(), time.msec()});
}

SerialDateTime SerialFromPicker(const QTime& time)
{
    // Serial day 0 supplies the date, so the result keeps only the time of day as a fraction.
    return SerialFromPicker(PickerDate(0), time);
}

QDate PickerToday()
{
    return PickerDate(std::trunc(CurrentClock().Now()));
}

} // namespace korvane

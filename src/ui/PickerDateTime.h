#pragma once

#include "platform/DateTime.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace korvane {

// What the date and time pickers show: the locale's short date format and
// its long time format as the list shows it (with seconds, without zone).
QString PickerDatePattern();
QString PickerTimePattern();

// The date of the whole-day part of `value`; invalid outside the years 1 to 9999.
QDate PickerDate(SerialDateTime value);
// The time of day of `value` less its whole days, rounded to the millisecond.
QTime PickerTime(SerialDateTime value);

// The serial day of `date`.
SerialDateTime SerialFromPicker(const QDate& date);
// The serial date-time of `date` at the time of day of `time`.
SerialDateTime SerialFromPicker(const QDate& date, const QTime& time);
// The time of day of `time` alone, a fraction of a day.
SerialDateTime SerialFromPicker(const QTime& time);

// Today's date as the clock in force tells it.
QDate PickerToday();

} // namespace korvane

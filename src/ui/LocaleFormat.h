#pragma once

#include "schedule/DateTimeFormat.h"

#include <QString>

class QLocale;

namespace korvane {

// The locale's long time pattern made fit for the list: the time-zone token
// goes (the program keeps no zone) and seconds are always shown.
QString LongTimePattern(const QString& localePattern);

// The locale's short date pattern made fit for the list: where it spells
// out a month or weekday name (the list shows numbers only), the numeric
// "yyyy-MM-dd" stands instead.
QString ShortDatePattern(const QString& localePattern);

// The short date and long time formats of `locale`.
DateTimeFormat DateTimeFormatFromLocale(const QLocale& locale);

// The regional formats, read from the system's locale on the first call and
// kept for the rest of the run.
const DateTimeFormat& SystemDateTimeFormat();

} // namespace korvane

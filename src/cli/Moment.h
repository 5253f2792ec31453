#pragma once

#include "platform/DateTime.h"

#include <QString>

#include <optional>
#include <string>

namespace korvane {

// A moment given on the command line: a local date-time "YYYY-MM-DDTHH:MM"
// with optional seconds ":SS" and, after them, an optional ".mmm" (a blank
// may stand for the T, as the listings write it), or a serial date-time as
// a plain number.
// Nothing for any other text or a date outside the years 1 to 9999.
std::optional<SerialDateTime> ParseMoment(const QString& text);

// How far `to` lies after `from`, in its two largest units, rounded to the
// millisecond: "1 day 4h left", "2min 43s left", "250ms left"; "... ago"
// when `to` lies before `from`.
std::string TimeLeftText(SerialDateTime from, SerialDateTime to);

} // namespace korvane

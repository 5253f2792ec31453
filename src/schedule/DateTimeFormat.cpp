/*
 * Renders a serial date-time as text by walking a Qt-style date pattern and then a time pattern,
 * token by token. FormatPattern splits each pattern into runs of one repeated character and turns
 * each run into digits, a marker or literal text. It then advances by the characters that token
 * consumed, so a run longer than one token is handled over several passes. HasAmPm scans the whole
 * pattern first, because one marker anywhere switches every "h" token to twelve-hour counting.
 */
#include "schedule/DateTimeFormat.h"

#include <cctype>
#include <string_view>

namespace korvane {
namespace {

void AppendNumber(std::string& out, int value, int digits)
{
    const std::string text = std::to_string(value);
    // This only pads: a value with more digits than asked for is kept whole, so day 15 under "d"
    // gives "15".
    if (static_cast<int>(text.size()) < digits)
        out.append(static_cast<std::size_t>(digits) - text.size(), '0');
    out += text;
}

std::string Lowercase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whether the pattern holds an AM/PM marker outside quotes: the hour "h" then
// counts from 1 to 12.
bool HasAmPm(std::string_view pattern)
{
    bool quoted = false;
    for (char c : pattern) {
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && (c == 'a' || c == 'A'))
            return true;
    }
    return false;
}

std::string FormatPattern(std::string_view pattern, const CivilDateTime& civil, const DateTimeFormat& format)
{
    const bool twelveHour = HasAmPm(pattern);
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        // Number tokens take at most two letters, so "ddd" on day 5 writes "05" for the first two
        // letters and "5" for the third, giving "055".
        std::size_t used = run < 2 ? run : 2;
        const int digits = static_cast<int>(used);
        switch (c) {
        case 'd':
            AppendNumber(out, static_cast<int>(unsigned(civil.date.day())), digits);
            break;
        case 'M':
            AppendNumber(out, static_cast<int>(unsigned(civil.date.month())), digits);
            break;
        case 'y':
            // Four or more y give the full year, and two or three give its last two digits: 2024
            // under "yyy" gives "24" followed by a literal "y". A single y is copied as text.
            used = run >= 4 ? 4 : run >= 2 ? 2 : 1;
            if (used == 1)
                out += c;
            else
                AppendNumber(out, used == 4 ? int(civil.date.year()) : int(civil.date.year()) % 100, int(used));
            break;
        case 'H':
            AppendNumber(out, civil.hour, digits);
            break;
        case 'h':
            // Maps hour 0 to 12, 13 to 1 and 12 to 12.
            AppendNumber(out, twelveHour ? (civil.hour + 11) % 12 + 1 : civil.hour, digits);
            break;
        case 'm':
            AppendNumber(out, civil.minute, digits);
            break;
        case 's':
            AppendNumber(out, civil.second, digits);
            break;
        case 't':
            used = run; // the zone is not kept
            break;
        case 'A':
        case 'a': {
            const char p = c == 'A' ? 'P' : 'p';
            // "AP" or "ap" is consumed as one token; any other character after the marker is left
            // for the next pass.
            used = i + 1 < pattern.size() && pattern[i + 1] == p ? 2 : 1;
            const std::string& marker = civil.hour < 12 ? format.amText : format.pmText;
            out += c == 'A' ? marker : Lowercase(marker);
            break;
        }
        case '\'': {
            // Quoted text; '' stands for one quote, inside quotes as well.
            used = 1;
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                out += '\'';
                used = 2;
                break;
            }
            std::size_t j = i + 1;
            while (j < pattern.size()) {
                if (pattern[j] == '\'') {
                    if (j + 1 < pattern.size() && pattern[j + 1] == '\'') {
                        out += '\'';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                out += pattern[j++];
            }
            // A quote that is never closed runs to the end of the pattern.
            used = j - i;
            break;
        }
        default:
            used = 1;
            out += c;
            break;
        }
        i += used;
    }
    // A dropped zone leaves the blank that separated it.
    const std::size_t first = out.find_first_not_of(' ');
    // Blanks are trimmed at both ends whatever produced them, quoted ones included, and an
    // all-blank result gives an empty text.
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

} // namespace

std::string FormatDateTime(SerialDateTime value, const DateTimeFormat& format)
{
    if (!InCalendarRange(value))
        return {};
    const CivilDateTime civil = CivilFromSerial(value);
    return FormatPattern(format.datePattern, civil, format) + ' ' + FormatPattern(format.timePattern, civil, format);
}

} // namespace korvane

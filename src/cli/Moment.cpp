/*
 * Parses a moment from the command line. The civil "date-time" pattern is tried first; if it does
 * not match, the text must be a plain decimal serial that InCalendarRange accepts. TimeLeftText
 * renders the gap between two serial moments in at most two units.
 */
#include "cli/Moment.h"

#include "schedule/DateTimeFormat.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace korvane {

std::optional<SerialDateTime> ParseMoment(const QString& text)
{
    static const QRegularExpression civilPattern(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{3}))?)?$)"));
    if (const QRegularExpressionMatch match = civilPattern.match(text); match.hasMatch()) {
        const auto field = [&](int n) { return match.captured(n).toInt(); };
        CivilDateTime civil;
        civil.date = std::chrono::year{field(1)} / field(2) / field(3);
        civil.hour = field(4);
        civil.minute = field(5);
        civil.second = field(6);      // 0 when absent
        civil.millisecond = field(7); // 0 when absent
        // The regex only bounds digit counts, so whether the month and day exist is judged by the
        // chrono date's ok(), which rejects 2023-02-30. The year must also be at least 1, since
        // the pattern admits 0000.
        if (!civil.date.ok() || civil.date.year() < std::chrono::year{1} || civil.hour > 23 || civil.minute > 59
            || civil.second > 59)
            return std::nullopt;
        return SerialFromCivil(civil);
    }
    // Plain decimal notation only: no blanks, no "inf" or "nan", no hex.
    static const QRegularExpression serialPattern(QStringLiteral(R"(^-?(\d+\.?\d*|\.\d+)$)"));
    if (!serialPattern.match(text).hasMatch())
        return std::nullopt;
    const double serial = text.toDouble();
    if (!InCalendarRange(serial))
        return std::nullopt;
    return serial;
}

std::string TimeLeftText(SerialDateTime from, SerialDateTime to)
{
    long long milliseconds = std::llround((to - from) * kMillisecondsPerDay);
    const char* direction = milliseconds < 0 ? " ago" : " left";
    milliseconds = std::llabs(milliseconds);
    if (milliseconds < 1000)
        return std::to_string(milliseconds) + "ms" + direction;

    const long long seconds = milliseconds / 1000;
    const long long days = seconds / 86400;
    const std::vector<std::pair<long long, std::string>> units{
        {days, days == 1 ? " day" : " days"}, {seconds / 3600 % 24, "h"}, {seconds / 60 % 60, "min"},
        {seconds % 60, "s"}};
    std::string text;
    int shown = 0;
    for (const auto& [amount, unit] : units) {
        // Leading zero units are skipped. Output stops after two units, or right after the first
        // unit when the next one is zero, so 1 day 0h 5min shows as "1 day left". Tracing 90061000
        // ms: 90061 seconds gives 1 day, 1h, 1min and 1s, shown as "1 day 1h left".
        if (shown == 2 || (shown == 1 && amount == 0))
            break;
        if (amount == 0)
            continue;
        text += (shown ? " " : "") + std::to_string(amount) + unit;
        ++shown;
    }
    return text + direction;
}

} // namespace korvane

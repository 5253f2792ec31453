/*
 * Adapts locale date and time patterns for the list. It cuts each pattern into pieces with Split,
 * drops or adds pieces, and joins them again. DateTimeFormatFromLocale combines both adapted
 * patterns with the locale's AM and PM texts.
 */
#include "ui/LocaleFormat.h"

#include <QLocale>

#include <vector>

namespace korvane {
namespace {

// A pattern in pieces: a run of one pattern letter, a quoted text, or a
// single other character.
struct Piece {
    QString text;
    bool field = false;
    // Quoted and single-character pieces have no letter, so a quoted "m" is never taken for
    // minutes.
    QChar letter() const { return field ? text.front() : QChar(); }
};

std::vector<Piece> Split(const QString& pattern)
{
    std::vector<Piece> pieces;
    for (qsizetype i = 0; i < pattern.size();) {
        qsizetype end = i + 1;
        const QChar c = pattern[i];
        if (c == u'\'') {
            while (end < pattern.size() && pattern[end] != u'\'')
                ++end;
            // The closing quote belongs to the piece; an unclosed quote runs to the end of the
            // pattern.
            end = std::min(end + 1, pattern.size());
            pieces.push_back({pattern.mid(i, end - i), false});
        } else if (c.isLetter()) {
            while (end < pattern.size() && pattern[end] == c)
                ++end;
            pieces.push_back({pattern.mid(i, end - i), true});
        } else {
            pieces.push_back({QString(c), false});
        }
        i = end;
    }
    return pieces;
}

bool IsHour(QChar letter)
{
    return letter == u'h' || letter == u'H';
}

} // namespace

QString LongTimePattern(const QString& localePattern)
{
    std::vector<Piece> pieces;
    for (const Piece& piece : Split(localePattern)) {
        if (piece.letter() != u't') {
            pieces.push_back(piece);
            continue;
        }
        // The zone goes with the blank that set it apart.
        if (!pieces.empty() && pieces.back().text.trimmed().isEmpty())
            pieces.pop_back();
    }

    const auto has = [&](QChar letter) {
        return std::any_of(pieces.begin(), pieces.end(), [&](const Piece& p) { return p.letter() == letter; });
    };
    if (!has(u's')) {
        const auto minute = std::find_if(pieces.rbegin(), pieces.rend(),
                                         [](const Piece& p) { return p.letter() == u'm'; });
        if (minute != pieces.rend()) {
            // Seconds follow the minutes with the separator that the minutes follow the hours.
            QString separator;
            // Walks back from the minutes to the hour, collecting what lies between them. For
            // "h.mm AP" this yields ".", and ".ss" goes right after "mm", giving "h.mm.ss AP".
            for (auto it = std::next(minute); it != pieces.rend() && !IsHour(it->letter()); ++it)
                separator.prepend(it->text);
            if (separator.isEmpty())
                separator = QStringLiteral(":");
            pieces.insert(minute.base(), {separator + QStringLiteral("ss"), false});
        }
    }

    QString result;
    for (const Piece& piece : pieces)
        result += piece.text;
    // Trims blanks left at either end, such as one that followed a zone removed from the start.
    return result.trimmed();
}

QString ShortDatePattern(const QString& localePattern)
{
    const std::vector<Piece> pieces = Split(localePattern);
    const bool names = std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) {
        // A run of three or more M or d letters, such as "MMM" or "dddd", spells out a name;
        // "dd/MM/yyyy" passes unchanged.
        return (p.letter() == u'M' || p.letter() == u'd') && p.text.size() > 2;
    });
    return names ? QStringLiteral("yyyy-MM-dd") : localePattern;
}

DateTimeFormat DateTimeFormatFromLocale(const QLocale& locale)
{
    DateTimeFormat format;
    format.datePattern = ShortDatePattern(locale.dateFormat(QLocale::ShortFormat)).toStdString();
    format.timePattern = LongTimePattern(locale.timeFormat(QLocale::LongFormat)).toStdString();
    format.amText = locale.amText().toStdString();
    format.pmText = locale.pmText().toStdString();
    return format;
}

const DateTimeFormat& SystemDateTimeFormat()
{
    // Initialized once, on the first call; the language standard makes that initialization
    // thread-safe.
    static const DateTimeFormat format = DateTimeFormatFromLocale(QLocale::system());
    return format;
}

} // namespace korvane

/*
 * Lays out a schedule preview and paints it into an image, using no widget. PaintTimeline measures
 * the widest line label, clamps that width between 72 and 200 pixels, builds a TimelineLayout for
 * the size, and fills an image at the style's pixel ratio. A short-lived Painting then reads the
 * layout, the snapshot's preview and the style. It paints in a fixed order: row stripes and
 * labels, then the axis with grid lines and date and hour labels, then run bars with open-end
 * arrows and merged overlap hatching. The dashed clock-change lines come last, so they lie over
 * everything else.
 */
#include "ui/TimelinePicture.h"

#include "ui/TimelinePalette.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace korvane {
namespace {

// kLabelPadding insets a row label from the row's left edge. PaintTimeline also adds it on both
// sides when it measures label widths.
constexpr int kLabelPadding = 6;
constexpr int kMinLabelWidth = 72;
constexpr int kMaxLabelWidth = 200;
// The arrow at the end of a run that goes on beyond the axis.
constexpr double kArrowLength = 5;

// Zero-padded 24-hour text; 7:05 gives "07:05".
QString HourText(SerialDateTime wall)
{
    const CivilDateTime civil = CivilFromSerial(wall);
    return QString::asprintf("%02d:%02d", civil.hour, civil.minute);
}

// A label drawn left-aligned at `x` unless it would run into the previous
// one or past `right`; returns where the next may start.
double DrawLabel(QPainter& painter, double x, double baseline, const QString& text, double after, double right)
{
    const double width = painter.fontMetrics().horizontalAdvance(text);
    // A skipped label returns `after` unchanged, so the next label must still clear the last one
    // drawn. Example: after = 120 and x = 110 means no draw, and 120 comes back.
    if (x < after || x + width > right)
        return after;
    painter.drawText(QPointF(x, baseline), text);
    // Leaves an 8-pixel gap before the next label of the same kind.
    return x + width + 8;
}

// The whole pixels from where a span starts to where it stops, at least
// `least` wide.
QRect Pixels(const QRectF& span, int least)
{
    // Each end is rounded on its own, so spans that meet share a pixel border. The width is at
    // least `least`: a span from 10.2 to 10.4 gives left 10 and right max(11, 10) = 11, so it is
    // one pixel wide.
    const int left = int(std::lround(span.left()));
    const int right = std::max(left + least, int(std::lround(span.right())));
    return QRect(left, int(std::lround(span.top())), right - left, int(std::lround(span.height())));
}

// An arrow pointing out of the bar at its left (`direction` -1) or right end.
void DrawOpenEnd(QPainter& painter, const QRect& bar, int direction)
{
    // Bars narrower than 15 pixels (three arrow lengths) get no arrow.
    if (bar.width() < 3 * kArrowLength)
        return;
    // QRect::right() is left + width - 1. The tip sits 2 pixels inside the left end or 1 inside
    // the right end, and the base is 5 pixels back toward the bar's middle. The half height is
    // min(5, height / 2 - 2); a 10-pixel bar gets 3.
    const double tip = direction < 0 ? bar.left() + 2 : bar.right() - 1;
    const double base = tip - direction * kArrowLength;
    const double middle = bar.top() + bar.height() / 2.0;
    const double half = std::min(kArrowLength, bar.height() / 2.0 - 2);
    QPainterPath arrow;
    arrow.moveTo(tip, middle);
    arrow.lineTo(base, middle - half);
    arrow.lineTo(base, middle + half);
    arrow.closeSubpath();
    painter.fillPath(arrow, QColor(255, 255, 255, 220));
}

// One painting of the picture.
class Painting {
public:
    // The members are references into the picture and the style, so a Painting is used only for
    // the single PaintAll call made by PaintTimeline.
    Painting(const TimelinePicture& picture, QSize size, const TimelineStyle& style)
        : m_Layout(picture.layout), m_Preview(picture.shown->preview), m_Width(size.width()),
          m_Height(size.height()), m_Style(style)
    {
    }

    void PaintAll(QPainter& painter) const
    {
        const QPalette& palette = m_Style.palette;
        const QRectF& plot = m_Layout.Plot();
        // The gutter is the label column: everything left of the plot.
        const int gutter = int(plot.left());
        painter.fillRect(QRect(0, 0, gutter, m_Height), palette.color(QPalette::Window));
        for (std::size_t i = 0; i < m_Layout.Rows().size(); ++i) {
            const TimelineLayout::Row& row = m_Layout.Rows()[i];
            // Odd rows are striped only right of the gutter, so the label column keeps the window
            // colour.
            if (i % 2 == 1)
                painter.fillRect(row.rect.adjusted(gutter, 0, 0, 0), palette.color(QPalette::AlternateBase));
            // The label box runs from the row's left + 6 to the gutter's edge. The text is elided
            // to 6 pixels less than that, which keeps a matching margin on the right.
            const QRect label = row.rect.adjusted(kLabelPadding, 0, gutter - row.rect.width(), 0);
            painter.setPen(palette.color(QPalette::Text));
            painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(row.label, Qt::ElideRight, label.width() - kLabelPadding));
        }
        // With no rows, a placeholder is centred in the space below the axis.
        if (m_Layout.Rows().empty()) {
            painter.setPen(palette.color(QPalette::PlaceholderText));
            painter.drawText(QRect(0, int(plot.top()), m_Width, m_Height - int(plot.top())), Qt::AlignCenter,
                             QStringLiteral("No scheduled events"));
        }
        // Runs come after the axis so bars cover the grid lines. Clock changes come last so their
        // labels sit over the bars.
        PaintAxis(painter);
        PaintRuns(painter);
        PaintClockChanges(painter);
    }

private:
    QString DateText(SerialDateTime wall) const { return TimelineDateText(wall, m_Style.format); }

    void PaintAxis(QPainter& painter) const
    {
        // Lines as one-pixel rectangles: the raster engine fills those fastest.
        const QPalette& palette = m_Style.palette;
        const QRectF& plot = m_Layout.Plot();
        const int axisBottom = int(plot.top());
        const int plotBottom = int(std::ceil(plot.bottom()));
        painter.fillRect(QRect(0, 0, m_Width, axisBottom), palette.color(QPalette::Window));
        const QColor mid = palette.color(QPalette::Mid);
        // The axis's bottom line and the vertical divider one pixel left of the plot use the
        // palette's Mid colour.
        painter.fillRect(QRect(0, axisBottom - 1, m_Width, 1), mid);
        painter.fillRect(QRect(int(plot.left()) - 1, 0, 1, plotBottom), mid);
        if (m_Layout.Ticks().empty())
            return;

        const QFontMetrics metrics = painter.fontMetrics();
        // Dates sit at the top of the axis band, and hours sit 6 pixels above its bottom. Each
        // kind has its own cursor (nextDate, nextHour), so a date only collides with other dates
        // and an hour only with other hours.
        const double dateBaseline = 2 + metrics.ascent();
        const double hourBaseline = axisBottom - 6;
        const double right = m_Width;
        QColor grid = palette.color(QPalette::Text);
        grid.setAlpha(28);
        QColor dayLine = palette.color(QPalette::Text);
        dayLine.setAlpha(90);

        painter.setPen(palette.color(QPalette::Text));
        double nextDate = plot.left() + 4;
        double nextHour = plot.left() - 2;
        // The date at the axis's start, unless the first day's own date comes too soon after it.
        const QString startDate = DateText(LocalSerialAt(m_Preview.from));
        const auto firstDay = std::find_if(m_Layout.Ticks().begin(), m_Layout.Ticks().end(),
                                           [](const TimelineLayout::Tick& t) { return t.dayStart; });
        // The start date is drawn only if no day begins in the span, or if the first day line lies
        // more than the date's width plus 12 pixels beyond it. Example: cursor 84 and a 70-pixel
        // date need the first day past 166.
        if (firstDay == m_Layout.Ticks().end() || firstDay->x > nextDate + metrics.horizontalAdvance(startDate) + 12)
            nextDate = DrawLabel(painter, nextDate, dateBaseline, startDate, nextDate, right);

        for (const TimelineLayout::Tick& tick : m_Layout.Ticks()) {
            const int x = int(std::lround(tick.x));
            // Day starts get a darker line over the full height, axis included. Other labelled
            // ticks get a faint line in the plot only.
            if (tick.dayStart)
                painter.fillRect(QRect(x, 0, 1, plotBottom), dayLine);
            else if (tick.labelled)
                painter.fillRect(QRect(x, axisBottom, 1, plotBottom - axisBottom), grid);
            const int tickLength = tick.labelled ? 5 : 3;
            painter.fillRect(QRect(x, axisBottom - tickLength, 1, tickLength), mid);
            if (tick.dayStart)
                nextDate = DrawLabel(painter, x + 4, dateBaseline, DateText(tick.wall), nextDate, right);
            if (tick.labelled) {
                const QString hour = HourText(tick.wall);
                nextHour =
                    DrawLabel(painter, x - metrics.horizontalAdvance(hour) / 2.0, hourBaseline, hour, nextHour, right);
            }
        }
    }

    void PaintClockChanges(QPainter& painter) const
    {
        const QFontMetrics metrics = painter.fontMetrics();
        const double right = m_Width;
        for (const TimelineLayout::ClockMark& mark : m_Layout.ClockMarks()) {
            // Rounding and then adding 0.5 centres the one-pixel dashed pen on a single pixel
            // column.
            const double x = std::round(mark.x) + 0.5;
            painter.setPen(QPen(ClockChangeColour(), 1, Qt::DashLine));
            painter.drawLine(QPointF(x, 0), QPointF(x, m_Layout.Plot().bottom()));
            const QString text =
                QStringLiteral("clock %1 \u2192 %2").arg(HourText(mark.change.before), HourText(mark.change.after));
            QRectF box(x + 3, 1, metrics.horizontalAdvance(text) + 6, metrics.height() + 2);
            // When the label would pass the right edge, it flips to the left of the line.
            if (box.right() > right)
                box.moveRight(x - 3);
            // The window-coloured box keeps the label readable over bars and grid lines.
            painter.fillRect(box, m_Style.palette.color(QPalette::Window));
            painter.setPen(ClockChangeColour());
            painter.drawText(box, Qt::AlignCenter, text);
        }
    }

    void PaintRuns(QPainter& painter) const
    {
        // Whole pixels and colours worked out once per mode keep a thousand
        // bars on the raster engine's fast path.
        std::array<QColor, kModeTexts.size()> fills;
        std::array<QColor, kModeTexts.size()> edges;
        // Colours are indexed by the mode's numeric value, the same index run.mode is converted to
        // below.
        for (std::size_t mode = 0; mode < fills.size(); ++mode) {
            fills[mode] = RunColour(LineMode(mode));
            edges[mode] = fills[mode].darker(140);
        }
        for (const TimelineLayout::Bar& bar : m_Layout.Bars()) {
            const EventRun& run = m_Preview.runs[bar.run];
            const auto mode = std::size_t(run.mode); // a sound event's mode, within the table
            // The edge, then the fill inside it; a run that goes on beyond the
            // axis has no edge there.
            const QRect rect = Pixels(bar.rect, 1);
            painter.fillRect(rect, edges[mode]);
            // The edge colour fills the whole rect, and the fill goes one pixel inside it. A side
            // is left without inset when the run continues past the axis there. A one-pixel bar's
            // inset rect is empty, so only the edge colour shows.
            painter.fillRect(rect.adjusted(run.begunBefore ? 0 : 1, 1, run.endsAfter ? 0 : -1, -1), fills[mode]);
        }
        // Arrows are a second pass, so no later bar covers one. They are antialiased, and the hint
        // is turned off again before the hatching.
        painter.setRenderHint(QPainter::Antialiasing);
        for (const TimelineLayout::Bar& bar : m_Layout.Bars()) {
            const EventRun& run = m_Preview.runs[bar.run];
            if (run.begunBefore)
                DrawOpenEnd(painter, Pixels(bar.rect, 1), -1);
            if (run.endsAfter)
                DrawOpenEnd(painter, Pixels(bar.rect, 1), +1);
        }
        painter.setRenderHint(QPainter::Antialiasing, false);

        // Overlaps that touch in a row are hatched as one.
        std::vector<QRect> bands;
        for (const TimelineLayout::Band& band : m_Layout.Bands())
            bands.push_back(Pixels(band.rect, 2));
        // Sorting by row top and then by left puts touching bands of one row next to each other.
        std::sort(bands.begin(), bands.end(), [](const QRect& a, const QRect& b) {
            return std::pair(a.top(), a.left()) < std::pair(b.top(), b.left());
        });
        std::vector<QRect> merged;
        for (const QRect& band : bands) {
            // Bands merge when they are in the same row and touching or overlapping: [10..19] and
            // [20..25] become [10..25].
            if (!merged.empty() && merged.back().top() == band.top() && band.left() <= merged.back().right() + 1)
                merged.back().setRight(std::max(merged.back().right(), band.right()));
            else
                merged.push_back(band);
        }
        const QBrush hatch = OverlapBrush();
        const QColor edge = OverlapEdge();
        for (const QRect& band : merged) {
            painter.fillRect(band, hatch);
            // Four one-pixel fills draw the outline inside the band's rect.
            painter.fillRect(QRect(band.left(), band.top(), band.width(), 1), edge);
            painter.fillRect(QRect(band.left(), band.bottom(), band.width(), 1), edge);
            painter.fillRect(QRect(band.left(), band.top(), 1, band.height()), edge);
            painter.fillRect(QRect(band.right(), band.top(), 1, band.height()), edge);
        }
    }

    const TimelineLayout& m_Layout;
    const SchedulePreview& m_Preview;
    const int m_Width;
    const int m_Height;
    const TimelineStyle& m_Style;
};

} // namespace

TimelinePicture PaintTimeline(std::shared_ptr<const PreviewKeeper::Snapshot> shown, std::vector<TimelineLine> lines,
                              QSize size, TimelineMetrics metrics, const TimelineStyle& style)
{
    const QFontMetrics fontMetrics(style.font);
    // The label column is the widest label plus 6 pixels on each side, kept within 72 to 200. A
    // 150-pixel label gives 162; a 250-pixel label gives 200, and its row label is elided.
    int labelWidth = kMinLabelWidth;
    for (const TimelineLine& line : lines)
        labelWidth = std::max(labelWidth, fontMetrics.horizontalAdvance(line.label) + 2 * kLabelPadding);
    metrics.labelWidth = std::min(labelWidth, kMaxLabelWidth);

    // `shown` has been moved into the picture, so the layout below must read picture.shown.
    TimelinePicture picture{std::move(shown), {}, QImage(size * style.pixelRatio, QImage::Format_ARGB32_Premultiplied)};
    picture.layout = TimelineLayout(picture.shown->preview, picture.shown->overlaps, std::move(lines), size, metrics);
    // With the ratio set on the image, the painter works in logical coordinates while the image
    // holds device pixels.
    picture.image.setDevicePixelRatio(style.pixelRatio);
    // The image starts uninitialised, so it is filled with the base colour first.
    picture.image.fill(style.palette.color(QPalette::Base));
    QPainter painter(&picture.image);
    painter.setFont(style.font);
    Painting(picture, size, style).PaintAll(painter);
    return picture;
}

QString TimelineMomentText(SerialDateTime wall, const DateTimeFormat& format)
{
    return QString::fromStdString(FormatDateTime(wall, format));
}

QString TimelineDateText(SerialDateTime wall, const DateTimeFormat& format)
{
    // Formatting with the date pattern and an empty second pattern gives the date alone. trimmed()
    // removes any whitespace at either end.
    return QString::fromStdString(FormatDateTime(wall, {format.datePattern, ""})).trimmed();
}

} // namespace korvane

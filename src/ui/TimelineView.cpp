#include "ui/TimelineView.h"

#include "scheduler/ScheduleList.h"
#include "ui/TimelinePalette.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace korvane {
namespace {

constexpr int kLabelPadding = 6;
constexpr int kMinLabelWidth = 72;
constexpr int kMaxLabelWidth = 200;
// The arrow at the end of a run that goes on beyond the axis.
constexpr double kArrowLength = 5;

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
    if (x < after || x + width > right)
        return after;
    painter.drawText(QPointF(x, baseline), text);
    return x + width + 8;
}

// The whole pixels from where a span starts to where it stops, at least
// `least` wide.
QRect Pixels(const QRectF& span, int least)
{
    const int left = int(std::lround(span.left()));
    const int right = std::max(left + least, int(std::lround(span.right())));
    return QRect(left, int(std::lround(span.top())), right - left, int(std::lround(span.height())));
}

// An arrow pointing out of the bar at its left (`direction` -1) or right end.
void DrawOpenEnd(QPainter& painter, const QRect& bar, int direction)
{
    if (bar.width() < 3 * kArrowLength)
        return;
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

} // namespace

TimelineView::TimelineView(const ScheduleList& list, const DateTimeFormat& format, QWidget* parent)
    : QWidget(parent), m_List(list), m_Format(format), m_Keeper(std::chrono::hours(24))
{
    setObjectName(QStringLiteral("TimelineView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    Relayout();
}

void TimelineView::SetSpan(std::chrono::hours span)
{
    m_Keeper.SetSpan(span);
}

void TimelineView::Tick(RealTime now)
{
    m_Now = now;
    if (m_Keeper.Refresh(m_List, now))
        return TakePreview();
    const QRect marker = m_Layout.NowMarker(now);
    if (marker == m_Marker)
        return;
    // The strip between the two places of the marker turns to the past.
    update(m_Marker.united(marker));
    m_Marker = marker;
}

void TimelineView::ShowNow(RealTime now)
{
    m_Now = now;
    m_Keeper.RefreshNow(m_List, now);
    TakePreview();
}

void TimelineView::TakePreview()
{
    m_Lines = TimelineLinesOf(m_List);
    Relayout();
    update();
}

QString TimelineView::ToolTipAt(QPointF point) const
{
    const SchedulePreview& preview = m_Keeper.Preview();
    const auto& events = m_Keeper.Events();
    QStringList parts;
    if (const int bar = m_Layout.BarAt(point); bar >= 0) {
        const EventRun& run = preview.runs[m_Layout.Bars()[std::size_t(bar)].run];
        const QString& line = m_Layout.Rows()[std::size_t(m_Layout.Bars()[std::size_t(bar)].row)].label;
        parts << QStringLiteral("%1\n%2, %3\nStart: %4%5\nStop: %6%7")
                     .arg(QString::fromStdString(events[run.event].name), line,
                          QString::fromLatin1(kModeTexts[std::size_t(run.mode)]),
                          run.begunBefore ? QStringLiteral("before ") : QString(), MomentText(run.wallStart),
                          run.endsAfter ? QStringLiteral("after ") : QString(), MomentText(run.wallStop));
    }
    if (const int band = m_Layout.BandAt(point); band >= 0) {
        const RunOverlap& overlap = m_Keeper.Overlaps()[m_Layout.Bands()[std::size_t(band)].overlap];
        const QString first = QString::fromStdString(events[overlap.first].name);
        const QString second = QString::fromStdString(events[overlap.second].name);
        const QString what = overlap.handover
                                 ? QStringLiteral("%1 stops as %2 starts and switches the line off").arg(second, first)
                                 : QStringLiteral("Overlap: %1 and %2").arg(first, second);
        parts << QStringLiteral("%1\nFrom: %2\nTo: %3")
                     .arg(what, MomentText(overlap.wallStart), MomentText(overlap.wallStop));
    }
    return parts.join(QStringLiteral("\n\n"));
}

QSize TimelineView::sizeHint() const
{
    // Room for the note that there are no events.
    return {600, std::max(m_Layout.NeededHeight(), m_Metrics.axisHeight + 2 * m_Metrics.rowHeight)};
}

bool TimelineView::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = ToolTipAt(help->pos());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, this);
    return true;
}

void TimelineView::mousePressEvent(QMouseEvent* event)
{
    const int bar = m_Layout.BarAt(event->position());
    if (event->button() != Qt::LeftButton || bar < 0)
        return QWidget::mousePressEvent(event);
    const std::size_t index = m_Keeper.Preview().runs[m_Layout.Bars()[std::size_t(bar)].run].event;
    emit EventClicked(m_Keeper.Events()[index].identity);
}

void TimelineView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void TimelineView::Relayout()
{
    int labelWidth = kMinLabelWidth;
    for (const TimelineLine& line : m_Lines)
        labelWidth = std::max(labelWidth, fontMetrics().horizontalAdvance(line.label) + 2 * kLabelPadding);
    m_Metrics.labelWidth = std::min(labelWidth, kMaxLabelWidth);
    m_Layout = TimelineLayout(m_Keeper.Preview(), m_Keeper.Overlaps(), m_Lines, size(), m_Metrics);
    setMinimumHeight(m_Layout.NeededHeight());
    m_Marker = m_Layout.NowMarker(m_Now);
    m_BarsStale = true;
}

void TimelineView::paintEvent(QPaintEvent* event)
{
    const qreal ratio = devicePixelRatioF();
    if (m_BarsStale || m_Bars.size() != size() * ratio)
        PaintBars();
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.drawPixmap(exposed, m_Bars, QRectF(QPointF(exposed.topLeft()) * ratio, QSizeF(exposed.size()) * ratio));
    if (m_Marker.isEmpty())
        return;
    const QRectF& plot = m_Layout.Plot();
    const int x = m_Marker.center().x();
    painter.fillRect(QRectF(plot.left(), plot.top(), x - plot.left(), plot.height()), QColor(0, 0, 0, 22));
    painter.fillRect(QRect(x, int(plot.top()), 2, int(std::ceil(plot.height()))), NowColour());
    QPainterPath head;
    // A head over the line's two pixels, x and x + 1.
    head.moveTo(x - 4, m_Marker.top());
    head.lineTo(x + 6, m_Marker.top());
    head.lineTo(x + 1, plot.top());
    head.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(head, NowColour());
}

void TimelineView::PaintBars()
{
    const qreal ratio = devicePixelRatioF();
    m_Bars = QPixmap(size() * ratio);
    m_Bars.setDevicePixelRatio(ratio);
    m_Bars.fill(palette().color(QPalette::Base));
    QPainter painter(&m_Bars);
    painter.setFont(font());
    const QRectF& plot = m_Layout.Plot();

    const int gutter = int(plot.left());
    painter.fillRect(QRect(0, 0, gutter, height()), palette().color(QPalette::Window));
    for (std::size_t i = 0; i < m_Layout.Rows().size(); ++i) {
        const TimelineLayout::Row& row = m_Layout.Rows()[i];
        if (i % 2 == 1)
            painter.fillRect(row.rect.adjusted(gutter, 0, 0, 0), palette().color(QPalette::AlternateBase));
        const QRect label = row.rect.adjusted(kLabelPadding, 0, gutter - row.rect.width(), 0);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(row.label, Qt::ElideRight, label.width() - kLabelPadding));
    }
    if (m_Layout.Rows().empty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect().adjusted(0, int(plot.top()), 0, 0), Qt::AlignCenter,
                         QStringLiteral("No scheduled events"));
    }
    PaintAxis(painter);
    PaintRuns(painter);
    PaintClockChanges(painter);
    m_BarsStale = false;
}

void TimelineView::PaintAxis(QPainter& painter) const
{
    // Lines as one-pixel rectangles: the raster engine fills those fastest.
    const QRectF& plot = m_Layout.Plot();
    const int axisBottom = int(plot.top());
    const int plotBottom = int(std::ceil(plot.bottom()));
    painter.fillRect(QRect(0, 0, width(), axisBottom), palette().color(QPalette::Window));
    const QColor mid = palette().color(QPalette::Mid);
    painter.fillRect(QRect(0, axisBottom - 1, width(), 1), mid);
    painter.fillRect(QRect(int(plot.left()) - 1, 0, 1, plotBottom), mid);
    if (m_Layout.Ticks().empty())
        return;

    const QFontMetrics metrics = painter.fontMetrics();
    const double dateBaseline = 2 + metrics.ascent();
    const double hourBaseline = axisBottom - 6;
    const double right = width();
    QColor grid = palette().color(QPalette::Text);
    grid.setAlpha(28);
    QColor dayLine = palette().color(QPalette::Text);
    dayLine.setAlpha(90);

    painter.setPen(palette().color(QPalette::Text));
    double nextDate = plot.left() + 4;
    double nextHour = plot.left() - 2;
    // The date at the axis's start, unless the first day's own date comes too soon after it.
    const QString startDate = DateText(LocalSerialAt(m_Keeper.Preview().from));
    const auto firstDay = std::find_if(m_Layout.Ticks().begin(), m_Layout.Ticks().end(),
                                       [](const TimelineLayout::Tick& t) { return t.dayStart; });
    if (firstDay == m_Layout.Ticks().end() || firstDay->x > nextDate + metrics.horizontalAdvance(startDate) + 12)
        nextDate = DrawLabel(painter, nextDate, dateBaseline, startDate, nextDate, right);

    for (const TimelineLayout::Tick& tick : m_Layout.Ticks()) {
        const int x = int(std::lround(tick.x));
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

void TimelineView::PaintClockChanges(QPainter& painter) const
{
    const QFontMetrics metrics = painter.fontMetrics();
    const double right = width();
    for (const TimelineLayout::ClockMark& mark : m_Layout.ClockMarks()) {
        const double x = std::round(mark.x) + 0.5;
        painter.setPen(QPen(ClockChangeColour(), 1, Qt::DashLine));
        painter.drawLine(QPointF(x, 0), QPointF(x, m_Layout.Plot().bottom()));
        const QString text =
            QStringLiteral("clock %1 \u2192 %2").arg(HourText(mark.change.before), HourText(mark.change.after));
        QRectF box(x + 3, 1, metrics.horizontalAdvance(text) + 6, metrics.height() + 2);
        if (box.right() > right)
            box.moveRight(x - 3);
        painter.fillRect(box, palette().color(QPalette::Window));
        painter.setPen(ClockChangeColour());
        painter.drawText(box, Qt::AlignCenter, text);
    }
}

void TimelineView::PaintRuns(QPainter& painter) const
{
    const SchedulePreview& preview = m_Keeper.Preview();
    // Whole pixels and colours worked out once per mode keep a thousand
    // bars on the raster engine's fast path.
    std::array<QColor, kModeTexts.size()> fills;
    std::array<QColor, kModeTexts.size()> edges;
    for (std::size_t mode = 0; mode < fills.size(); ++mode) {
        fills[mode] = RunColour(LineMode(mode));
        edges[mode] = fills[mode].darker(140);
    }
    for (const TimelineLayout::Bar& bar : m_Layout.Bars()) {
        const EventRun& run = preview.runs[bar.run];
        const auto mode = std::size_t(run.mode); // a sound event's mode, within the table
        // The edge, then the fill inside it; a run that goes on beyond the
        // axis has no edge there.
        const QRect rect = Pixels(bar.rect, 1);
        painter.fillRect(rect, edges[mode]);
        painter.fillRect(rect.adjusted(run.begunBefore ? 0 : 1, 1, run.endsAfter ? 0 : -1, -1), fills[mode]);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    for (const TimelineLayout::Bar& bar : m_Layout.Bars()) {
        const EventRun& run = preview.runs[bar.run];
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
    std::sort(bands.begin(), bands.end(), [](const QRect& a, const QRect& b) {
        return std::pair(a.top(), a.left()) < std::pair(b.top(), b.left());
    });
    std::vector<QRect> merged;
    for (const QRect& band : bands) {
        if (!merged.empty() && merged.back().top() == band.top() && band.left() <= merged.back().right() + 1)
            merged.back().setRight(std::max(merged.back().right(), band.right()));
        else
            merged.push_back(band);
    }
    const QBrush hatch = OverlapBrush();
    const QColor edge = OverlapEdge();
    for (const QRect& band : merged) {
        painter.fillRect(band, hatch);
        painter.fillRect(QRect(band.left(), band.top(), band.width(), 1), edge);
        painter.fillRect(QRect(band.left(), band.bottom(), band.width(), 1), edge);
        painter.fillRect(QRect(band.left(), band.top(), 1, band.height()), edge);
        painter.fillRect(QRect(band.right(), band.top(), 1, band.height()), edge);
    }
}

QString TimelineView::MomentText(SerialDateTime wall) const
{
    return QString::fromStdString(FormatDateTime(wall, m_Format));
}

QString TimelineView::DateText(SerialDateTime wall) const
{
    return QString::fromStdString(FormatDateTime(wall, {m_Format.datePattern, ""})).trimmed();
}

} // namespace korvane

/*
 * Keeps a PreviewKeeper over the schedule list and shows the TimelinePicture painted from its
 * snapshot. Ticks paint through PaintAside on a std::async thread, one painting at a time.
 * m_PaintAgain records a preview taken while a painting runs, and a later tick collects the
 * finished future. Construction, resizes and ShowNow paint at once through PaintNow, which waits
 * out any painting in flight. Show installs a picture and places the now marker. paintEvent copies
 * the exposed image and draws the shade and marker; tool tips and clicks hit-test the layout.
 */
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
#include <cmath>
#include <utility>

namespace korvane {

TimelineView::TimelineView(const ScheduleList& list, const DateTimeFormat& format, QWidget* parent)
    : QWidget(parent), m_List(list), m_Format(format), m_Keeper(std::chrono::hours(24))
{
    setObjectName(QStringLiteral("TimelineView"));
    // paintEvent covers every exposed pixel with the image, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Painting here means m_Picture holds a picture before the first paintEvent reads its image.
    PaintNow();
}

void TimelineView::SetSpan(std::chrono::hours span)
{
    m_Keeper.SetSpan(span);
}

void TimelineView::Tick(RealTime now)
{
    m_Now = now;
    // wait_for(0) polls without blocking. A tick that shows a finished picture returns before
    // refreshing the keeper, so any refresh waits for the next tick.
    if (m_Painting.valid() && m_Painting.wait_for(std::chrono::seconds{0}) == std::future_status::ready) {
        Show(m_Painting.get());
        if (std::exchange(m_PaintAgain, false))
            PaintAside();
        return;
    }
    // A new preview is either painted aside now, or flagged by PaintAside for when the running
    // painting ends.
    if (m_Keeper.Refresh(m_List, now))
        PaintAside();
    const QRect marker = Layout().NowMarker(now);
    // Equal rects mean the marker has not reached another pixel, so nothing needs repainting.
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
    PaintNow();
}

TimelineStyle TimelineView::Style() const
{
    return {palette(), font(), m_Format, devicePixelRatioF()};
}

void TimelineView::PaintAside()
{
    if (m_Painting.valid()) {
        m_PaintAgain = true;
        return;
    }
    // Every argument is evaluated here on the window's thread and copied or moved into the task,
    // so the painting reads no widget.
    m_Painting = std::async(std::launch::async, PaintTimeline, m_Keeper.Shown(), TimelineLinesOf(m_List), size(),
                            m_Metrics, Style());
}

void TimelineView::PaintNow()
{
    if (m_Painting.valid())
        m_Painting.wait(); // its preview is older than the keeper's
    // Resetting the future drops the older picture. The flag is cleared because the picture
    // painted below covers any pending preview.
    m_Painting = {};
    m_PaintAgain = false;
    Show(PaintTimeline(m_Keeper.Shown(), TimelineLinesOf(m_List), size(), m_Metrics, Style()));
}

void TimelineView::Show(TimelinePicture picture)
{
    m_Picture = std::move(picture);
    // The minimum height makes the scroll area scroll instead of squeezing the rows.
    setMinimumHeight(Layout().NeededHeight());
    m_Marker = Layout().NowMarker(m_Now);
    update();
}

QString TimelineView::ToolTipAt(QPointF point) const
{
    const SchedulePreview& preview = Shown().preview;
    const auto& events = Shown().events;
    QStringList parts;
    // A bar and a band are looked up independently. When the point lies on both, the two texts are
    // joined by a blank line.
    if (const int bar = Layout().BarAt(point); bar >= 0) {
        const EventRun& run = preview.runs[Layout().Bars()[std::size_t(bar)].run];
        const QString& line = Layout().Rows()[std::size_t(Layout().Bars()[std::size_t(bar)].row)].label;
        parts << QStringLiteral("%1\n%2, %3\nStart: %4%5\nStop: %6%7")
                     .arg(QString::fromStdString(events[run.event].name), line,
                          QString::fromLatin1(kModeTexts[std::size_t(run.mode)]),
                          run.begunBefore ? QStringLiteral("before ") : QString(),
                          TimelineMomentText(run.wallStart, m_Format),
                          run.endsAfter ? QStringLiteral("after ") : QString(),
                          TimelineMomentText(run.wallStop, m_Format));
    }
    if (const int band = Layout().BandAt(point); band >= 0) {
        const RunOverlap& overlap = Shown().overlaps[Layout().Bands()[std::size_t(band)].overlap];
        const QString first = QString::fromStdString(events[overlap.first].name);
        const QString second = QString::fromStdString(events[overlap.second].name);
        // A handover names the second event first: it stops while the first starts.
        const QString what = overlap.handover
                                 ? QStringLiteral("%1 stops as %2 starts and switches the line off").arg(second, first)
                                 : QStringLiteral("Overlap: %1 and %2").arg(first, second);
        parts << QStringLiteral("%1\nFrom: %2\nTo: %3")
                     .arg(what, TimelineMomentText(overlap.wallStart, m_Format),
                          TimelineMomentText(overlap.wallStop, m_Format));
    }
    return parts.join(QStringLiteral("\n\n"));
}

QSize TimelineView::sizeHint() const
{
    // Room for the note that there are no events.
    return {600, std::max(Layout().NeededHeight(), m_Metrics.axisHeight + 2 * m_Metrics.rowHeight)};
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
    // Returning true for every tool-tip event keeps the base class from acting on it. An empty
    // text hides any tip already shown.
    return true;
}

void TimelineView::mousePressEvent(QMouseEvent* event)
{
    const int bar = Layout().BarAt(event->position());
    if (event->button() != Qt::LeftButton || bar < 0)
        return QWidget::mousePressEvent(event);
    const std::size_t index = Shown().preview.runs[Layout().Bars()[std::size_t(bar)].run].event;
    emit EventClicked(Shown().events[index].identity);
}

void TimelineView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The image is painted at the widget's size, so a resize repaints at once.
    PaintNow();
}

void TimelineView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect exposed = event->rect();
    const qreal ratio = m_Picture.image.devicePixelRatio();
    // The source rect is scaled by the image's ratio: at ratio 2, the exposed rect (10, 0, 50, 20)
    // reads (20, 0, 100, 40) of the image.
    painter.drawImage(exposed, m_Picture.image,
                      QRectF(QPointF(exposed.topLeft()) * ratio, QSizeF(exposed.size()) * ratio));
    if (m_Marker.isEmpty())
        return;
    const QRectF& plot = Layout().Plot();
    const int x = m_Marker.center().x();
    // Translucent black shades the past, from the plot's left edge to the marker.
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

} // namespace korvane

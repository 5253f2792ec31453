#pragma once

#include "preview/PreviewKeeper.h"
#include "schedule/DateTimeFormat.h"
#include "ui/TimelineLayout.h"

#include <QPixmap>
#include <QWidget>

#include <chrono>
#include <vector>

namespace korvane {

class ScheduleList;

// The picture of what the schedule will do: a row per line that has
// events, the runs of the coming hours as bars coloured by their mode,
// overlaps hatched in red, the clock's changes and a marker for now. The
// rows, bars and axis are painted into a pixmap once per preview and size;
// a tick that brings no new preview repaints only the marker's strip. A
// bar's tool tip names its event, start and stop; a click on it asks for
// its event's row.
class TimelineView final : public QWidget {
    Q_OBJECT
public:
    TimelineView(const ScheduleList& list, const DateTimeFormat& format, QWidget* parent = nullptr);

    // A new span shows from the next Tick on.
    void SetSpan(std::chrono::hours span);
    std::chrono::hours Span() const { return m_Keeper.Span(); }
    // At each tick: shows a preview made since the last one, and has one
    // made when the list changed or the hour turned; else the marker moves
    // when it reaches another pixel.
    void Tick(RealTime now);
    // Shows the preview at `now` at once, made if need be: when the view
    // comes into sight or its span changes.
    void ShowNow(RealTime now);

    const PreviewKeeper& Keeper() const { return m_Keeper; }
    const TimelineLayout& Layout() const { return m_Layout; }
    // The tool tip at `point`: the bar's event, start and stop, and the
    // overlap there; empty off every bar.
    QString ToolTipAt(QPointF point) const;

    QSize sizeHint() const override;

signals:
    // A bar was clicked: its event, as PreviewKeeper::EventMark names it.
    void EventClicked(const void* identity);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Takes the keeper's new preview, and the lines of the list with it.
    void TakePreview();
    void Relayout();
    void PaintBars();
    void PaintAxis(QPainter& painter) const;
    void PaintRuns(QPainter& painter) const;
    void PaintClockChanges(QPainter& painter) const;
    // A moment as the list shows it, and its date alone.
    QString MomentText(SerialDateTime wall) const;
    QString DateText(SerialDateTime wall) const;

    const ScheduleList& m_List;
    const DateTimeFormat m_Format;
    PreviewKeeper m_Keeper;
    std::vector<TimelineLine> m_Lines;
    TimelineMetrics m_Metrics;
    TimelineLayout m_Layout;
    QPixmap m_Bars;
    bool m_BarsStale = true;
    RealTime m_Now{};
    QRect m_Marker; // where the marker of m_Now is drawn
};

} // namespace korvane

#pragma once

#include "preview/PreviewKeeper.h"
#include "schedule/DateTimeFormat.h"
#include "ui/TimelineLayout.h"
#include "ui/TimelinePicture.h"

#include <QWidget>

#include <chrono>
#include <future>

namespace korvane {

class ScheduleList;

// The picture of what the schedule will do: a row per line that has
// events, the runs of the coming hours as bars coloured by their mode,
// overlaps hatched in red, the clock's changes and a marker for now. The
// rows, bars and axis are painted into an image once per preview and size:
// for a preview that a tick takes, on a thread of its own, shown by a later
// tick; a tick that brings nothing new repaints only the marker's strip. A
// bar's tool tip names its event, start and stop; a click on it asks for
// its event's row.
class TimelineView final : public QWidget {
    Q_OBJECT
public:
    TimelineView(const ScheduleList& list, const DateTimeFormat& format, QWidget* parent = nullptr);

    // A new span shows from the next Tick on.
    void SetSpan(std::chrono::hours span);
    std::chrono::hours Span() const { return m_Keeper.Span(); }
    // At each tick: shows a picture painted since the last one, has one
    // painted of a preview made since, and has a preview made when the list
    // changed or the hour turned; else the marker moves when it reaches
    // another pixel.
    void Tick(RealTime now);
    // Shows the preview at `now` at once, made if need be: when the view
    // comes into sight or its span changes.
    void ShowNow(RealTime now);

    const PreviewKeeper& Keeper() const { return m_Keeper; }
    // The preview shown, and where it is drawn.
    const PreviewKeeper::Snapshot& Shown() const { return *m_Picture.shown; }
    const TimelineLayout& Layout() const { return m_Picture.layout; }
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
    // Has the keeper's preview painted aside; one painting at a time.
    void PaintAside();
    // Paints the keeper's preview at once.
    void PaintNow();
    void Show(TimelinePicture picture);
    TimelineStyle Style() const;

    const ScheduleList& m_List;
    const DateTimeFormat m_Format;
    PreviewKeeper m_Keeper;
    TimelineMetrics m_Metrics;
    TimelinePicture m_Picture;
    std::future<TimelinePicture> m_Painting;
    bool m_PaintAgain = false; // the keeper took a preview while one was painted
    RealTime m_Now{};
    QRect m_Marker; // where the marker of m_Now is drawn
};

} // namespace korvane

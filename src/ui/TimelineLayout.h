#pragma once

#include "preview/SchedulePreview.h"

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <cstddef>
#include <vector>

namespace korvane {

class ScheduleList;

// A line that the timeline gives a row: "line03 Radio".
struct TimelineLine {
    int line = 0; // 1 to 24
    QString label;
};

// The lines driven by the undamaged events of `list`, by line, each
// labelled with the channel of its first such event in list order.
std::vector<TimelineLine> TimelineLinesOf(const ScheduleList& list);

// The sizes the timeline is drawn to, in pixels.
struct TimelineMetrics {
    int labelWidth = 120; // the row labels left of the plot
    int rightMargin = 12;
    int axisHeight = 36; // above the rows: dates on top, hours below
    int rowHeight = 22;
    int barInset = 4;         // between a row's edge and its bars
    int minLabelSpacing = 44; // between two hour labels
};

// Where the timeline draws what a preview holds, for a widget of a given
// size: the axis maps the preview's real time linearly onto the plot's
// width. Only geometry, so that it can be checked without painting.
class TimelineLayout {
public:
    // A row: the label and plot of one line, across the whole width.
    struct Row {
        int line = 0;
        QString label;
        QRect rect;
    };
    // One run of the preview (its index in `runs`) in its line's row.
    struct Bar {
        std::size_t run = 0;
        int row = 0;
        QRectF rect;
    };
    // One overlap (its index in the overlaps given) over the whole height of its row.
    struct Band {
        std::size_t overlap = 0;
        int row = 0;
        QRectF rect;
    };
    // A whole real hour on the axis; `labelled` ones carry the clock's hour,
    // and the first hour of each day its date.
    struct Tick {
        double x = 0;
        SerialDateTime wall = 0;
        bool labelled = false;
        bool dayStart = false;
    };
    struct ClockMark {
        double x = 0;
        ClockChange change;
    };

    TimelineLayout() = default;
    // Runs and overlaps of a line that has no row in `lines` are left out.
    TimelineLayout(const SchedulePreview& preview, const std::vector<RunOverlap>& overlaps,
                   std::vector<TimelineLine> lines, QSize size, const TimelineMetrics& metrics);

    // The area of the rows right of their labels.
    const QRectF& Plot() const { return m_Plot; }
    // Where `moment` lies, held to the plot's edges.
    double XOf(RealTime moment) const;
    // The pixels the marker of `now` covers, down from the axis's hours
    // through every row; empty when `now` lies outside the axis.
    QRect NowMarker(RealTime now) const;
    // The index in Bars() of the topmost bar at `point`, or -1.
    int BarAt(QPointF point) const;
    // The index in Bands() of an overlap at `point`, or -1.
    int BandAt(QPointF point) const;
    // The height that shows every row.
    int NeededHeight() const;

    const std::vector<Row>& Rows() const { return m_Rows; }
    const std::vector<Bar>& Bars() const { return m_Bars; }
    const std::vector<Band>& Bands() const { return m_Bands; }
    const std::vector<Tick>& Ticks() const { return m_Ticks; }
    const std::vector<ClockMark>& ClockMarks() const { return m_ClockMarks; }

private:
    int RowOf(int line) const;
    void PlaceTicks();

    TimelineMetrics m_Metrics;
    RealTime m_From{};
    RealTime m_To{};
    QRectF m_Plot;
    std::vector<Row> m_Rows;
    std::vector<Bar> m_Bars;
    std::vector<Band> m_Bands;
    std::vector<Tick> m_Ticks;
    std::vector<ClockMark> m_ClockMarks;
};

} // namespace korvane

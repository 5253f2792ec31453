#pragma once

#include "preview/PreviewKeeper.h"
#include "schedule/DateTimeFormat.h"
#include "ui/TimelineLayout.h"

#include <QFont>
#include <QImage>
#include <QPalette>

#include <memory>
#include <vector>

namespace korvane {

// What the timeline is painted with, taken from its widget on the window's
// thread so that the painting can be done on another.
struct TimelineStyle {
    QPalette palette;
    QFont font;
    DateTimeFormat format;
    qreal pixelRatio = 1;
};

// A preview laid out and painted for a size: the rows, the axis, the bars,
// the overlaps and the clock changes; the marker for now is the widget's.
struct TimelinePicture {
    std::shared_ptr<const PreviewKeeper::Snapshot> shown;
    TimelineLayout layout;
    QImage image;
};

// Lays out and paints `shown` for `size`. It touches no widget and only
// images, so it may run on any thread.
TimelinePicture PaintTimeline(std::shared_ptr<const PreviewKeeper::Snapshot> shown, std::vector<TimelineLine> lines,
                              QSize size, TimelineMetrics metrics, const TimelineStyle& style);

// A moment as the list shows it, and its date alone.
QString TimelineMomentText(SerialDateTime wall, const DateTimeFormat& format);
QString TimelineDateText(SerialDateTime wall, const DateTimeFormat& format);

} // namespace korvane

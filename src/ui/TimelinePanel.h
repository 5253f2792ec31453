#pragma once

#include "schedule/DateTimeFormat.h"

#include <QWidget>

class QLayout;

namespace korvane {

class ScheduleList;
class TimelineView;

// The timeline below the event list: a header with its legend and the
// choice of the next 24 hours or 7 days, and the picture, scrolled when
// its rows do not fit.
class TimelinePanel final : public QWidget {
    Q_OBJECT
public:
    TimelinePanel(const ScheduleList& list, const DateTimeFormat& format, QWidget* parent = nullptr);

    TimelineView& View() { return *m_View; }
    // At each tick while it is shown: the picture at the clock's moment.
    void Tick();
    // The picture at the clock's moment at once, when it comes into sight.
    void ShowNow();
    // The height that shows the header and every row.
    int FittingHeight() const;

private:
    QLayout* m_Header = nullptr;
    TimelineView* m_View = nullptr;
};

} // namespace korvane

#pragma once

#include "loggerconfig/IniLine.h"
#include "platform/Clock.h"
#include "preview/WallClock.h"
#include "schedule/SchEvent.h"

#include <cstddef>
#include <vector>

namespace korvane {

// What the scheduler will do with a list of events over a window of real
// time, found by the events' own evaluation (GetEventTime, IsActive) at the
// moments where their state can change, not second by second. Events are
// named by their position in the list given, which is the order in which
// the scheduler judges them.

// One run of an event: its line records from `start` until `stop`, clipped
// to the window.
struct EventRun {
    std::size_t event = 0;
    int line = 0; // 1 to 24
    LineMode mode = LineMode::Disable;
    RealTime start;
    RealTime stop;
    SerialDateTime wallStart = 0; // the clock's readings at start and stop
    SerialDateTime wallStop = 0;
    bool begunBefore = false; // already recording at the window's start
    bool endsAfter = false;   // still recording at its end
};

// A write of one line that an event's change of state makes: `mode` is the
// event's mode when it switches on, Disable when it switches off.
struct LineWrite {
    RealTime at;
    SerialDateTime wall = 0;
    std::size_t event = 0;
    int line = 0; // 1 to 24
    LineMode mode = LineMode::Disable;
};

// A line that records at the window's start, as a walk then leaves it: the
// last event in list order that is active then decides its mode.
struct LineOn {
    std::size_t event = 0;
    int line = 0;
    LineMode mode = LineMode::Disable;
};

// Two events of one line that fight over it; `first` comes before `second`
// in the list, so at a tick where both switch, `second` wins. Either both
// record at once, from `start` until `stop`, for at least one tick; or, a
// handover, `second` stops at the very tick where `first` starts, and its
// "disable" is written last: the line stays off for the run of `first`,
// from `start` until `stop`.
struct RunOverlap {
    std::size_t first = 0;
    std::size_t second = 0;
    int line = 0;
    RealTime start;
    RealTime stop;
    SerialDateTime wallStart = 0;
    SerialDateTime wallStop = 0;
    bool handover = false;
};

struct SchedulePreview {
    RealTime from;
    RealTime to;
    std::vector<ClockChange> clockChanges; // from < at <= to
    std::vector<LineOn> initial;           // by line
    std::vector<LineWrite> writes;         // from < at <= to, by the tick that makes them, then list order
    std::vector<EventRun> runs;            // by start, list order within a moment
};

// Events that are damaged or drive no valid line take no part.
SchedulePreview PreviewSchedule(const std::vector<const TSchEvent*>& events, RealTime from, RealTime to);

// Every overlap of two events' runs on one line, by start.
std::vector<RunOverlap> FindOverlaps(const SchedulePreview& preview);

} // namespace korvane

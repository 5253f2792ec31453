#pragma once

#include "platform/Clock.h"
#include "preview/WallClock.h"
#include "schedule/SchEvent.h"

#include <vector>

namespace korvane {

// A moment at which an event's line switches on or off.
struct EventSwitch {
    RealTime at;
    SerialDateTime wall = 0; // the clock's reading then
    bool on = false;
};

struct EventTrack {
    bool activeAtFrom = false;
    std::vector<EventSwitch> switches; // from < at <= to, in time order
};

// Every change of the event's IsActive in (from, to] as the clock reads
// the moments, given the clock changes of that window. The event is judged
// only around the moments where its schedule says its state can change, at
// each millisecond there, so the moments found are those at which the
// scheduler would first see the change.
EventTrack TrackEvent(const TSchEvent& event, RealTime from, RealTime to, const std::vector<ClockChange>& clockChanges);

} // namespace korvane

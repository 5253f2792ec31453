#pragma once

#include "platform/Clock.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <vector>

namespace korvane {

// The local wall clock as a count of milliseconds since the serial epoch
// (1899-12-30 00:00): the readings of the clock are exactly these, so a walk
// along them meets every moment the scheduler can see.
using WallMilliseconds = std::int64_t;

SerialDateTime SerialOfWall(WallMilliseconds wall);
// The wall millisecond nearest to `serial`.
WallMilliseconds WallNearest(SerialDateTime serial);
// What the wall clock reads at `moment`: SerialOfWall of it is LocalSerialAt.
WallMilliseconds WallAt(RealTime moment);

// A moment at which the local clock is set forward or back, as at a change
// of daylight saving time: up to `at` it read `before` + offset, from `at`
// on it reads `after`.
struct ClockChange {
    RealTime at;
    SerialDateTime before; // the reading the clock would have reached at `at`
    SerialDateTime after;  // the reading it shows at `at`
};

// The clock changes with from < at <= to, by the time zone in force.
std::vector<ClockChange> ClockChangesBetween(RealTime from, RealTime to);

// The clock in force (CurrentClock) as a real moment, for what is laid out
// in real time.
RealTime RealTimeNow();

// The first real moment at which the wall clock reads `wall` or later: in an
// hour that is lived twice the first time, in an hour that the clock skips
// the moment it skips to.
RealTime RealTimeOf(SerialDateTime wall);

} // namespace korvane

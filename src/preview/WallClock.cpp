#include "preview/WallClock.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <set>

namespace korvane {
namespace {

using namespace std::chrono;

constexpr WallMilliseconds kDay = 86400000;
// The wall clock's count of the Unix epoch: 25569 days after the serial epoch.
constexpr WallMilliseconds kUnixEpochOnWall = 25569 * kDay;

// How far the wall clock runs ahead of UTC at `moment`, by the time zone in force.
milliseconds UtcOffsetAt(RealTime moment)
{
    const time_t wholeSeconds = static_cast<time_t>(floor<seconds>(moment).time_since_epoch().count());
    tm local{};
    localtime_r(&wholeSeconds, &local);
    return seconds{local.tm_gmtoff};
}

WallMilliseconds WallAt(RealTime moment, milliseconds offset)
{
    return kUnixEpochOnWall + (moment.time_since_epoch() + offset).count();
}

} // namespace

WallMilliseconds WallAt(RealTime moment)
{
    return WallAt(moment, UtcOffsetAt(moment));
}

SerialDateTime SerialOfWall(WallMilliseconds wall)
{
    // As the clock builds its reading: the day, then the milliseconds of the
    // day as a fraction, which before the epoch carries the day's sign.
    const WallMilliseconds day = wall >= 0 ? wall / kDay : -((-wall + kDay - 1) / kDay);
    const double fraction = static_cast<double>(wall - day * kDay) / kMillisecondsPerDay;
    return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
}

WallMilliseconds WallNearest(SerialDateTime serial)
{
    const double day = std::trunc(serial);
    return static_cast<WallMilliseconds>(day) * kDay + std::llround(std::fabs(serial - day) * kMillisecondsPerDay);
}

std::vector<ClockChange> ClockChangesBetween(RealTime from, RealTime to)
{
    // Zones change their clocks months apart: one look per hour finds a
    // change, halving then finds its millisecond.
    std::vector<ClockChange> changes;
    milliseconds offset = UtcOffsetAt(from);
    for (RealTime at = from; at < to;) {
        const RealTime ahead = std::min<RealTime>(at + hours{1}, to);
        if (UtcOffsetAt(ahead) == offset) {
            at = ahead;
            continue;
        }
        RealTime before = at;
        RealTime changed = ahead;
        while (changed - before > milliseconds{1}) {
            const RealTime middle = before + (changed - before) / 2;
            (UtcOffsetAt(middle) == offset ? before : changed) = middle;
        }
        const milliseconds newOffset = UtcOffsetAt(changed);
        changes.push_back({changed, SerialOfWall(WallAt(changed, offset)), SerialOfWall(WallAt(changed, newOffset))});
        offset = newOffset;
        at = changed;
    }
    return changes;
}

RealTime RealTimeOf(SerialDateTime wallReading)
{
    const WallMilliseconds wall = WallNearest(wallReading);
    const RealTime guess{milliseconds{wall - kUnixEpochOnWall}};
    // The offsets in force a day around the reading include both of an hour
    // lived twice; the earlier real moment that shows it is the first time.
    std::set<RealTime> showing;
    for (const RealTime probe : {guess - days{1}, guess, guess + days{1}}) {
        const RealTime candidate = guess - UtcOffsetAt(probe);
        if (WallAt(candidate) == wall)
            showing.insert(candidate);
    }
    if (!showing.empty())
        return *showing.begin();
    // Skipped by the clock: the moment it jumped over the reading.
    for (const ClockChange& change : ClockChangesBetween(guess - days{1}, guess + days{1})) {
        if (change.before <= wallReading && wallReading < change.after)
            return change.at;
    }
    return guess - UtcOffsetAt(guess);
}

RealTime RealTimeNow()
{
    return RealTimeOf(CurrentClock().Now());
}

} // namespace korvane

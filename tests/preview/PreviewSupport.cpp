/*
 * Helpers for the preview tests. Utc turns text into a real moment, and ScanEvent finds an event's
 * switches by sampling at a fixed step, giving a reference to check the faster walk against.
 */
#include "PreviewSupport.h"

#include <cmath>
#include <cstdio>

namespace korvane::test {

using namespace std::chrono;

RealTime Utc(const std::string& text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    // Fields missing from the text stay zero, so a bare date means midnight. Seconds are read with
    // a fraction and rounded to milliseconds.
    std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%lf", &y, &mo, &d, &h, &mi, &s);
    return sys_days{year{y} / mo / d} + hours{h} + minutes{mi} + milliseconds{std::llround(s * 1000)};
}

EventTrack ScanEvent(const TSchEvent& event, RealTime from, RealTime to, milliseconds step)
{
    const auto activeAt = [&event](RealTime moment) { return event.IsActive(LocalSerialAt(moment)); };
    EventTrack track;
    bool state = activeAt(from);
    track.activeAtFrom = state;
    for (RealTime before = from; before < to; before += step) {
        const RealTime after = std::min(before + step, to);
        if (activeAt(after) == state)
            continue;
        RealTime unchanged = before;
        RealTime changed = after;
        // Bisection keeps `unchanged` in the old state and `changed` in the new until they lie 1
        // ms apart.
        while (changed - unchanged > milliseconds{1}) {
            const RealTime middle = unchanged + (changed - unchanged) / 2;
            (activeAt(middle) == state ? unchanged : changed) = middle;
        }
        state = !state;
        track.switches.push_back({changed, LocalSerialAt(changed), state});
    }
    return track;
}

} // namespace korvane::test

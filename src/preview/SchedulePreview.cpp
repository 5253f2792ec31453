#include "preview/SchedulePreview.h"

#include "preview/EventChanges.h"

#include <algorithm>
#include <array>
#include <optional>

namespace korvane {
namespace {

using namespace std::chrono;

// The tick that sees a change: ticks come a millisecond or a few after each
// full second, and the arithmetic of a schedule in days may put a change
// due at a full second a millisecond after it.
RealTime SeenByTick(RealTime change)
{
    return ceil<seconds>(change - milliseconds{1});
}

} // namespace

SchedulePreview PreviewSchedule(const std::vector<const TSchEvent*>& events, RealTime from, RealTime to)
{
    SchedulePreview preview{from, to, ClockChangesBetween(from, to), {}, {}, {}};
    std::array<std::optional<LineOn>, kMaxLines + 1> onAtFrom; // by line number
    for (std::size_t index = 0; index < events.size(); ++index) {
        const TSchEvent& event = *events[index];
        const tIniLine* driven = event.DrivenLine();
        if (!driven || event.Defect() || driven->Index < 0 || driven->Index >= kMaxLines)
            continue;
        const int line = driven->Index + 1;
        const LineMode mode = driven->Mode;
        const EventTrack track = TrackEvent(event, from, to, preview.clockChanges);

        // A walk at `from` writes the lines of the active events in list
        // order, so the last of them decides.
        if (track.activeAtFrom)
            onAtFrom[static_cast<std::size_t>(line)] = LineOn{index, line, mode};
        EventSwitch runStart{from, LocalSerialAt(from), track.activeAtFrom}; // `on` while a run is open
        const auto endRun = [&](RealTime at, SerialDateTime wall, bool endsAfter) {
            const bool begunBefore = track.activeAtFrom && runStart.at == from;
            preview.runs.push_back({index, line, mode, runStart.at, at, runStart.wall, wall, begunBefore, endsAfter});
            runStart.on = false;
        };
        for (const EventSwitch& change : track.switches) {
            preview.writes.push_back({change.at, change.wall, index, line, change.on ? mode : LineMode::Disable});
            if (change.on)
                runStart = change;
            else if (runStart.on)
                endRun(change.at, change.wall, false);
        }
        if (runStart.on)
            endRun(to, LocalSerialAt(to), true);
    }
    for (const std::optional<LineOn>& on : onAtFrom) {
        if (on && on->mode != LineMode::Disable)
            preview.initial.push_back(*on);
    }
    // One tick makes its writes in list order.
    std::stable_sort(preview.writes.begin(), preview.writes.end(),
                     [](const LineWrite& a, const LineWrite& b) { return SeenByTick(a.at) < SeenByTick(b.at); });
    std::stable_sort(preview.runs.begin(), preview.runs.end(),
                     [](const EventRun& a, const EventRun& b) { return a.start < b.start; });
    return preview;
}

std::vector<RunOverlap> FindOverlaps(const SchedulePreview& preview)
{
    // Each line's runs in order of their start: a run is compared with the
    // later ones that begin before it ends, or at the tick where it ends.
    std::array<std::vector<const EventRun*>, kMaxLines + 1> byLine;
    for (const EventRun& run : preview.runs)
        byLine[static_cast<std::size_t>(run.line)].push_back(&run);
    std::vector<RunOverlap> overlaps;
    for (const std::vector<const EventRun*>& runs : byLine) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const EventRun& earlier = *runs[i];
            for (std::size_t j = i + 1; j < runs.size() && SeenByTick(runs[j]->start) <= SeenByTick(earlier.stop); ++j) {
                const EventRun& later = *runs[j];
                if (later.event == earlier.event)
                    continue;
                if (SeenByTick(later.start) < SeenByTick(earlier.stop)) {
                    const EventRun& stopsFirst = earlier.stop <= later.stop ? earlier : later;
                    overlaps.push_back({std::min(earlier.event, later.event), std::max(earlier.event, later.event),
                                        earlier.line, later.start, stopsFirst.stop, later.wallStart,
                                        stopsFirst.wallStop, false});
                } else if (earlier.event > later.event && !earlier.endsAfter) {
                    // One tick ends the one and begins the other; the one
                    // that ends comes later in the list, so its "disable"
                    // is written last and the other run finds its line off.
                    overlaps.push_back({later.event, earlier.event, earlier.line, later.start, later.stop,
                                        later.wallStart, later.wallStop, true});
                }
            }
        }
    }
    std::stable_sort(overlaps.begin(), overlaps.end(),
                     [](const RunOverlap& a, const RunOverlap& b) { return a.start < b.start; });
    return overlaps;
}

} // namespace korvane

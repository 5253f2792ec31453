#pragma once

#include "platform/Clock.h"
#include "preview/SchedulePreview.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

class ScheduleList;

// Keeps a preview of the window's list up to date for the views that show
// it. The preview covers `span` from the start of the current hour, plus
// that hour, and is made again when the list changes (its revision) or the
// hour turns, not at every tick.
class PreviewKeeper {
public:
    explicit PreviewKeeper(std::chrono::hours span);

    // A new span takes effect at the next Refresh.
    void SetSpan(std::chrono::hours span);
    std::chrono::hours Span() const { return m_Span; }

    // Makes the preview again when it is out of date at `now`; returns
    // whether it did.
    bool Refresh(const ScheduleList& list, RealTime now);

    const SchedulePreview& Preview() const { return m_Preview; }
    const std::vector<RunOverlap>& Overlaps() const { return m_Overlaps; }

    // The events as they were when the preview was made, by their index in
    // it: their names, and the addresses that identify their rows. An
    // address is only compared, never followed: its row may be gone.
    struct EventMark {
        const void* identity = nullptr;
        std::string name;
    };
    const std::vector<EventMark>& Events() const { return m_Events; }
    // The index of the event at `identity` in the preview, or -1.
    int IndexOf(const void* identity) const;

private:
    std::chrono::hours m_Span;
    bool m_Stale = true;
    std::uint64_t m_Revision = 0;
    RealTime m_HourStart{};
    SchedulePreview m_Preview;
    std::vector<RunOverlap> m_Overlaps;
    std::vector<EventMark> m_Events;
};

} // namespace korvane

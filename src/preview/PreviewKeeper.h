#pragma once

#include "platform/Clock.h"
#include "preview/SchedulePreview.h"

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace korvane {

class ScheduleList;

// Keeps a preview of the window's list up to date for the views that show
// it. The preview covers `span` from the start of the current hour, plus
// that hour. It is made again when the list changes (its revision) or the
// hour turns, on a thread of its own from a copy of the events, so that the
// tick never waits for it: a tick starts it, a later tick takes it.
class PreviewKeeper {
public:
    explicit PreviewKeeper(std::chrono::hours span);
    // Waits for a preview under way.
    ~PreviewKeeper();
    PreviewKeeper(const PreviewKeeper&) = delete;
    PreviewKeeper& operator=(const PreviewKeeper&) = delete;

    // A new span takes effect at the next Refresh.
    void SetSpan(std::chrono::hours span) { m_Span = span; }
    std::chrono::hours Span() const { return m_Span; }

    // At each tick: takes a preview that has been made meanwhile, and starts
    // making one when the one shown is out of date at `now`. Returns whether
    // it took a new one.
    bool Refresh(const ScheduleList& list, RealTime now);
    // Makes the preview at once, when a view must show a change right away
    // (after a command of the user).
    void RefreshNow(const ScheduleList& list, RealTime now);

    // The events as they were when the preview was made, by their index in
    // it: their names, and the addresses that identify their rows. An
    // address is only compared, never followed: its row may be gone.
    struct EventMark {
        const void* identity = nullptr;
        std::string name;
    };
    // One preview with what it was made of. A view that works on it aside
    // keeps it alive while the keeper goes on to the next.
    struct Snapshot {
        SchedulePreview preview;
        std::vector<RunOverlap> overlaps;
        std::vector<EventMark> events;
        // The index of the event at `identity` in the preview, or -1.
        int IndexOf(const void* identity) const;
    };
    std::shared_ptr<const Snapshot> Shown() const { return m_Shown; }

    const SchedulePreview& Preview() const { return m_Shown->preview; }
    const std::vector<RunOverlap>& Overlaps() const { return m_Shown->overlaps; }
    const std::vector<EventMark>& Events() const { return m_Shown->events; }
    int IndexOf(const void* identity) const { return m_Shown->IndexOf(identity); }

private:
    // What a preview was made of: the list's revision, the hour and the span.
    struct Basis {
        std::uint64_t revision = 0;
        RealTime hourStart{};
        std::chrono::hours span{0};
        bool operator==(const Basis&) const = default;
    };
    struct Made {
        Basis basis;
        std::shared_ptr<const Snapshot> snapshot;
    };

    Basis BasisAt(const ScheduleList& list, RealTime now) const;
    // The events copied, for a thread that must not touch the list.
    static Made Make(Basis basis, std::vector<TSchEvent> events, std::vector<EventMark> marks);
    void Start(const ScheduleList& list, const Basis& basis);
    void Take(Made made);

    std::chrono::hours m_Span;
    std::shared_ptr<const Snapshot> m_Shown = std::make_shared<const Snapshot>();
    Basis m_ShownBasis;
    bool m_HasShown = false;
    std::future<Made> m_Making;
    Basis m_MakingBasis;
};

} // namespace korvane

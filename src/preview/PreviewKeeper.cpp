/*
 * Keeps preview snapshots up to date without blocking the tick. Refresh polls the single future
 * m_Making, moves a finished result into m_Shown, and starts a new build only when none runs and
 * the wanted Basis differs from the one being built or shown. Make works on copies of the events
 * on its own thread, so it never touches the ScheduleList; RefreshNow starts a build and blocks
 * for it.
 */
#include "preview/PreviewKeeper.h"

#include "scheduler/ScheduleList.h"

namespace korvane {

using namespace std::chrono;

PreviewKeeper::PreviewKeeper(hours span) : m_Span(span) {}

PreviewKeeper::~PreviewKeeper()
{
    if (m_Making.valid())
        m_Making.wait();
}

PreviewKeeper::Basis PreviewKeeper::BasisAt(const ScheduleList& list, RealTime now) const
{
    // The hour as the wall clock counts it, so that the views' axes begin
    // at a whole hour in zones with a half-hour offset too.
    const WallMilliseconds wall = WallAt(now);
    // Example: in a +5:30 zone at 10:47 wall time, wall % 3600000 is 47 minutes, so hourStart is
    // 10:00 on the wall clock.
    const RealTime hourStart = now - milliseconds{wall % duration_cast<milliseconds>(hours{1}).count()};
    return {list.Revision(), hourStart, m_Span};
}

PreviewKeeper::Made PreviewKeeper::Make(Basis basis, std::vector<TSchEvent> events, std::vector<EventMark> marks)
{
    // The pointers refer into `events`, which lives for the whole call.
    std::vector<const TSchEvent*> list;
    list.reserve(events.size());
    for (const TSchEvent& event : events)
        list.push_back(&event);
    auto snapshot = std::make_shared<Snapshot>();
    // The window is the current hour plus the span.
    snapshot->preview = PreviewSchedule(list, basis.hourStart, basis.hourStart + basis.span + hours{1});
    snapshot->overlaps = FindOverlaps(snapshot->preview);
    snapshot->events = std::move(marks);
    return {basis, std::move(snapshot)};
}

void PreviewKeeper::Start(const ScheduleList& list, const Basis& basis)
{
    std::vector<TSchEvent> events;
    std::vector<EventMark> marks;
    events.reserve(static_cast<std::size_t>(list.Count()));
    for (int position = 0; position < list.Count(); ++position) {
        const ScheduleRow& row = list.At(position);
        events.push_back(*row.event);
        marks.push_back({row.event.get(), row.caption});
    }
    m_MakingBasis = basis;
    m_Making = std::async(std::launch::async, &PreviewKeeper::Make, basis, std::move(events), std::move(marks));
}

bool PreviewKeeper::Refresh(const ScheduleList& list, RealTime now)
{
    bool took = false;
    // wait_for(0) polls without blocking; get() empties the future, so valid() turns false until
    // the next Start.
    if (m_Making.valid() && m_Making.wait_for(seconds{0}) == std::future_status::ready) {
        Take(m_Making.get());
        took = true;
    }
    const Basis wanted = BasisAt(list, now);
    // Before the first snapshot is taken, nothing counts as up to date, so the first Refresh
    // starts a build.
    const bool upToDate = m_Making.valid() ? m_MakingBasis == wanted : m_HasShown && m_ShownBasis == wanted;
    // One at a time: a change while one is made is taken up when it is done.
    if (!upToDate && !m_Making.valid())
        Start(list, wanted);
    return took;
}

void PreviewKeeper::RefreshNow(const ScheduleList& list, RealTime now)
{
    Start(list, BasisAt(list, now));
    // get() blocks until the build is done.
    Take(m_Making.get());
}

void PreviewKeeper::Take(Made made)
{
    // Views that hold the previous snapshot keep it alive through their shared_ptr.
    m_Shown = std::move(made.snapshot);
    m_ShownBasis = made.basis;
    m_HasShown = true;
}

int PreviewKeeper::Snapshot::IndexOf(const void* identity) const
{
    // A row added after the snapshot was made has no mark, so its address gives -1.
    for (std::size_t index = 0; index < events.size(); ++index) {
        if (events[index].identity == identity)
            return static_cast<int>(index);
    }
    return -1;
}

} // namespace korvane

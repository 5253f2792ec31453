#include "preview/PreviewKeeper.h"

#include "scheduler/ScheduleList.h"

namespace korvane {

using namespace std::chrono;

PreviewKeeper::PreviewKeeper(hours span) : m_Span(span) {}

void PreviewKeeper::SetSpan(hours span)
{
    m_Stale = m_Stale || span != m_Span;
    m_Span = span;
}

bool PreviewKeeper::Refresh(const ScheduleList& list, RealTime now)
{
    // The hour as the wall clock counts it, so that the views' axes begin
    // at a whole hour in zones with a half-hour offset too.
    const WallMilliseconds wall = WallAt(now);
    const RealTime hourStart = now - milliseconds{wall % duration_cast<milliseconds>(hours{1}).count()};
    if (!m_Stale && list.Revision() == m_Revision && hourStart == m_HourStart)
        return false;
    std::vector<const TSchEvent*> events;
    m_Events.clear();
    for (int position = 0; position < list.Count(); ++position) {
        const ScheduleRow& row = list.At(position);
        events.push_back(row.event.get());
        m_Events.push_back({row.event.get(), row.caption});
    }
    m_Preview = PreviewSchedule(events, hourStart, hourStart + m_Span + hours{1});
    m_Overlaps = FindOverlaps(m_Preview);
    m_Revision = list.Revision();
    m_HourStart = hourStart;
    m_Stale = false;
    return true;
}

int PreviewKeeper::IndexOf(const void* identity) const
{
    for (std::size_t index = 0; index < m_Events.size(); ++index) {
        if (m_Events[index].identity == identity)
            return static_cast<int>(index);
    }
    return -1;
}

} // namespace korvane

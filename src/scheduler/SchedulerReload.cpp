// Taking the schedule file again while the schedule runs: what did not
// change keeps running untouched.
#include "scheduler/Scheduler.h"

#include "schedule/ScheduleFile.h"

#include <algorithm>
#include <set>

namespace korvane {
namespace {

// The record as the user made it: without the run-time state that the
// scheduler keeps in it (the lines held on, the last switch), so that a
// file saved by another copy that evaluated the same events compares equal.
TSchEvent::Image UserImage(const TSchEvent& event)
{
    TSchEvent copy = event;
    copy.LastEvent = 0;
    for (tIniLine& line : copy.Lines)
        line.Recording = false;
    return copy.ToImage();
}

// The line `event` holds on, if any.
const tIniLine* HeldLine(const TSchEvent& event)
{
    const tIniLine* line = event.DrivenLine();
    return line && line->Recording ? line : nullptr;
}

} // namespace

Result<std::vector<LineSwitch>> TScheduler::ReloadSchEvents(const std::string& path, SerialDateTime now)
{
    auto read = ReadScheduleFile(path, m_hSchFileAccess);
    if (!read.Ok())
        return *read.Fault();
    SchEvents fresh = read.Value() ? std::move(*read.Value()) : SchEvents{};

    // The old rows, each taken at most once: first by an unchanged record,
    // then by a changed record of the same name.
    struct Old {
        std::unique_ptr<TSchEvent> event;
        TSchEvent::Image image; // UserImage, made once
        std::string caption;
        bool defectReported;
    };
    std::vector<Old> old;
    for (int position = 0; position < m_Rows.Count(); ++position) {
        ScheduleRow& row = m_Rows.At(position);
        old.push_back({std::move(row.event), {}, row.caption, row.defectReported});
        old.back().image = UserImage(*old.back().event);
    }
    const auto take = [&](const auto& matches) -> Old* {
        const auto found = std::ranges::find_if(old, [&](const Old& o) { return o.event && matches(o); });
        return found != old.end() ? &*found : nullptr;
    };

    struct Kept {
        std::unique_ptr<TSchEvent> event;
        bool defectReported = false;
    };
    std::vector<Kept> next(fresh.size());
    std::vector<bool> unchanged(fresh.size(), false);
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        const TSchEvent::Image image = UserImage(*fresh[i]);
        if (Old* same = take([&](const Old& o) { return o.image == image; })) {
            next[i] = {std::move(same->event), same->defectReported};
            unchanged[i] = true;
        }
    }
    std::set<int> switchedOff;
    const auto switchOff = [&](Old& gone) {
        if (const tIniLine* line = HeldLine(*gone.event)) {
            tIniLine off = *line;
            off.Recording = false;
            QueueLineWrite(off, gone.caption);
            switchedOff.insert(off.Index);
        }
        gone.event.reset();
    };
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (unchanged[i])
            continue;
        const std::string name = GetFixedText(fresh[i]->Name);
        if (Old* changed = take([&](const Old& o) { return GetFixedText(o.event->Name) == name; }))
            switchOff(*changed);
        next[i].event = std::move(fresh[i]);
    }
    for (Old& gone : old)
        if (gone.event)
            switchOff(gone);
    // A line switched off for one event that another, unchanged one holds on
    // stays on: the later row of the list decides, as in a walk.
    for (const Kept& kept : next)
        if (const tIniLine* line = HeldLine(*kept.event); line && switchedOff.contains(line->Index))
            QueueLineWrite(*line, GetFixedText(kept.event->Name));

    m_Rows.Clear();
    for (Kept& kept : next) {
        ScheduleRow& row = m_Rows.Append(std::move(kept.event));
        m_Rows.NameRow(row, GetFixedText(row.event->Name));
        row.defectReported = kept.defectReported;
        m_Rows.RefreshTexts(row, now);
    }
    return WritePendingLines();
}

} // namespace korvane

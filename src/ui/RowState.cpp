/*
 * Derives what a list row shows, and how many logger lines are recording, from each event's driven
 * line. StateOf checks the defect first, then RecordingMode, and only then whether GetEventTime
 * finds a coming occurrence. RecordingLineCount marks line indexes in a bitset so that shared
 * lines count once.
 */
#include "ui/RowState.h"

#include <bitset>

namespace korvane {

std::optional<LineMode> RecordingMode(const TSchEvent& event)
{
    const tIniLine* line = event.DrivenLine();
    // Only Vox and Continuous count as recording; a missing line, a line not recording or any
    // other mode gives none.
    if (!line || !line->Recording || (line->Mode != LineMode::Vox && line->Mode != LineMode::Continuous))
        return std::nullopt;
    return line->Mode;
}

RowState StateOf(const TSchEvent& event, SerialDateTime now)
{
    // The defect goes first, so a damaged record is never shown as recording.
    if (event.Defect())
        return RowState::Damaged;
    if (const std::optional<LineMode> mode = RecordingMode(event))
        return *mode == LineMode::Vox ? RowState::RecordingVox : RowState::RecordingContinuous;
    return event.GetEventTime(now, true) == 0 ? RowState::Never : RowState::Idle;
}

int RecordingLineCount(const ScheduleList& list)
{
    std::bitset<kMaxLines> lines;
    for (int i = 0; i < list.Count(); ++i) {
        const TSchEvent& event = *list.At(i).event;
        // Two events on line index 2 set the same bit and count 1; indexes outside 0 to
        // kMaxLines-1 are not counted.
        const int line = RecordingMode(event) ? event.DrivenLine()->Index : -1;
        if (line >= 0 && line < kMaxLines)
            lines.set(static_cast<std::size_t>(line));
    }
    return static_cast<int>(lines.count());
}

} // namespace korvane

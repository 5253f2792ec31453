#pragma once

#include "scheduler/ScheduleList.h"

#include <optional>

namespace korvane {

// What a row of the event list tells at a glance, in every view style.
enum class RowState { Idle, RecordingVox, RecordingContinuous, Never, Damaged };
inline constexpr int kRowStateCount = 5;

// The mode the logger records `event`'s line in; none while the event does
// not hold its line on, or holds it on as "disable".
std::optional<LineMode> RecordingMode(const TSchEvent& event);

// `event`'s state at `now`: damaged for a record with a defect, which never
// switches its line on; recording while the logger records its line; never
// when it has no occurrence to come (its next event reads "Never"); else
// idle.
RowState StateOf(const TSchEvent& event, SerialDateTime now);

// How many lines of the logger the events of `list` have recording. Two
// events that hold one line on count once.
int RecordingLineCount(const ScheduleList& list);

} // namespace korvane

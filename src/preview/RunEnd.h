#pragma once

#include "platform/DateTime.h"
#include "schedule/SchEvent.h"

#include <optional>

namespace korvane {

// When the run of `event` that is in force at `moment` ends: the first moment
// after it at which the scheduler would switch the line off. Nothing when the
// event is not active then, or when its run has no end (no end time and no
// end date, or runs that join the next ones for longer than is looked at).
std::optional<SerialDateTime> CurrentRunEnd(const TSchEvent& event, SerialDateTime moment);

} // namespace korvane

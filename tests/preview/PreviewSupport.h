#pragma once

#include "ScopedTimeZone.h"

#include "platform/Clock.h"
#include "preview/EventChanges.h"
#include "schedule/SchEvent.h"

#include <string>
#include <vector>

namespace korvane::test {

// A real moment given in UTC: "2026-03-29 01:00:00.000".
RealTime Utc(const std::string& text);

// The event's changes of state found the plain way: its IsActive at every
// `step` of real time, each change then narrowed to the millisecond. Only
// changes at least `step` apart are told apart.
EventTrack ScanEvent(const TSchEvent& event, RealTime from, RealTime to, std::chrono::milliseconds step);

} // namespace korvane::test

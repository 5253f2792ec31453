#pragma once

#include "platform/Clock.h"
#include "preview/EventChanges.h"
#include "schedule/SchEvent.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace korvane::test {

// Runs with the local clock of `zone` (a TZ value) while it lives.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_Old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        setenv("TZ", m_Old.c_str(), 1);
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::string m_Old = "UTC";
};

// A real moment given in UTC: "2026-03-29 01:00:00.000".
RealTime Utc(const std::string& text);

// The event's changes of state found the plain way: its IsActive at every
// `step` of real time, each change then narrowed to the millisecond. Only
// changes at least `step` apart are told apart.
EventTrack ScanEvent(const TSchEvent& event, RealTime from, RealTime to, std::chrono::milliseconds step);

} // namespace korvane::test

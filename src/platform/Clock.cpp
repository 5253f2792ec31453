/*
 * Turns real time into local serial date-times and chooses the clock in force. SystemClock::Now
 * reads CLOCK_REALTIME cut to whole milliseconds and passes it to LocalSerialAt, which splits it
 * by the local time zone and builds the serial with SerialFromCivil. ScopedClock swaps one shared
 * installed clock and restores the previous one when destroyed, so nested scopes must end in
 * reverse order.
 */
#include "platform/Clock.h"

#include <ctime>

namespace korvane {
namespace {

const Clock* g_InstalledClock = nullptr;

} // namespace

SerialDateTime LocalSerialAt(RealTime moment)
{
    const auto seconds = std::chrono::floor<std::chrono::seconds>(moment);
    const time_t wholeSeconds = static_cast<time_t>(seconds.time_since_epoch().count());
    tm local{};
    localtime_r(&wholeSeconds, &local);
    CivilDateTime civil;
    civil.date = std::chrono::year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday;
    civil.hour = local.tm_hour;
    civil.minute = local.tm_min;
    civil.second = local.tm_sec < 60 ? local.tm_sec : 59; // a leap second stays in its minute
    // Flooring, not truncating, keeps this between 0 and 999 even for moments before 1970.
    civil.millisecond = static_cast<int>((moment - seconds).count());
    return SerialFromCivil(civil);
}

SerialDateTime SystemClock::Now() const
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return LocalSerialAt(RealTime{std::chrono::milliseconds{now.tv_sec * 1000LL + now.tv_nsec / 1000000}});
}

const Clock& CurrentClock()
{
    static const SystemClock systemClock;
    return g_InstalledClock ? *g_InstalledClock : systemClock;
}

ScopedClock::ScopedClock(const Clock& clock) : m_Previous(g_InstalledClock)
{
    g_InstalledClock = &clock;
}

ScopedClock::~ScopedClock()
{
    g_InstalledClock = m_Previous;
}

} // namespace korvane

#include "platform/Clock.h"

#include <ctime>

namespace korvane {
namespace {

const Clock* g_InstalledClock = nullptr;

} // namespace

SerialDateTime SystemClock::Now() const
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    CivilDateTime civil;
    civil.date = std::chrono::year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday;
    civil.hour = local.tm_hour;
    civil.minute = local.tm_min;
    civil.second = local.tm_sec < 60 ? local.tm_sec : 59; // a leap second stays in its minute
    civil.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    return SerialFromCivil(civil);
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

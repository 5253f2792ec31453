#pragma once

#include "platform/DateTime.h"

#include <chrono>

namespace korvane {

// Real time, counted in milliseconds as the system clock counts it.
using RealTime = std::chrono::sys_time<std::chrono::milliseconds>;

// What the local wall clock reads at `moment`, to the millisecond, by the
// time zone in force (TZ): the reading the system clock gives then.
SerialDateTime LocalSerialAt(RealTime moment);

// The local wall clock as a serial date-time with millisecond resolution.
// Everything that reads the time goes through CurrentClock(), so a test can
// run the program at any chosen moment.
class Clock {
public:
    virtual ~Clock() = default;
    virtual SerialDateTime Now() const = 0;
};

// The computer's local date and time.
class SystemClock final : public Clock {
public:
    SerialDateTime Now() const override;
};

// A clock that stands still until it is set or advanced.
class ManualClock final : public Clock {
public:
    explicit ManualClock(SerialDateTime now = 0) : m_Now(now) {}
    SerialDateTime Now() const override { return m_Now; }
    void Set(SerialDateTime now) { m_Now = now; }
    void AdvanceSeconds(double seconds) { m_Now += seconds * (1.0 / 60) * (1.0 / 60) * (1.0 / 24); }

private:
    SerialDateTime m_Now;
};

// The clock in force: the system clock unless a ScopedClock replaced it.
const Clock& CurrentClock();

// Installs `clock` as the clock in force for its lifetime.
class ScopedClock {
public:
    explicit ScopedClock(const Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    const Clock* m_Previous;
};

} // namespace korvane

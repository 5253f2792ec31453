#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace korvane {

namespace detail {
struct NamedMutexEntry;
}

// A named inter-process mutex shared by every copy of the program that the
// same user runs. It is recursive for the owning thread across handles: two
// NamedMutex objects of one name in one process do not block each other, so
// an access nested inside another (through a nested event loop) passes at
// once. The kernel frees it when the owning process dies, so a stale lock
// never blocks the next copy.
//
// Behind it is a lock file in a private per-user folder
// ($XDG_RUNTIME_DIR/korvane, else /tmp/korvane-<uid>, mode 0700), held with
// flock() from a wait that takes ownership to the release that ends it. A
// folder or lock file that another user could have planted or reached is
// refused: that wait fails.
class NamedMutex {
public:
    enum class WaitResult { Acquired, TimedOut, Failed };

    // Creates or opens the mutex `name`, not owned. Touches no file: the
    // lock file is opened by the wait.
    explicit NamedMutex(const std::string& name);
    // Releases what this handle still holds, then closes it.
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Waits for ownership for at most `timeout` (DefaultWaitTimeout() when
    // omitted). Passes at once when the calling thread already owns it.
    WaitResult Wait();
    WaitResult Wait(std::chrono::milliseconds timeout);

    // Gives up one ownership taken through this handle. Returns false when
    // this handle holds none.
    bool Release();

private:
    std::string m_Name;
    std::shared_ptr<detail::NamedMutexEntry> m_Entry;
    int m_Held = 0;                 // ownerships taken through this handle
};

// The wait of every file access: 20000 ms unless a ScopedMutexTimeout
// shortened it.
std::chrono::milliseconds DefaultWaitTimeout();

// Replaces the default wait for its lifetime (tests).
class ScopedMutexTimeout {
public:
    explicit ScopedMutexTimeout(std::chrono::milliseconds timeout);
    ~ScopedMutexTimeout();
    ScopedMutexTimeout(const ScopedMutexTimeout&) = delete;
    ScopedMutexTimeout& operator=(const ScopedMutexTimeout&) = delete;

private:
    std::chrono::milliseconds m_Previous;
};

// Waits for a mutex and releases it at the end of the scope if the wait
// obtained it, so every path of an access gives it back.
class NamedMutexLock {
public:
    explicit NamedMutexLock(NamedMutex& mutex);
    NamedMutexLock(NamedMutex& mutex, std::chrono::milliseconds timeout);
    ~NamedMutexLock();
    NamedMutexLock(const NamedMutexLock&) = delete;
    NamedMutexLock& operator=(const NamedMutexLock&) = delete;

    NamedMutex::WaitResult Result() const { return m_Result; }
    bool Owns() const { return m_Result == NamedMutex::WaitResult::Acquired; }

private:
    NamedMutex& m_Mutex;
    NamedMutex::WaitResult m_Result;
};

} // namespace korvane

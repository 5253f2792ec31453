#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace korvane {

namespace detail {
struct NamedMutexEntry;
}

// A named inter-process mutex shared by every copy of the program on the
// machine, whatever its user, session or environment variables. It is
// recursive for the owning thread across handles: two NamedMutex objects of
// one name in one process do not block each other, so an access nested
// inside another (through a nested event loop) passes at once.
//
// Owning it means having bound the abstract UNIX socket address
// "\0korvane/<name>" (bytes other than visible ASCII, and '%', written as
// %XX). The owner listens on it, so that a connection tells, without taking
// the mutex, that it is owned and by which process (the kernel's peer
// credentials); nobody accepts such a connection. The kernel lets one socket per network namespace hold an address and
// frees it when that socket is closed: by Release(), or by the death of the
// owning process, so a stale lock never blocks the next copy. A wait retries
// the bind every few milliseconds until it succeeds or the time is up.
//
// Threat model. No file is involved: there is nothing to follow, plant,
// delete or replace. Abstract addresses carry no permissions, so any local
// user can bind the name first and keep it; that delays the other copies
// until their wait times out (20 s by default), and they report the failure.
// Nobody can take the address from its owner or free it without closing the
// owner's socket, so two processes never own the mutex at once. A process of
// the owner's own user or root could do that, but they could also write the
// guarded files directly.
//
// Limits: copies in different network namespaces (containers, a service with
// PrivateNetwork=) do not see each other's names. The socket is closed on
// exec, but a process forked while owning shares the ownership until both
// have closed it.
class NamedMutex {
public:
    enum class WaitResult { Acquired, TimedOut, Failed };

    // Longest name whose escaped form fits into a socket address.
    static constexpr std::size_t MaxEscapedNameLength = 99;

    // Creates or opens the mutex `name`, not owned. Makes no socket: that is
    // the wait's work.
    explicit NamedMutex(const std::string& name);
    // Releases what this handle still holds, then closes it.
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Waits for ownership for at most `timeout` (DefaultWaitTimeout() when
    // omitted). Passes at once when the calling thread already owns it.
    // Failed: the system gave no socket.
    WaitResult Wait();
    WaitResult Wait(std::chrono::milliseconds timeout);

    // Gives up one ownership taken through this handle. Returns false when
    // this handle holds none.
    bool Release();

    // Whether some process owns the mutex `name`, found without taking it:
    // the pid of its owner (0 when the system did not say), or nothing when
    // nobody owns it. A wait would take a free mutex for a moment and could
    // keep its rightful owner from it.
    static std::optional<long> Owner(const std::string& name);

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

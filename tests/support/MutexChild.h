#pragma once

#include "TempDir.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>

namespace korvane::test {

// Another process with a handle of the named mutex `name` (it inherits the
// environment, XDG_RUNTIME_DIR included). Killed and reaped on destruction.
class MutexChild {
public:
    explicit MutexChild(const std::string& name);
    ~MutexChild();
    MutexChild(const MutexChild&) = delete;
    MutexChild& operator=(const MutexChild&) = delete;

    // The child's wait: "Acquired", "TimedOut" or "Failed".
    std::string Wait(std::chrono::milliseconds timeout);
    // The child releases after `delay`; returns once it got the command.
    void Release(std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // SIGKILL, and wait until the process is gone.
    void Kill();

private:
    std::string Ask(const std::string& command);

    pid_t m_Pid = -1;
    int m_ToChild = -1;
    int m_FromChild = -1;
};

// Points XDG_RUNTIME_DIR at a fresh private folder for its lifetime, so the
// named mutexes of a test (and of its children) meet no other process.
class PrivateRuntimeDir {
public:
    PrivateRuntimeDir();
    ~PrivateRuntimeDir();
    PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
    PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;

    const std::filesystem::path& Path() const { return m_Dir.Path(); }

private:
    TempDir m_Dir;
    std::optional<std::string> m_Previous;
};

} // namespace korvane::test

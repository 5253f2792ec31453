#pragma once

#include "Child.h"
#include "TempDir.h"
#include "platform/NamedMutex.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <sys/types.h>
#include <unistd.h>

namespace korvane::test {

// Another process with a handle of the named mutex `name`: the mutex holder
// program, or a fork of this process when `setup` asks for "nobody" (the
// program may lie where that user cannot reach it). A fork starts with a copy of this
// process's mutex handles: start it while this process owns no mutex of the
// child's name. Killed and reaped on destruction.
class MutexChild {
public:
    explicit MutexChild(const std::string& name, ChildSetup setup = {});
    ~MutexChild();
    MutexChild(const MutexChild&) = delete;
    MutexChild& operator=(const MutexChild&) = delete;

    // The child's wait: "Acquired", "TimedOut" or "Failed".
    std::string Wait(std::chrono::milliseconds timeout);
    // The child releases after `delay`; returns once it got the command, so
    // the mutex may still be held for a moment after a delay of 0.
    void Release(std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // SIGKILL, and wait until the process is gone.
    void Kill() { m_Child->Kill(); }

private:
    std::string Ask(const std::string& command);

    int m_Channel = -1; // a socket pair, so a dead child is an error, not SIGPIPE
    std::optional<Child> m_Child;
};

// The named mutexes are shared by the whole machine, so tests that use the
// program's own names would meet other tests running at the same time. For
// its lifetime this points XDG_RUNTIME_DIR at a fresh private folder and,
// where the system allows it (root), moves the calling thread into a fresh
// network namespace: that thread and the processes it starts then see only
// each other's mutex names. Elsewhere the names stay machine-wide.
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
    int m_OuterNetwork = -1; // the namespace to return to
};

// The child's side of MutexChild, also the main loop of the mutex holder
// program: serves commands, one a line on `in`, until it ends.
//   wait <ms>       waits for the mutex; answers "Acquired", "TimedOut" or "Failed"
//   release <ms>    answers "released", then releases after a pause of <ms>
inline int ServeMutexCommands(const std::string& name, int in, int out)
{
    NamedMutex mutex(name);
    const auto answer = [out](const std::string& text) {
        const std::string line = text + "\n";
        return write(out, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    };
    std::string line;
    char c;
    while (read(in, &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        const auto space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::chrono::milliseconds ms(space == std::string::npos ? 0 : std::stoll(line.substr(space + 1)));
        line.clear();
        bool answered = true;
        if (command == "wait") {
            switch (mutex.Wait(ms)) {
            case NamedMutex::WaitResult::Acquired: answered = answer("Acquired"); break;
            case NamedMutex::WaitResult::TimedOut: answered = answer("TimedOut"); break;
            case NamedMutex::WaitResult::Failed: answered = answer("Failed"); break;
            }
        } else if (command == "release") {
            answered = answer("released");
            std::this_thread::sleep_for(ms);
            mutex.Release();
        } else {
            return 2;
        }
        if (!answered)
            return 1;
    }
    return 0;
}

} // namespace korvane::test

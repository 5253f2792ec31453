#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

namespace korvane::test {

// How a child differs from this process.
struct ChildSetup {
    // Runs it as "nobody" when this process runs as root, since root passes
    // every permission check; otherwise as this user.
    bool asNobody = false;
    // Its writes beyond this many bytes fail with EFBIG, as on a full disk;
    // 0: no limit.
    rlim_t fileSizeLimit = 0;
    // Variables to set (a value) or remove (no value) in its environment.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment{};
    // Its current folder; empty: this process's.
    std::filesystem::path workingDirectory{};
    // A socket that becomes its stdin and stdout, to talk to it; -1: stdin
    // is /dev/null and stdout is captured.
    int channel = -1;
};

// The exit status of a child that could not be set up as asked, or whose
// function threw; the reason is on its stderr. A program that cannot be
// started exits with 127.
inline constexpr int kChildFailed = 125;

struct ChildResult {
    int status = -1; // exit status; -1 when it did not exit by itself
    std::string out;
    std::string err;
};

// Another process: a function run in a fork of this one, or a program
// (argv[0] looked up in PATH as the shell does). Its stdout and stderr are
// captured, and it keeps no other descriptor of this process: an inherited
// socket would go on holding a mutex name of this process. Killed and
// reaped on destruction.
class Child {
public:
    explicit Child(const std::function<int()>& body, const ChildSetup& setup = {});
    explicit Child(const std::vector<std::string>& argv, const ChildSetup& setup = {});
    Child(Child&& other) noexcept;
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    Child& operator=(Child&&) = delete;

    // True once it has ended, waiting at most `wait` for that.
    bool Ended(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    // Waits for its end, killing it once `limit` has passed (said at the end
    // of err), and gives what it left.
    ChildResult Wait(std::chrono::milliseconds limit = std::chrono::minutes(2));
    // SIGKILL unless it has ended, then reaps it. True when the kill hit it
    // alive.
    bool Kill();
    // Sends `signal` unless it has ended.
    void Signal(int signal);
    // Its process id; -1 once it has been reaped.
    pid_t Pid() const { return m_Pid; }

    // What it has written to stdout so far.
    std::string Output() const;
    // Waits at most `limit` for its first byte on stdout; false when none
    // came.
    bool WaitForOutput(std::chrono::milliseconds limit);

private:
    Child(); // makes the captures

    pid_t m_Pid = -1; // until it is reaped
    int m_Status = -1;
    int m_Out = -1;
    int m_Err = -1;
};

// A child run to its end.
ChildResult RunChild(const std::function<int()>& body, const ChildSetup& setup = {});
ChildResult RunProgram(const std::vector<std::string>& argv, const ChildSetup& setup = {});

} // namespace korvane::test

/*
 * Runs a function or a program in a forked child and collects its stdout and stderr in two memory
 * files, which the parent reads back at any time. In the child, RunInChild wires stdin and stdout
 * (to a given channel or to /dev/null and the stdout file), closes every other descriptor, and can
 * drop root to nobody, set the environment, the working folder and a file size limit before
 * running the body. Ended polls for the exit and records the exit code, or -1 for a signal or a
 * kill. Wait, Kill and the destructor all reap the process, so a Child never leaves one behind.
 */
#include "Child.h"

#include "FullDisk.h"
#include "OtherUser.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane::test {

namespace {

using std::chrono::steady_clock;

// In the child: says why it cannot go on, and ends.
[[noreturn]] void Fail(const char* what)
{
    // This runs after fork, so _exit is used and the parent's atexit handlers and buffers are not
    // run twice.
    std::fprintf(stderr, "child setup: %s: %s\n", what, std::strerror(errno));
    _exit(kChildFailed);
}

// In the child: drops root's groups and runtime folder (which "nobody"
// cannot enter) and becomes "nobody".
void BecomeNobody()
{
    unsetenv("XDG_RUNTIME_DIR");
    // The groups and the gid are dropped first, because after setuid the process no longer has the
    // right to change them.
    if (setgroups(0, nullptr) != 0 || setgid(kNobodyId) != 0 || setuid(kNobodyId) != 0)
        Fail("becoming nobody");
}

[[noreturn]] void RunInChild(const std::function<int()>& body, const ChildSetup& setup, int out, int err)
{
    // With a channel, the same descriptor serves as both stdin and stdout; otherwise stdin reads
    // from /dev/null.
    const int in = setup.channel >= 0 ? setup.channel : open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(setup.channel >= 0 ? setup.channel : out, STDOUT_FILENO) < 0
        || dup2(err, STDERR_FILENO) < 0)
        _exit(kChildFailed);
    // Closes every inherited descriptor above stderr, so the body holds no file, lock or pipe of
    // the test process.
    if (close_range(3, ~0U, 0) != 0)
        Fail("close_range");
    if (setup.asNobody && RunsAsRoot())
        BecomeNobody();
    for (const auto& [variable, value] : setup.environment) {
        if (value)
            setenv(variable.c_str(), value->c_str(), 1);
        else
            unsetenv(variable.c_str());
    }
    if (!setup.workingDirectory.empty() && chdir(setup.workingDirectory.c_str()) != 0)
        Fail(setup.workingDirectory.c_str());
    // The size limit is in force only while the body runs.
    std::optional<ScopedFullDisk> fullDisk;
    if (setup.fileSizeLimit != 0)
        fullDisk.emplace(setup.fileSizeLimit);
    try {
        const int status = body();
        std::fflush(nullptr); // _exit flushes nothing
        _exit(status);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "child threw: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "child threw\n");
    }
    // Reached only when the body threw.
    _exit(kChildFailed);
}

int Exec(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // execvp returns only on failure. Its 127 becomes the child's exit status through RunInChild.
    execvp(args[0], args.data());
    std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
    return 127;
}

std::string ReadAll(int fd)
{
    std::string bytes;
    char buffer[4096];
    ssize_t got;
    // pread from the length read so far leaves the file offset alone. Each call therefore returns
    // the whole output from the start, however often it is called.
    while ((got = pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()))) > 0)
        bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
}

bool Empty(int fd)
{
    struct stat st {};
    // A descriptor that cannot be examined counts as empty.
    return fstat(fd, &st) != 0 || st.st_size == 0;
}

} // namespace

// CLOEXEC keeps these files from an exec'd program. The copies made by dup2 onto stdout and stderr
// do not carry the flag, so the program still writes into them.
Child::Child() : m_Out(memfd_create("child-stdout", MFD_CLOEXEC)), m_Err(memfd_create("child-stderr", MFD_CLOEXEC))
{
}

// Delegates, so that a throw below still runs the destructor.
Child::Child(const std::function<int()>& body, const ChildSetup& setup) : Child()
{
    if (m_Out < 0 || m_Err < 0)
        throw std::runtime_error("memfd_create failed");
    std::fflush(nullptr); // or what this process buffered would be written twice
    const pid_t pid = fork();
    // RunInChild never returns, so only the parent goes on past this line.
    if (pid == 0)
        RunInChild(body, setup, m_Out, m_Err);
    if (pid < 0)
        throw std::runtime_error("fork failed");
    m_Pid = pid;
}

Child::Child(const std::vector<std::string>& argv, const ChildSetup& setup)
    : Child([&argv] { return Exec(argv); }, setup)
{
}

// The moved-from Child keeps pid and descriptors of -1, so its destructor kills and closes
// nothing.
Child::Child(Child&& other) noexcept
    : m_Pid(std::exchange(other.m_Pid, -1)), m_Status(other.m_Status), m_Out(std::exchange(other.m_Out, -1)),
      m_Err(std::exchange(other.m_Err, -1))
{
}

Child::~Child()
{
    Kill();
    if (m_Out >= 0)
        close(m_Out);
    if (m_Err >= 0)
        close(m_Err);
}

bool Child::Ended(std::chrono::milliseconds wait)
{
    const auto deadline = steady_clock::now() + wait;
    // Polls once a millisecond. A waitpid error other than EINTR also ends the wait, with status
    // -1.
    while (m_Pid > 0) {
        int status = 0;
        const pid_t done = waitpid(m_Pid, &status, WNOHANG);
        if (done < 0 && errno == EINTR)
            continue;
        if (done != 0) {
            // An exit through a signal or a waitpid error is recorded as -1.
            m_Status = done == m_Pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_Pid = -1;
        } else if (steady_clock::now() >= deadline) {
            return false;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

ChildResult Child::Wait(std::chrono::milliseconds limit)
{
    const bool inTime = Ended(limit);
    // A child still running after the limit is killed here, which makes the status -1.
    Kill();
    ChildResult result{m_Status, Output(), ReadAll(m_Err)};
    if (!inTime)
        result.err += "\n[killed: still running after " + std::to_string(limit.count()) + " ms]\n";
    return result;
}

bool Child::Kill()
{
    if (Ended())
        return false;
    // SIGKILL cannot be caught, so the blocking waitpid that follows returns once the child is
    // gone.
    kill(m_Pid, SIGKILL);
    while (waitpid(m_Pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_Pid = -1;
    m_Status = -1;
    return true;
}

void Child::Signal(int signal)
{
    if (!Ended())
        kill(m_Pid, signal);
}

std::string Child::Output() const
{
    return ReadAll(m_Out);
}

bool Child::WaitForOutput(std::chrono::milliseconds limit)
{
    const auto deadline = steady_clock::now() + limit;
    // Returns as soon as any byte is written. If the child ends first, or time runs out, whatever
    // is there decides the result.
    while (Empty(m_Out)) {
        if (Ended() || steady_clock::now() >= deadline)
            return !Empty(m_Out);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

ChildResult RunChild(const std::function<int()>& body, const ChildSetup& setup)
{
    // The temporary Child is waited on with Wait's default limit, and its destructor then closes
    // both memory files.
    return Child(body, setup).Wait();
}

ChildResult RunProgram(const std::vector<std::string>& argv, const ChildSetup& setup)
{
    return Child(argv, setup).Wait();
}

} // namespace korvane::test

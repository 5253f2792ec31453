/*
 * Drives the parent's end of the mutex protocol and keeps mutex names private. MutexChild gives
 * one end of a socket pair to a child as its stdin and stdout; Ask writes one command line and
 * reads one answer line, and Wait and Release wrap it. PrivateRuntimeDir swaps XDG_RUNTIME_DIR and
 * the network namespace when built and restores both when destroyed.
 */
#include "MutexChild.h"

#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::test {

MutexChild::MutexChild(const std::string& name, ChildSetup setup)
{
    int channel[2];
    // SOCK_CLOEXEC keeps both ends out of programs started later; the child end reaches the child
    // only through setup.channel.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        throw std::runtime_error("socketpair failed");
    m_Channel = channel[0];
    setup.channel = channel[1];
    // The fork serves on descriptors 0 and 1, which the channel becomes; otherwise the holder
    // program is started with the name.
    if (setup.asNobody)
        m_Child.emplace([name] { return ServeMutexCommands(name, 0, 1); }, setup);
    else
        m_Child.emplace(std::vector<std::string>{KORVANE_MUTEX_HOLDER, name}, setup);
    // Once the parent's copy of the child end is closed, the child's exit makes read return 0, so
    // Ask throws instead of blocking.
    close(channel[1]);
}

MutexChild::~MutexChild()
{
    // The child is killed and reaped before its socket is closed.
    m_Child.reset();
    close(m_Channel);
}

std::string MutexChild::Ask(const std::string& command)
{
    const std::string line = command + "\n";
    // MSG_NOSIGNAL turns a send to a dead child into a short result instead of SIGPIPE.
    if (send(m_Channel, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
        throw std::runtime_error("mutex child gone");
    std::string answer;
    char c;
    // One byte at a time, so nothing past the newline is consumed; end of file or an error before
    // a newline throws.
    for (;;) {
        if (read(m_Channel, &c, 1) != 1)
            throw std::runtime_error("mutex child gone");
        if (c == '\n')
            return answer;
        answer += c;
    }
}

std::string MutexChild::Wait(std::chrono::milliseconds timeout)
{
    return Ask("wait " + std::to_string(timeout.count()));
}

void MutexChild::Release(std::chrono::milliseconds delay)
{
    Ask("release " + std::to_string(delay.count()));
}

PrivateRuntimeDir::PrivateRuntimeDir()
{
    if (const char* previous = std::getenv("XDG_RUNTIME_DIR"))
        m_Previous = previous;
    chmod(m_Dir.Path().c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", m_Dir.Path().c_str(), 1);

    // Without the right to make a namespace, the names stay machine-wide.
    m_OuterNetwork = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    // When unshare fails the saved descriptor is dropped, so the destructor leaves the namespace
    // alone.
    if (m_OuterNetwork >= 0 && unshare(CLONE_NEWNET) != 0) {
        close(m_OuterNetwork);
        m_OuterNetwork = -1;
    }
}

PrivateRuntimeDir::~PrivateRuntimeDir()
{
    if (m_OuterNetwork >= 0) {
        // Namespaces belong to threads, so this returns only the calling thread: destroy the
        // object on the thread that made it.
        setns(m_OuterNetwork, CLONE_NEWNET);
        close(m_OuterNetwork);
    }
    if (m_Previous)
        setenv("XDG_RUNTIME_DIR", m_Previous->c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

} // namespace korvane::test

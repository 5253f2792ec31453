#include "MutexChild.h"

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace korvane::test {

MutexChild::MutexChild(const std::string& name)
{
    int toChild[2];
    int fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    std::string program = KORVANE_MUTEX_HOLDER;
    char* argv[] = {program.data(), const_cast<char*>(name.c_str()), nullptr};
    const int error = posix_spawn(&m_Pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    m_ToChild = toChild[1];
    m_FromChild = fromChild[0];
    if (error != 0)
        throw std::runtime_error("cannot start " + program);
}

MutexChild::~MutexChild()
{
    Kill();
    close(m_ToChild);
    close(m_FromChild);
}

std::string MutexChild::Ask(const std::string& command)
{
    const std::string line = command + "\n";
    if (write(m_ToChild, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        throw std::runtime_error("mutex child gone");
    std::string answer;
    char c;
    while (read(m_FromChild, &c, 1) == 1 && c != '\n')
        answer += c;
    return answer;
}

std::string MutexChild::Wait(std::chrono::milliseconds timeout)
{
    return Ask("wait " + std::to_string(timeout.count()));
}

void MutexChild::Release(std::chrono::milliseconds delay)
{
    Ask("release " + std::to_string(delay.count()));
}

void MutexChild::Kill()
{
    if (m_Pid <= 0)
        return;
    kill(m_Pid, SIGKILL);
    waitpid(m_Pid, nullptr, 0);
    m_Pid = -1;
}

PrivateRuntimeDir::PrivateRuntimeDir()
{
    if (const char* previous = std::getenv("XDG_RUNTIME_DIR"))
        m_Previous = previous;
    chmod(m_Dir.Path().c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", m_Dir.Path().c_str(), 1);
}

PrivateRuntimeDir::~PrivateRuntimeDir()
{
    if (m_Previous)
        setenv("XDG_RUNTIME_DIR", m_Previous->c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

} // namespace korvane::test

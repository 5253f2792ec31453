#include "MutexChild.h"

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace korvane::test {

namespace {

// In the forked child: the channel on stdin and stdout, no other descriptor
// (a socket inherited from this process would hold its name), then the user.
[[noreturn]] void RunAsUser(const std::string& name, int channel, uid_t user, gid_t group,
                            const MutexChildSetup& setup)
{
    if (dup2(channel, 0) < 0 || dup2(channel, 1) < 0 || close_range(3, ~0U, 0) != 0)
        _exit(98);
    for (const auto& [variable, value] : setup.environment) {
        if (value)
            setenv(variable.c_str(), value->c_str(), 1);
        else
            unsetenv(variable.c_str());
    }
    if (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(user) != 0)
        _exit(99);
    _exit(ServeMutexCommands(name, 0, 1));
}

} // namespace

MutexChild::MutexChild(const std::string& name, const MutexChildSetup& setup)
{
    int channel[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        throw std::runtime_error("socketpair failed");
    m_Channel = channel[0];

    if (setup.user) {
        if (geteuid() != 0)
            throw std::runtime_error("only root can start a mutex child as another user");
        const passwd* account = getpwuid(*setup.user);
        const gid_t group = account ? account->pw_gid : *setup.user;
        m_Pid = fork();
        if (m_Pid == 0)
            RunAsUser(name, channel[1], *setup.user, group, setup);
        close(channel[1]);
        if (m_Pid < 0)
            throw std::runtime_error("fork failed");
        return;
    }

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string variable = text.substr(0, text.find('='));
        bool changed = false;
        for (const auto& change : setup.environment)
            changed = changed || change.first == variable;
        if (!changed)
            environment.push_back(text);
    }
    for (const auto& [variable, value] : setup.environment) {
        if (value)
            environment.push_back(variable + "=" + *value);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], 0);
    posix_spawn_file_actions_adddup2(&actions, channel[1], 1);
    std::string program = KORVANE_MUTEX_HOLDER;
    char* argv[] = {program.data(), const_cast<char*>(name.c_str()), nullptr};
    const int error = posix_spawn(&m_Pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    if (error != 0) {
        m_Pid = -1;
        throw std::runtime_error("cannot start " + program);
    }
}

MutexChild::~MutexChild()
{
    Kill();
    close(m_Channel);
}

std::string MutexChild::Ask(const std::string& command)
{
    const std::string line = command + "\n";
    if (send(m_Channel, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
        throw std::runtime_error("mutex child gone");
    std::string answer;
    char c;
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

    // Without the right to make a namespace, the names stay machine-wide.
    m_OuterNetwork = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (m_OuterNetwork >= 0 && unshare(CLONE_NEWNET) != 0) {
        close(m_OuterNetwork);
        m_OuterNetwork = -1;
    }
}

PrivateRuntimeDir::~PrivateRuntimeDir()
{
    if (m_OuterNetwork >= 0) {
        setns(m_OuterNetwork, CLONE_NEWNET);
        close(m_OuterNetwork);
    }
    if (m_Previous)
        setenv("XDG_RUNTIME_DIR", m_Previous->c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

} // namespace korvane::test

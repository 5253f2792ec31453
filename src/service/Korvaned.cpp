// korvaned: runs the schedule without a window, in the manner of a service:
// in the foreground, logging to stderr, ended by SIGTERM or SIGINT.
#include "options/Options.h"
#include "platform/Clock.h"
#include "platform/NamedMutex.h"
#include "service/SchedulerService.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace korvane {
namespace {

// Exit statuses: 0 on success or help, 1 on a runtime failure or when another instance runs, 2 on
// bad arguments.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Ticks come this long after each full second of the clock.
constexpr long kTickPhaseNs = 1'000'000;

const char* const kUsage = R"(usage: korvaned [--ini FILE] [--schedule FILE] [--options FILE] [--status FILE]
                [--metrics FILE]
       korvaned --help | --version

Runs Korvane's schedule without a window: once a second, phased to the clock,
it switches the recording lines of logger.ini as the schedule file says. It
stays in the foreground and logs each switch and problem to stderr.

  --ini FILE       use FILE as logger.ini
  --schedule FILE  use FILE as the schedule file (data.sch)
  --options FILE   take the paths not given from this data.opt; without it,
                   from Korvane's data.opt (beside the program, or in
                   $XDG_CONFIG_HOME/korvane for an installed copy)
  --status FILE    publish the status in FILE (default /run/korvane/status.json),
                   which korvanectl status reads
  --metrics FILE   write metrics in Prometheus' text format to FILE whenever
                   they change, for the node exporter's textfile collector

A change of the schedule file is taken within a second, SIGHUP takes it at
once. SIGTERM and SIGINT switch off every line the service holds on and end
it with status 0. Only one korvaned runs on a machine: another one ends at
once with status 1.
)";

// An option left empty was not given; status always has a path, by default kDefaultStatusFile.
struct Arguments {
    std::optional<std::string> ini;
    std::optional<std::string> schedule;
    std::optional<std::string> options;
    std::optional<std::string> metrics;
    std::string status = kDefaultStatusFile;
};

// Prints the message with a pointer to --help and gives the usage status, 2.
[[nodiscard]] int UsageError(const std::string& message)
{
    std::fprintf(stderr, "korvaned: %s\nTry 'korvaned --help' for more information.\n", message.c_str());
    return kExitUsage;
}

// Parses `argv`; returns an exit status when the program is to end at once.
std::optional<int> Parse(int argc, char** argv, Arguments& arguments)
{
    // Each option that takes a value, paired with the field it fills; --status is handled apart
    // because its field is not optional.
    const std::pair<std::string_view, std::optional<std::string>*> valued[] = {
        {"--ini", &arguments.ini},
        {"--schedule", &arguments.schedule},
        {"--options", &arguments.options},
        {"--metrics", &arguments.metrics},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // --help and --version end parsing at once, whatever follows them.
        if (argument == "--help") {
            std::fputs(kUsage, stdout);
            return kExitOk;
        }
        if (argument == "--version") {
            std::printf("korvaned %s\n", KORVANE_VERSION);
            return kExitOk;
        }
        // Both forms are accepted. "--ini=a.ini" splits at '=' into name "--ini" and value
        // "a.ini". "--ini a.ini" takes the next argument as the value.
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        std::optional<std::string> value;
        if (equals != std::string_view::npos)
            value = std::string(argument.substr(equals + 1));
        else if (i + 1 < argc)
            value = argv[++i];
        std::optional<std::string>* target = nullptr;
        for (const auto& [known, field] : valued)
            if (name == known)
                target = field;
        // An unknown name is refused even after it has taken the next argument as a value.
        if (!target && name != "--status")
            return UsageError("unknown option '" + std::string(argument) + "'");
        // A missing or empty value, as in "--ini=", is a usage error.
        if (!value || value->empty())
            return UsageError("option '" + std::string(name) + "' needs a file");
        if (target)
            *target = *value;
        else
            arguments.status = *value;
    }
    return std::nullopt;
}

// The paths to run with: those given, the rest from data.opt.
ServicePaths PathsOf(const Arguments& arguments, ServiceLog& log)
{
    // A given --options file is used; otherwise TOptions falls back to its own data.opt.
    TOptions options = arguments.options ? TOptions(*arguments.options) : TOptions();
    // data.opt is read only when the ini or schedule path is missing. A failed read is logged, and
    // the fields' defaults fill the gaps.
    if (!arguments.ini || !arguments.schedule) {
        if (const Result<> loaded = options.LoadOptions(); !loaded.Ok())
            log.Write(CurrentClock().Now(), "problem: " + loaded.Message() + " (" + options.OptFile()
                                                + "); the default paths serve");
    }
    // An empty metrics path means no metrics are written.
    return {arguments.ini.value_or(options.m_IniFile), arguments.schedule.value_or(options.m_SchFile), arguments.status,
            arguments.metrics.value_or("")};
}

// Sets the timer to the next full second of the real-time clock, plus the
// phase. A clock set back or forth cancels the wait, so that the ticks follow
// the new time at once rather than an hour late.
void ArmTimer(int timer)
{
    // Example: at 12:00:05.700 the timer is set for 12:00:06.001, as an absolute realtime
    // deadline.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    itimerspec next{};
    next.it_value.tv_sec = now.tv_sec + 1;
    next.it_value.tv_nsec = kTickPhaseNs;
    timerfd_settime(timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &next, nullptr);
}

// Takes the single-instance lock, sets up signal and timer descriptors, and then runs the service
// on a poll loop until a stop signal.
int Run(const Arguments& arguments)
{
    ServiceLog log(stderr);
    NamedMutex lock(kServiceMutexName);
    // A zero wait makes this a try-lock: a second instance ends at once, naming the holder's pid
    // when it is known.
    if (lock.Wait(std::chrono::milliseconds(0)) != NamedMutex::WaitResult::Acquired) {
        const long other = NamedMutex::Owner(kServiceMutexName).value_or(0);
        std::fprintf(stderr, "korvaned: another korvaned runs the schedule%s\n",
                     other != 0 ? (" (pid " + std::to_string(other) + ")").c_str() : "");
        return kExitFailure;
    }

    // The signals arrive as data on a descriptor, between two ticks.
    sigset_t signals;
    // The signals are blocked so that they reach the process only as reads on signalFd, never as
    // handlers.
    sigemptyset(&signals);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&signals, signal);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
    const int timer = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC);
    if (signalFd < 0 || timer < 0) {
        std::fprintf(stderr, "korvaned: %s\n", std::strerror(errno));
        return kExitFailure;
    }

    // The service starts only after the lock and descriptors exist, so a failed start touches no
    // file.
    SchedulerService service(PathsOf(arguments, log), log, CurrentClock().Now());
    ArmTimer(timer);
    pollfd waits[] = {{timer, POLLIN, 0}, {signalFd, POLLIN, 0}};
    for (;;) {
        // An infinite timeout is used, and an interrupted poll is simply retried.
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "korvaned: %s\n", std::strerror(errno));
            return kExitFailure;
        }
        // Signals are handled before the timer, so a stop seen in the same poll as a tick ends the
        // program without that tick.
        if (waits[1].revents & POLLIN) {
            signalfd_siginfo info{};
            // A short read is ignored and the loop goes on.
            if (read(signalFd, &info, sizeof info) == sizeof info) {
                if (info.ssi_signo == SIGHUP) {
                    // SIGHUP reloads the schedule. SIGTERM and SIGINT switch lines off, remove the
                    // status file and exit with 0.
                    service.Reload(CurrentClock().Now());
                } else {
                    service.Stop(CurrentClock().Now());
                    std::remove(arguments.status.c_str());
                    return kExitOk;
                }
            }
        }
        if (waits[0].revents & POLLIN) {
            // Fails with ECANCELED when the clock was set: a tick all the same.
            std::uint64_t expirations = 0;
            (void)read(timer, &expirations, sizeof expirations);
            service.Tick(CurrentClock().Now());
            // The timer is re-armed after the tick, so a tick that runs past a full second skips
            // that second rather than firing late.
            ArmTimer(timer);
        }
    }
}

} // namespace
} // namespace korvane

int main(int argc, char** argv)
{
    korvane::Arguments arguments;
    // Parsing may end the program before any lock or file is touched.
    if (const auto status = korvane::Parse(argc, argv, arguments))
        return *status;
    try {
        return korvane::Run(arguments);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvaned: %s\n", error.what());
        return korvane::kExitFailure;
    }
}

/*
 * Carries the three termination signals from an asynchronous handler to the event loop through a
 * pipe. The handler writes one byte per signal into the global pipe. The notifier on its read end
 * wakes the loop, and ReadPipe empties the pipe, emitting received once per byte. The pipe and
 * notifier exist before the handlers are installed, and the destructor restores the handlers
 * before closing the pipe.
 */
#include "ui/TerminationSignals.h"

#include "platform/Error.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace korvane {
namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

int g_Pipe[2] = {-1, -1};
struct sigaction g_Previous[kSignals.size()];

void OnSignal(int signalNumber)
{
    // The write may change errno, which the interrupted code may still be reading.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // The write end is non-blocking, so with a full pipe the byte is lost rather than the handler
    // stalling.
    [[maybe_unused]] const auto written = write(g_Pipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    // A read end below zero means no instance holds the pipe.
    Require(g_Pipe[0] < 0, "one TerminationSignals at a time");
    if (pipe2(g_Pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw Error("Cannot watch for termination signals");
    m_Notifier = new QSocketNotifier(g_Pipe[0], QSocketNotifier::Read, this);
    connect(m_Notifier, &QSocketNotifier::activated, this, &TerminationSignals::ReadPipe);

    struct sigaction action{};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: system calls that a signal interrupts are restarted rather than failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &action, &g_Previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    // The handlers go back first, so no late signal writes into a closed descriptor.
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &g_Previous[i], nullptr);
    delete m_Notifier;
    close(g_Pipe[0]);
    close(g_Pipe[1]);
    g_Pipe[0] = g_Pipe[1] = -1;
}

void TerminationSignals::ReadPipe()
{
    unsigned char byte = 0;
    // The read end is non-blocking, so the loop ends once the pipe is empty instead of waiting.
    while (read(g_Pipe[0], &byte, 1) == 1)
        emit received(byte);
}

} // namespace korvane

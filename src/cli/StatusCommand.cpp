#include "cli/Commands.h"

#include "cli/Output.h"
#include "platform/NamedMutex.h"
#include "service/ServiceStatus.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cerrno>
#include <chrono>
#include <optional>

#include <signal.h>

namespace korvane {
namespace {

QJsonObject LineJson(const LineStatus& line)
{
    return {{"line", line.line},
            {"section", JsonText(line.section)},
            {"channel", JsonText(line.channel)},
            {"mode", JsonText(line.mode)},
            {"event", JsonText(line.event)}};
}

// The status of the korvaned that runs now. A status file counts only while
// the machine-wide lock is held and the process it names is alive: one left
// behind by a dead process says nothing.
std::optional<ServiceStatus> RunningService(const std::string& statusFile)
{
    NamedMutex lock(kServiceMutexName);
    if (lock.Wait(std::chrono::milliseconds(0)) == NamedMutex::WaitResult::Acquired) {
        lock.Release();
        return std::nullopt;
    }
    Result<ServiceStatus> status = ReadStatusFile(statusFile);
    if (!status.Ok() || status->pid <= 0 || (kill(static_cast<pid_t>(status->pid), 0) != 0 && errno != EPERM))
        return std::nullopt;
    return std::move(status.Value());
}

} // namespace

int RunStatus(const CommandContext& context, const std::string& statusFile)
{
    const std::optional<ServiceStatus> status = RunningService(statusFile);
    const QJsonValue null(QJsonValue::Null);
    if (context.json) {
        QJsonArray lines;
        QJsonValue lastSwitch = null;
        if (status) {
            for (const LineStatus& line : status->lines)
                lines.append(LineJson(line));
            if (status->lastSwitch) {
                QJsonObject last = LineJson(status->lastSwitch->line);
                last.insert("moment", JsonText(status->lastSwitch->moment));
                last.insert("latency_ms", status->lastSwitch->latencyMs);
                lastSwitch = last;
            }
        }
        PrintJson(QJsonObject{
            {"running", status.has_value()},
            {"pid", status ? QJsonValue(static_cast<qint64>(status->pid)) : null},
            {"since", status ? JsonText(status->since) : null},
            {"ini", status ? JsonText(status->ini) : null},
            {"schedule", status ? JsonText(status->schedule) : null},
            {"lines", lines},
            {"last_switch", lastSwitch},
            {"error", status && status->error ? JsonText(*status->error) : null},
        });
    } else if (!status) {
        PrintLine("korvaned is not running.");
    } else {
        PrintLine("korvaned runs, pid " + std::to_string(status->pid) + ", since " + status->since + ".");
        PrintLine("logger.ini: " + status->ini);
        PrintLine("schedule:   " + status->schedule);
        PrintLine("problem:    " + status->error.value_or("none"));
        if (status->lastSwitch) {
            const SwitchStatus& last = *status->lastSwitch;
            PrintLine("last switch: " + last.moment + ", line " + std::to_string(last.line.line) + " to "
                      + last.line.mode + " (event \"" + last.line.event + "\")");
        }
        std::vector<std::vector<std::string>> table{{"LINE", "SECTION", "CHANNEL", "MODE", "EVENT"}};
        for (const LineStatus& line : status->lines)
            table.push_back({std::to_string(line.line), line.section, line.channel, line.mode, line.event});
        PrintLine("");
        PrintTable(table);
    }
    if (!status)
        return kExitNotRunning;
    return status->error ? kExitBadFile : kExitOk;
}

} // namespace korvane

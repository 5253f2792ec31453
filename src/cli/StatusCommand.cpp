/*
 * Reports on the korvaned service from what LookForService finds: whether it runs, its pid, and,
 * from its status file, its paths, held lines, last switch and lines changed outside Korvane. The
 * JSON output always carries every key, with null for what is unknown. The text output stops at
 * the first that applies of "not running" and "status unreadable". The exit status tells apart a
 * service that is not running, one with a problem, and one without.
 */
#include "cli/Commands.h"

#include "cli/Output.h"
#include "service/ServiceStatus.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace korvane {
namespace {

QJsonObject LineJson(const LineStatus& line)
{
    // Differs from OutsideJson only in its last key: event here, previous there.
    return {{"line", line.line},
            {"section", JsonText(line.section)},
            {"channel", JsonText(line.channel)},
            {"mode", JsonText(line.mode)},
            {"event", JsonText(line.event)}};
}

QJsonObject OutsideJson(const OutsideStatus& line)
{
    return {{"line", line.line},
            {"section", JsonText(line.section)},
            {"channel", JsonText(line.channel)},
            {"mode", JsonText(line.mode)},
            {"previous", JsonText(line.previous)}};
}

} // namespace

int RunStatus(const CommandContext& context, const std::string& statusFile)
{
    const ServiceSighting sighting = LookForService(statusFile);
    const std::optional<ServiceStatus>& status = sighting.status;
    // A korvaned whose status cannot be read runs with a problem all the same.
    const std::optional<std::string> error =
        status ? status->error : sighting.running ? std::optional("its status file cannot be read: " + statusFile)
                                                  : std::nullopt;
    const QJsonValue null(QJsonValue::Null);
    // When the status was read, error is its own problem. When the process runs but the status
    // could not be read, error is a message naming the status file. Otherwise there is no error.
    if (context.json) {
        QJsonArray lines;
        QJsonArray changedOutside;
        QJsonValue lastSwitch = null;
        if (status) {
            for (const LineStatus& line : status->lines)
                lines.append(LineJson(line));
            for (const OutsideStatus& line : status->changedOutside)
                changedOutside.append(OutsideJson(line));
            if (status->lastSwitch) {
                QJsonObject last = LineJson(status->lastSwitch->line);
                last.insert("moment", JsonText(status->lastSwitch->moment));
                // The last switch reuses LineJson's keys and adds its moment and latency.
                last.insert("latency_ms", status->lastSwitch->latencyMs);
                lastSwitch = last;
            }
        }
        // A pid of 0 counts as no pid found and is written as null.
        PrintJson(QJsonObject{
            {"running", sighting.running},
            {"pid", sighting.pid != 0 ? QJsonValue(static_cast<qint64>(sighting.pid)) : null},
            {"since", status ? JsonText(status->since) : null},
            {"ini", status ? JsonText(status->ini) : null},
            {"schedule", status ? JsonText(status->schedule) : null},
            {"lines", lines},
            {"last_switch", lastSwitch},
            {"changed_outside", changedOutside},
            {"error", error ? JsonText(*error) : null},
        });
    } else if (!sighting.running) {
        PrintLine("korvaned is not running.");
    } else if (!status) {
        // Reached only when the service runs without a readable status, the one case where error
        // was set to the unreadable-file message, so dereferencing it is defined.
        PrintLine("korvaned runs; " + *error + ".");
    } else {
        PrintLine("korvaned runs, pid " + std::to_string(sighting.pid) + ", since " + status->since + ".");
        PrintLine("logger.ini: " + status->ini);
        PrintLine("schedule:   " + status->schedule);
        // Prints "none" when the status holds no problem.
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
        // The second table appears only when some line was changed outside Korvane.
        if (!status->changedOutside.empty()) {
            std::vector<std::vector<std::string>> outside{{"LINE", "SECTION", "CHANNEL", "MODE", "PREVIOUS"}};
            for (const OutsideStatus& line : status->changedOutside)
                outside.push_back({std::to_string(line.line), line.section, line.channel, line.mode, line.previous});
            PrintLine("");
            PrintLine("changed outside Korvane:");
            PrintTable(outside);
        }
    }
    // Not running outranks any error. A running service with a problem, or with an unreadable
    // status file, gives kExitBadFile.
    if (!sighting.running)
        return kExitNotRunning;
    return error ? kExitBadFile : kExitOk;
}

} // namespace korvane

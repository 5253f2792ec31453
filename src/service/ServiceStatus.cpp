/*
 * Converts ServiceStatus to and from the status file's JSON and finds the running korvaned.
 * StatusJson writes each line through LineJson and each outside change through OutsideJson.
 * ReadStatusFile reverses this with LineFrom and OutsideFrom, turning any missing key or wrong
 * type into a Content failure. LookForService asks the named mutex for its owner first and reads
 * the status file only when the lock is held.
 */
#include "service/ServiceStatus.h"

#include "platform/File.h"
#include "platform/NamedMutex.h"

#include <nlohmann/json.hpp>


namespace korvane {
namespace {

using nlohmann::json;

json LineJson(const LineStatus& line)
{
    return {{"line", line.line},
            {"section", line.section},
            {"channel", line.channel},
            {"mode", line.mode},
            {"event", line.event}};
}

LineStatus LineFrom(const json& value)
{
    // at() throws a json::exception on a missing key, and get() throws one on a wrong type;
    // ReadStatusFile catches both.
    return {value.at("line").get<int>(), value.at("section").get<std::string>(),
            value.at("channel").get<std::string>(), value.at("mode").get<std::string>(),
            value.at("event").get<std::string>()};
}

json OutsideJson(const OutsideStatus& line)
{
    return {{"line", line.line},
            {"section", line.section},
            {"channel", line.channel},
            {"mode", line.mode},
            {"previous", line.previous}};
}

OutsideStatus OutsideFrom(const json& value)
{
    return {value.at("line").get<int>(), value.at("section").get<std::string>(),
            value.at("channel").get<std::string>(), value.at("mode").get<std::string>(),
            value.at("previous").get<std::string>()};
}

} // namespace

std::string StatusJson(const ServiceStatus& status)
{
    json lines = json::array();
    for (const LineStatus& line : status.lines)
        lines.push_back(LineJson(line));
    json lastSwitch = nullptr;
    if (status.lastSwitch) {
        // last_switch reuses the line object and adds moment and latency_ms to it, so the reader
        // can parse it with LineFrom.
        lastSwitch = LineJson(status.lastSwitch->line);
        lastSwitch["moment"] = status.lastSwitch->moment;
        lastSwitch["latency_ms"] = status.lastSwitch->latencyMs;
    }
    json changedOutside = json::array();
    for (const OutsideStatus& line : status.changedOutside)
        changedOutside.push_back(OutsideJson(line));
    const json document = {
        {"pid", status.pid},
        {"since", status.since},
        {"ini", status.ini},
        {"schedule", status.schedule},
        {"lines", lines},
        {"last_switch", lastSwitch},
        {"changed_outside", changedOutside},
        {"error", status.error ? json(*status.error) : json(nullptr)},
    };
    // Paths and names are bytes: what is not UTF-8 is replaced, not refused.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

Result<ServiceStatus> ReadStatusFile(const std::string& path)
{
    const FileReadResult file = ReadWholeFile(path);
    // Any read status other than Ok, whether the file is missing or unreadable, gives the same
    // Access failure.
    if (file.status != ReadStatus::Ok)
        return Failure{FailureKind::Access, "no status file at " + path};
    try {
        const json document = json::parse(file.data);
        ServiceStatus status;
        status.pid = document.at("pid").get<long>();
        status.since = document.at("since").get<std::string>();
        status.ini = document.at("ini").get<std::string>();
        status.schedule = document.at("schedule").get<std::string>();
        for (const json& line : document.at("lines"))
            status.lines.push_back(LineFrom(line));
        // last_switch and error must be present, but either may be null; null leaves the optional
        // empty.
        if (const json& last = document.at("last_switch"); !last.is_null())
            status.lastSwitch = SwitchStatus{LineFrom(last), last.at("moment").get<std::string>(),
                                             last.at("latency_ms").get<double>()};
        // A korvaned from before the switch history publishes no such list.
        for (const json& line : document.value("changed_outside", json::array()))
            status.changedOutside.push_back(OutsideFrom(line));
        if (const json& error = document.at("error"); !error.is_null())
            status.error = error.get<std::string>();
        return status;
    } catch (const json::exception&) {
        return Failure{FailureKind::Content, path + " is not a status of korvaned"};
    }
}

ServiceSighting LookForService(const std::string& statusFile)
{
    const std::optional<long> owner = NamedMutex::Owner(kServiceMutexName);
    // With no owner nothing runs, and the status file is not read at all.
    if (!owner)
        return {};
    Result<ServiceStatus> status = ReadStatusFile(statusFile);
    // An owner of 0 is treated as an unknown holder, so any readable status with a positive pid
    // counts as current; otherwise the status pid must equal the owner.
    const bool current = status.Ok() && status->pid > 0 && (*owner == 0 || status->pid == *owner);
    // The reported pid is the owner's when nonzero, else the status's when current, else 0; for
    // example, owner 0 with a current status of pid 412 gives 412.
    return {true, *owner != 0 ? *owner : current ? status->pid : 0,
            current ? std::optional(std::move(status.Value())) : std::nullopt};
}

} // namespace korvane

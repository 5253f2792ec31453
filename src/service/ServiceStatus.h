#pragma once

#include "platform/Error.h"

#include <optional>
#include <string>
#include <vector>

namespace korvane {

// A line as the status shows it.
struct LineStatus {
    int line = 0; // counted from 1
    std::string section;
    std::string channel;
    std::string mode; // as logger.ini spells it
    std::string event;
    bool operator==(const LineStatus&) const = default;
};

// The last switch: the line in its new mode, when the file held it and how
// long after the due moment.
struct SwitchStatus {
    LineStatus line;
    std::string moment;
    double latencyMs = 0;
    bool operator==(const SwitchStatus&) const = default;
};

// A line that something other than Korvane changed, as logger.ini now holds
// it; the mode is "" when its section is gone.
struct OutsideStatus {
    int line = 0; // counted from 1
    std::string section;
    std::string channel;
    std::string mode;
    std::string previous; // as Korvane last wrote or read it
    bool operator==(const OutsideStatus&) const = default;
};

// What korvaned publishes in its status file, whenever it changes.
struct ServiceStatus {
    long pid = 0;
    std::string since; // the start moment
    std::string ini;
    std::string schedule;
    std::vector<LineStatus> lines; // the lines it holds on
    std::optional<SwitchStatus> lastSwitch;
    std::vector<OutsideStatus> changedOutside; // until Korvane writes the line again
    std::optional<std::string> error;          // the current problem
    bool operator==(const ServiceStatus&) const = default;
};

// The status as a JSON object: pid, since, ini, schedule, lines (each
// {line, section, channel, mode, event}), last_switch (the same with moment
// and latency_ms, or null), changed_outside (each {line, section, channel,
// mode, previous}) and error (text or null).
std::string StatusJson(const ServiceStatus& status);

// The status file at `path`; a failure when it is missing or not a status.
Result<ServiceStatus> ReadStatusFile(const std::string& path);

// Whether a korvaned runs now, and what it publishes.
struct ServiceSighting {
    bool running = false;                // a korvaned holds the machine-wide lock
    long pid = 0;                        // its process, when known
    std::optional<ServiceStatus> status; // its status, when the file at the path asked for is its
};

// Looks for the korvaned that runs, without taking its lock. A status file
// counts only while the lock is held by the process it names: one left
// behind by a dead process says nothing.
ServiceSighting LookForService(const std::string& statusFile);

// Where korvaned publishes its status unless told otherwise: beside the
// runtime files of the system's services.
inline constexpr const char* kDefaultStatusFile = "/run/korvane/status.json";

// The machine-wide lock that the one running korvaned holds.
inline constexpr const char* kServiceMutexName = "Korvane::korvaned";

} // namespace korvane

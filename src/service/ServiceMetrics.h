#pragma once

#include "history/SwitchEntry.h"
#include "loggerconfig/IniLine.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace korvane {

// The upper bounds of the switch latency's buckets, in seconds: a switch
// takes milliseconds, one that waited for an unreachable logger.ini seconds.
inline constexpr std::array<double, 13> kLatencyBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                                                           0.25,  0.5,    1,     2.5,  5,     10};

// What korvaned counts from its start, for its metrics file.
class ServiceCounters {
public:
    ServiceCounters();

    // A switch of `cause` that reached logger.ini or failed; one that the
    // schedule timed and that was written also gives its latency, from the
    // due moment to the end of the write.
    void CountSwitch(SwitchCause cause, bool written, std::optional<double> latencySeconds = std::nullopt);
    // A read or write of logger.ini that failed.
    void CountIniFailure() { ++m_IniFailures; }

    // Keyed by cause and whether written; every pair korvaned makes is there
    // from the start, at 0, so that the first switch shows as an increase.
    const std::map<std::pair<SwitchCause, bool>, std::uint64_t>& Switches() const { return m_Switches; }
    // The latencies in each bucket of kLatencyBuckets, not cumulated; the
    // latencies beyond the last bucket are only in LatencyCount().
    const std::array<std::uint64_t, kLatencyBuckets.size()>& LatencyBuckets() const { return m_LatencyBuckets; }
    std::uint64_t LatencyCount() const { return m_LatencyCount; }
    double LatencySum() const { return m_LatencySum; }
    std::uint64_t IniFailures() const { return m_IniFailures; }

private:
    std::map<std::pair<SwitchCause, bool>, std::uint64_t> m_Switches;
    std::array<std::uint64_t, kLatencyBuckets.size()> m_LatencyBuckets{};
    std::uint64_t m_LatencyCount = 0;
    double m_LatencySum = 0;
    std::uint64_t m_IniFailures = 0;
};

// What the metrics file tells of the present moment.
struct ServiceMoment {
    IniLineTexts lines;             // every line as Korvane knows logger.ini holds it
    bool iniProblem = false;        // logger.ini cannot be read or written now
    std::optional<double> lastWalk; // Unix seconds; nothing before the first walk
};

// The metrics in the Prometheus text format, version 0.0.4, for the node
// exporter's textfile collector:
//   korvane_line_mode{line,section,channel}    gauge: 0 disable, 1 vox,
//       2 continuous, -1 for a Mode text that is none of them or missing
//   korvane_switches_total{cause,result}       counter, result "written" or "failed"
//   korvane_switch_latency_seconds             histogram of the timed switches written
//   korvane_logger_ini_problem                 gauge, 1 while logger.ini cannot be used
//   korvane_logger_ini_failures_total          counter of failed reads and writes
//   korvane_last_walk_timestamp_seconds        gauge, Unix seconds
std::string MetricsText(const ServiceCounters& counters, const ServiceMoment& moment);

} // namespace korvane

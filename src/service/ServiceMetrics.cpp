/*
 * Builds the Prometheus text for the metrics file and keeps the counters behind it.
 * ServiceCounters tallies switches by cause and result, and sorts written, timed switches into
 * latency buckets. MetricsText reads those counters together with a ServiceMoment and emits the
 * families in a fixed order: line modes, switch counters, the latency histogram, the logger.ini
 * problem gauge and failure counter, and the last walk time when there is one. Family writes each
 * family's HELP and TYPE lines before its samples.
 */
#include "service/ServiceMetrics.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace korvane {
namespace {

// The causes korvaned switches for; a manual switch is korvanectl's.
constexpr SwitchCause kServiceCauses[] = {SwitchCause::Schedule, SwitchCause::Suspend, SwitchCause::Command};

std::string Number(double value)
{
    // 32 chars hold the shortest round-trip form of any double; to_chars writes no terminator, so
    // the string is built from the returned end pointer.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// Label values must be UTF-8: a channel name's other bytes are replaced, as
// in the status file, so that no collector refuses the whole file.
std::string Utf8(const std::string& text)
{
    using nlohmann::json;
    // Dumping with the replace handler turns each invalid UTF-8 sequence into U+FFFD; parsing that
    // dump back yields the repaired plain string.
    return json::parse(json(text).dump(-1, ' ', false, json::error_handler_t::replace)).get<std::string>();
}

// A label value between double quotes, escaped as the format requires.
std::string Quoted(const std::string& value)
{
    std::string quoted = "\"";
    // Only backslash, double quote and newline are escaped, the three the text format names for
    // label values.
    for (const char c : Utf8(value)) {
        if (c == '\\')
            quoted += "\\\\";
        else if (c == '"')
            quoted += "\\\"";
        else if (c == '\n')
            quoted += "\\n";
        else
            quoted += c;
    }
    return quoted + "\"";
}

void Family(std::string& out, const std::string& name, const std::string& type, const std::string& help)
{
    out += "# HELP " + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

// 0, 1, 2 as LineMode numbers them; -1 for any other text.
int ModeValue(const std::string& text)
{
    const auto mode = std::ranges::find(kModeTexts, text);
    return mode == kModeTexts.end() ? -1 : static_cast<int>(mode - kModeTexts.begin());
}

void LineModes(std::string& out, const IniLineTexts& lines)
{
    Family(out, "korvane_line_mode", "gauge",
           "Mode of each line in logger.ini: 0 disable, 1 vox, 2 continuous, -1 none of them.");
    for (int index = 0; index < kMaxLines; ++index) {
        const std::optional<IniLineText>& line = lines[static_cast<std::size_t>(index)];
        // A line absent from logger.ini gets no sample; the line label counts from 1, while the
        // index counts from 0.
        if (!line)
            continue;
        out += "korvane_line_mode{line=\"" + std::to_string(index + 1) + "\",section=" + Quoted(LineSectionName(index))
               + ",channel=" + Quoted(line->channel) + "} " + std::to_string(ModeValue(line->mode)) + "\n";
    }
}

void Switches(std::string& out, const ServiceCounters& counters)
{
    Family(out, "korvane_switches_total", "counter",
           "Line switches, by cause, and by result: written to logger.ini or failed.");
    for (const auto& [key, count] : counters.Switches()) {
        const auto& [cause, written] = key;
        out += "korvane_switches_total{cause=\"" + std::string(CauseText(cause)) + "\",result=\""
               + (written ? kWrittenResult : "failed") + "\"} " + std::to_string(count) + "\n";
    }
}

void Latency(std::string& out, const ServiceCounters& counters)
{
    const std::string name = "korvane_switch_latency_seconds";
    Family(out, name, "histogram", "Time from a scheduled switch's due second to the end of its write.");
    // Buckets are stored separately, but the format wants cumulative counts: with 2 in the first
    // bucket and 3 in the second, le="0.0025" shows 5.
    std::uint64_t cumulated = 0;
    for (std::size_t bucket = 0; bucket < kLatencyBuckets.size(); ++bucket) {
        cumulated += counters.LatencyBuckets()[bucket];
        out += name + "_bucket{le=\"" + Number(kLatencyBuckets[bucket]) + "\"} " + std::to_string(cumulated) + "\n";
    }
    const std::string count = std::to_string(counters.LatencyCount());
    // +Inf takes the full count, which also covers latencies above the last bound that no stored
    // bucket holds.
    out += name + "_bucket{le=\"+Inf\"} " + count + "\n";
    out += name + "_sum " + Number(counters.LatencySum()) + "\n";
    out += name + "_count " + count + "\n";
}

} // namespace

ServiceCounters::ServiceCounters()
{
    for (const SwitchCause cause : kServiceCauses) {
        m_Switches[{cause, true}] = 0;
        m_Switches[{cause, false}] = 0;
    }
    // A change found in the file has happened: it cannot fail.
    m_Switches[{SwitchCause::Outside, true}] = 0;
}

void ServiceCounters::CountSwitch(SwitchCause cause, bool written, std::optional<double> latencySeconds)
{
    // Failed and untimed switches are counted only here; they never reach the histogram.
    ++m_Switches[{cause, written}];
    if (!written || !latencySeconds)
        return;
    // A negative latency is clamped to 0, so it lands in the first bucket.
    const double latency = std::max(0.0, *latencySeconds);
    // The first bucket whose bound is not below the latency: a bound counts
    // what equals it.
    const auto bucket = std::ranges::lower_bound(kLatencyBuckets, latency);
    // For example, 0.003 finds 0.005 at index 2. A latency of 12 finds no bucket, yet it still
    // enters the count and the sum.
    if (bucket != kLatencyBuckets.end())
        ++m_LatencyBuckets[static_cast<std::size_t>(bucket - kLatencyBuckets.begin())];
    ++m_LatencyCount;
    m_LatencySum += latency;
}

std::string MetricsText(const ServiceCounters& counters, const ServiceMoment& moment)
{
    std::string out;
    LineModes(out, moment.lines);
    Switches(out, counters);
    Latency(out, counters);
    Family(out, "korvane_logger_ini_problem", "gauge",
           "1 while logger.ini cannot be read or written, or has no line section; else 0.");
    out += "korvane_logger_ini_problem " + std::string(moment.iniProblem ? "1" : "0") + "\n";
    Family(out, "korvane_logger_ini_failures_total", "counter", "Reads and writes of logger.ini that failed.");
    out += "korvane_logger_ini_failures_total " + std::to_string(counters.IniFailures()) + "\n";
    // Before the first walk this family is left out entirely rather than printed as 0.
    if (moment.lastWalk) {
        Family(out, "korvane_last_walk_timestamp_seconds", "gauge",
               "When the schedule was last walked, in seconds since the Unix epoch.");
        out += "korvane_last_walk_timestamp_seconds " + Number(*moment.lastWalk) + "\n";
    }
    return out;
}

} // namespace korvane

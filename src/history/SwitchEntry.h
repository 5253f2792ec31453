#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// Why a line was switched.
enum class SwitchCause {
    Schedule, // an event's time came
    Suspend,  // the program stopped scheduling: every line it held on goes off
    Command,  // an edit of the schedule: New Task, Properties, Options, a changed data.sch
    Manual,   // korvanectl set-line
    Outside,  // logger.ini was changed by something other than Korvane
};

// "schedule", "suspend", "command", "manual", "outside".
std::string_view CauseText(SwitchCause cause);

// The result of a switch that reached logger.ini; any other result is the
// message of its failure.
inline constexpr const char* kWrittenResult = "written";

// One entry of the switch history: one line of history.jsonl.
struct SwitchEntry {
    std::string time;               // when the write ended, as MomentText writes it
    std::optional<std::string> due; // the moment of the schedule that caused the switch
    int line = 0;                   // counted from 1
    std::string section;
    std::string channel;
    std::string mode;                    // as logger.ini spells it
    std::optional<std::string> previous; // the Mode the file held before, when it held one
    SwitchCause cause = SwitchCause::Schedule;
    std::optional<std::string> event;
    std::string by; // "korvane", "korvaned" or "korvanectl"
    long pid = 0;
    std::string result = kWrittenResult;

    bool Written() const { return result == kWrittenResult; }
    bool operator==(const SwitchEntry&) const = default;
};

// The entry as one line of JSON, without the newline. Bytes of a channel or
// event name that are not UTF-8 are replaced.
std::string EntryJson(const SwitchEntry& entry);

// The entry that one line of the history holds; nothing for a line that is
// not an entry.
std::optional<SwitchEntry> ParseEntry(std::string_view line);

} // namespace korvane

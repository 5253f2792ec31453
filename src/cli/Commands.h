#pragma once

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "schedule/SchEvent.h"
#include "schedule/ScheduleFile.h"

#include <optional>
#include <string>

namespace korvane {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadFile = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitIniUnreachable = 3; // logger.ini cannot be read or written
inline constexpr int kExitNotRunning = 4;     // status: no korvaned runs
inline constexpr int kExitConflicts = 1;      // conflicts: two events of one line overlap

// What every command works with. The paths are already in g_Options.
struct CommandContext {
    bool json = false;
};

// The events of the schedule file as the window loads them: in file order,
// names made unique, none recording yet. A damaged record is named on stderr
// and marks the schedule damaged; a file that cannot be read is reported and
// gives nothing. A missing file is an empty schedule, with a note.
struct LoadedSchedule {
    SchEvents events;
    bool damaged = false;
};
std::optional<LoadedSchedule> LoadSchedule();

int RunLines(const CommandContext& context);
int RunCheck(const CommandContext& context);
int RunEvents(const CommandContext& context, SerialDateTime moment);
// `line` is 1 to 24; without `channel` the line keeps its current one. The
// switch is recorded in the switch history of the schedule file, whose path
// is in g_Options too.
int RunSetLine(const CommandContext& context, int line, LineMode mode, const std::optional<std::string>& channel);
// The state of the korvaned that runs, from its status file: 0 when it runs
// without a problem, 1 with one, 4 when none runs.
int RunStatus(const CommandContext& context, const std::string& statusFile);

// The entries that `history` shows: every one where a field is empty.
struct HistoryFilter {
    std::optional<int> line;             // 1 to 24
    std::optional<SerialDateTime> since; // inclusive, to the millisecond
    std::optional<SerialDateTime> until; // inclusive, to the millisecond
};

// The switch history of the schedule file, in the order it was written.
int RunHistory(const CommandContext& context, const HistoryFilter& filter);

// A window of real time, from < to.
struct PreviewWindow {
    RealTime from;
    RealTime to;
};

// Every line write the schedule will make in the window, in time order, with
// the lines recording at its start; only those of `line` (1 to 24) when given.
int RunPreview(const CommandContext& context, const PreviewWindow& window, std::optional<int> line);
// Every overlap of two events' runs on one line in the window: 1 when there is
// any (or the file is bad), else 0.
int RunConflicts(const CommandContext& context, const PreviewWindow& window);

} // namespace korvane

#pragma once

#include "history/SwitchEntry.h"
#include "loggerconfig/LoggerIniFile.h"
#include "platform/Error.h"
#include "platform/NamedMutex.h"
#include "scheduler/ScheduleList.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// Where the scheduler's line records go: one rewrite of logger.ini with the
// records that `currentLines` gives once the file has been read. Whoever
// drives the scheduler owns the file's path and decides what a failure
// means: the window asks for another file, a service tries again later.
using LineWriter = std::function<Result<IniLinesWritten>(const std::function<std::vector<tIniLine>()>& currentLines)>;

// A line record the scheduler wrote to logger.ini, or tried to, and why.
struct LineSwitch {
    tIniLine line;
    std::string event; // the caption of the row that decided it
    SwitchCause cause = SwitchCause::Schedule;
    std::optional<SerialDateTime> due;    // the full second of the walk that decided it
    std::optional<std::string> previous;  // the Mode the file held before the write
    std::optional<std::string> failure;   // why it did not reach the file
};

// Told of every switch as its write ends: each record written, each one
// refused, and once each record that could not be written because the file
// could not be reached.
using SwitchObserver = std::function<void(const std::vector<LineSwitch>&)>;

// The full second a walk at `now` serves.
SerialDateTime DueSecond(SerialDateTime now);

// The switch history's entry of `done`, whose write ended at `ended`, made
// by this process, the program `by`.
SwitchEntry EntryOf(const LineSwitch& done, SerialDateTime ended, std::string_view by);

// What a walk has to tell its driver.
struct WalkReport {
    std::vector<std::string> problems; // events that cannot be evaluated, each told once
    std::vector<LineSwitch> switched;  // lines now in logger.ini, in the order written
};

// The scheduler: the events in list order, the logger's line table, and the
// walk that switches lines in logger.ini. It shows nothing and reads no
// clock: the moment of a walk is given, and what went wrong is returned for
// the driver to show or log.
class TScheduler {
public:
    TScheduler(const DateTimeFormat& format, LineWriter writer);

    void SetSwitchObserver(SwitchObserver observer) { m_Observer = std::move(observer); }

    ScheduleList& Rows() { return m_Rows; }
    const ScheduleList& Rows() const { return m_Rows; }

    // One walk: judges every row once, in list order, at `now` (or as off
    // while m_Suspend is set), refreshes its texts, and writes the lines
    // whose state changed in one rewrite of logger.ini once every row has
    // been judged: with many lines due at the same second, the last one
    // switches as soon as the first.
    WalkReport Walk(SerialDateTime now);

    // Switches off every line an event holds on and writes them, touching
    // no text of the list: the walk of a program that ends without its
    // window. Returns the lines written.
    std::vector<LineSwitch> SuspendWalk(SerialDateTime now);

    // Takes the line table from one read of `ini`; nothing is switched on
    // while the file has no line section. A file that cannot be reached
    // leaves the records as they were, with no line counted.
    Result<IniLinesRead> ReadLineTable(LoggerIniFile& ini);

    // Replaces the rows by the events of the schedule file at `path`. A file
    // that does not exist leaves the rows as they are; one that cannot be
    // read leaves none.
    Result<> LoadSchEvents(const std::string& path, SerialDateTime now);
    // Writes the rows' events, in list order, to the schedule file at `path`.
    Result<> SaveSchEvents(const std::string& path);

    // Takes the events of the schedule file at `path` again, keeping the
    // state of every event whose record did not change: its line is neither
    // switched off nor on. The line an event held on is switched off when the
    // event is gone or changed; a changed event is then decided afresh by
    // the next walk. A file that cannot be read leaves the rows as they are.
    // Returns the lines switched off.
    Result<std::vector<LineSwitch>> ReloadSchEvents(const std::string& path, SerialDateTime now);

    // Marks `line` to be written with its state as it then is, as the
    // decision of `event`; a later decision for the same line replaces it.
    void QueueLineWrite(const tIniLine& line, std::string event, SwitchCause cause = SwitchCause::Command,
                        std::optional<SerialDateTime> due = std::nullopt);
    // Writes every pending line record in one rewrite of logger.ini and
    // returns the lines written. The records stay pending when the file could
    // not be reached.
    std::vector<LineSwitch> WritePendingLines();
    // Switches line `index` of `event` off and writes it at once.
    void SwitchLineOff(TSchEvent& event, std::int32_t index);
    // Tells the observer, once per record and message, that the pending
    // records could not be written: `failure` says why. A writer that asks
    // its user before it gives up calls it first, as the program may end on
    // the answer.
    void RecordUnreached(const std::string& failure);

    bool m_Suspend = false; // every event is evaluated as off
    bool m_InTimer = false; // a walk is under way (it may be paused inside a write of logger.ini)
    std::array<tIniLine, kMaxLines> m_IniLines{}; // every entry the line record's default until read
    std::int32_t m_IniLineCount = 0;
    NamedMutex m_hSchFileAccess;

private:
    ScheduleList m_Rows;
    LineWriter m_Writer;
    // A decision not yet in logger.ini, and the failure already told of it.
    struct PendingSwitch {
        LineSwitch decided;
        std::string failureTold;
    };

    std::array<std::optional<PendingSwitch>, kMaxLines> m_PendingLines{};
    SwitchObserver m_Observer;
};

} // namespace korvane

/*
 * Runs the schedule's walk and writes the line records it decides into logger.ini. Walk and
 * SuspendWalk judge each row in list order and queue one decision per line index in
 * m_PendingLines, where a later decision for the same line replaces an earlier one.
 * WritePendingLines then hands every pending line to the writer in one rewrite, clears those
 * written, and tells the observer of each outcome. When the file cannot be reached, decisions stay
 * pending and RecordUnreached tells each message once per record. LoadSchEvents and SaveSchEvents
 * move the rows to and from the schedule file under the named mutex m_hSchFileAccess.
 */
#include "scheduler/Scheduler.h"

#include "schedule/ScheduleFile.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <unistd.h>

namespace korvane {
namespace {

// Clears the walk's flag however the walk ends.
class WalkScope {
public:
    explicit WalkScope(bool& inTimer) : m_InTimer(inTimer) { m_InTimer = true; }
    ~WalkScope() { m_InTimer = false; }
    // Copying is deleted so that only one object resets the flag it refers to.
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

private:
    bool& m_InTimer;
};

} // namespace

SerialDateTime DueSecond(SerialDateTime now)
{
    // `now` counts days, so it is scaled to seconds and floored; the 1e-6 keeps a moment meant to
    // be a whole second from flooring a second early. Example: 3599.9999999 s becomes 3600.0000009
    // and floors to 3600, not 3599.
    return std::floor(now * 86'400.0 + 1e-6) / 86'400.0;
}

SwitchEntry EntryOf(const LineSwitch& done, SerialDateTime ended, std::string_view by)
{
    SwitchEntry entry;
    entry.time = MomentText(ended);
    if (done.due)
        entry.due = MomentText(*done.due);
    // Line indexes are zero-based in the records; the entry counts lines from 1.
    entry.line = done.line.Index + 1;
    entry.section = LineSectionName(done.line.Index);
    const IniLineText text = TextOf(done.line);
    entry.channel = text.channel;
    entry.mode = text.mode;
    entry.previous = done.previous;
    entry.cause = done.cause;
    if (!done.event.empty())
        entry.event = done.event;
    entry.by = by;
    entry.pid = static_cast<long>(::getpid());
    // A record with no failure gets the written result.
    entry.result = done.failure.value_or(kWrittenResult);
    return entry;
}

TScheduler::TScheduler(const DateTimeFormat& format, LineWriter writer)
    : m_hSchFileAccess(kSchFileMutexName), m_Rows(format), m_Writer(std::move(writer))
{
}

WalkReport TScheduler::Walk(SerialDateTime now)
{
    const WalkScope scope(m_InTimer);
    WalkReport report;
    std::vector<std::string>& problems = report.problems;
    // A suspended walk times nothing: its switches carry no due second, so no latency is measured
    // against one.
    const SwitchCause cause = m_Suspend ? SwitchCause::Suspend : SwitchCause::Schedule;
    const std::optional<SerialDateTime> due =
        m_Suspend ? std::nullopt : std::optional<SerialDateTime>(DueSecond(now));
    for (int position = 0; position < m_Rows.Count(); ++position) {
        ScheduleRow& row = m_Rows.At(position);
        try {
            // The flag stays set on the row, so a defect is reported on the first walk that finds
            // it and not on each later tick.
            if (!row.defectReported) {
                if (const auto defect = row.event->Defect()) {
                    row.defectReported = true;
                    problems.push_back(TSchEvent::DefectReport(row.caption, *defect));
                }
            }
            // Only a row whose state changed queues its driven line; a later row driving the same
            // line replaces the earlier decision in the queue.
            if (row.event->UpdateState(m_Suspend, now))
                QueueLineWrite(*row.event->DrivenLine(), row.caption, cause, due);
            m_Rows.RefreshTexts(row, now);
        } catch (const std::exception& error) {
            if (!row.defectReported) {
                row.defectReported = true;
                problems.push_back("Scheduled event \"" + row.caption + "\" cannot be evaluated: " + error.what());
            }
        }
    }
    // All queued lines go out together, after every row has been judged.
    report.switched = WritePendingLines();
    return report;
}

std::vector<LineSwitch> TScheduler::SuspendWalk(SerialDateTime now)
{
    const WalkScope scope(m_InTimer);
    // The flag stays set, so any later walk also judges every event as off.
    m_Suspend = true;
    for (int position = 0; position < m_Rows.Count(); ++position) {
        const ScheduleRow& row = m_Rows.At(position);
        try {
            if (row.event->UpdateState(true, now))
                QueueLineWrite(*row.event->DrivenLine(), row.caption, SwitchCause::Suspend);
        } catch (const std::exception&) {
            // a damaged record holds no line on
        }
    }
    return WritePendingLines();
}

Result<IniLinesRead> TScheduler::ReadLineTable(LoggerIniFile& ini)
{
    // The records are taken only when the file was reached.
    Result<IniLinesRead> read = ini.ReadIniLines();
    if (!read.FailedToAccess())
        m_IniLines = read->lines;
    m_IniLineCount = read->found;
    // A file with no line section suspends the schedule, so every event is judged off until lines
    // are found.
    m_Suspend = m_IniLineCount == 0;
    return read;
}

Result<> TScheduler::LoadSchEvents(const std::string& path, SerialDateTime now)
{
    auto read = ReadScheduleFile(path, m_hSchFileAccess);
    // A schedule file that cannot be read leaves no rows.
    if (!read.Ok()) {
        m_Rows.Clear();
        return *read.Fault();
    }
    // An empty value means no file; the rows are kept.
    if (!read.Value())
        return {};
    m_Rows.Clear();
    for (auto& event : *read.Value()) {
        ScheduleRow& row = m_Rows.Append(std::move(event));
        m_Rows.NameRow(row, GetFixedText(row.event->Name));
        m_Rows.RefreshTexts(row, now);
    }
    return {};
}

Result<> TScheduler::SaveSchEvents(const std::string& path)
{
    std::vector<const TSchEvent*> events;
    events.reserve(static_cast<std::size_t>(m_Rows.Count()));
    for (int position = 0; position < m_Rows.Count(); ++position)
        events.push_back(m_Rows.At(position).event.get());
    return WriteScheduleFile(path, m_hSchFileAccess, events);
}

void TScheduler::QueueLineWrite(const tIniLine& line, std::string event, SwitchCause cause,
                                std::optional<SerialDateTime> due)
{
    // at() throws for an index outside kMaxLines. A new decision starts with an empty failureTold,
    // so its own failure is told again.
    m_PendingLines.at(static_cast<std::size_t>(line.Index)) =
        PendingSwitch{LineSwitch{line, std::move(event), cause, due, std::nullopt, std::nullopt}, {}};
}

std::vector<LineSwitch> TScheduler::WritePendingLines()
{
    // With nothing pending, the writer is not called and logger.ini is not touched.
    if (std::ranges::none_of(m_PendingLines, [](const auto& pending) { return pending.has_value(); }))
        return {};
    // Taken once the file is read, after any wait: what is written is each
    // line's last decision.
    std::vector<LineSwitch> taken;
    // The callback clears `taken` each time it runs, so only the last list it builds counts. The
    // lines come out in index order, because the pending slots are indexed by line.
    const Result<IniLinesWritten> result = m_Writer([&] {
        taken.clear();
        std::vector<tIniLine> lines;
        for (const auto& pending : m_PendingLines) {
            if (pending) {
                taken.push_back(pending->decided);
                lines.push_back(pending->decided.line);
            }
        }
        return lines;
    });
    // The decisions stay pending and are tried again on the next write.
    if (result.FailedToAccess()) {
        RecordUnreached(result.Message());
        return {};
    }
    // A record that was refused is not tried again at every tick: it was
    // reported, and its line's next decision brings it back.
    std::vector<LineSwitch> outcomes;
    std::vector<LineSwitch> switched;
    for (LineSwitch& done : taken) {
        const auto index = static_cast<std::size_t>(done.line.Index);
        auto& pending = m_PendingLines[index];
        // The slot is cleared only when it still holds the record that was written; a different
        // record queued for the same line meanwhile stays pending.
        if (pending && pending->decided.line == done.line)
            pending.reset();
        // The record the file held before the write gives the switch its previous Mode.
        if (result->before[index])
            done.previous = result->before[index]->mode;
        // A line absent from the written list was refused, and its refusal becomes the failure.
        if (std::ranges::find(result->written, done.line) != result->written.end()) {
            switched.push_back(done);
        } else {
            done.failure = result->RefusalOf(done.line.Index);
        }
        outcomes.push_back(std::move(done));
    }
    if (m_Observer && !outcomes.empty())
        m_Observer(outcomes);
    return switched;
}

void TScheduler::RecordUnreached(const std::string& failure)
{
    std::vector<LineSwitch> outcomes;
    for (auto& pending : m_PendingLines) {
        // A record already told of this same message is skipped; a different message is told
        // again.
        if (!pending || pending->failureTold == failure)
            continue;
        pending->failureTold = failure;
        LineSwitch unreached = pending->decided;
        unreached.failure = failure;
        outcomes.push_back(std::move(unreached));
    }
    if (m_Observer && !outcomes.empty())
        m_Observer(outcomes);
}

// Example: with LineCount 3, index 5 returns without a write; so does any index at or above
// kMaxLines.
void TScheduler::SwitchLineOff(TSchEvent& event, std::int32_t index)
{
    // A record from a file may name a line it does not hold; there is nothing to switch then.
    if (index < 0 || index >= std::min(event.LineCount, kMaxLines))
        return;
    // The event's own line is set off first, so the queued record carries Recording false.
    event.Lines[static_cast<std::size_t>(index)].Recording = false;
    QueueLineWrite(event.Lines[static_cast<std::size_t>(index)], GetFixedText(event.Name), SwitchCause::Command);
    WritePendingLines();
}

} // namespace korvane

#include "scheduler/Scheduler.h"

#include "schedule/ScheduleFile.h"

#include <algorithm>
#include <utility>

namespace korvane {
namespace {

// Clears the walk's flag however the walk ends.
class WalkScope {
public:
    explicit WalkScope(bool& inTimer) : m_InTimer(inTimer) { m_InTimer = true; }
    ~WalkScope() { m_InTimer = false; }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

private:
    bool& m_InTimer;
};

} // namespace

TScheduler::TScheduler(const DateTimeFormat& format, LineWriter writer)
    : m_hSchFileAccess(kSchFileMutexName), m_Rows(format), m_Writer(std::move(writer))
{
}

WalkReport TScheduler::Walk(SerialDateTime now)
{
    const WalkScope scope(m_InTimer);
    WalkReport report;
    std::vector<std::string>& problems = report.problems;
    for (int position = 0; position < m_Rows.Count(); ++position) {
        ScheduleRow& row = m_Rows.At(position);
        try {
            if (!row.defectReported) {
                if (const auto defect = row.event->Defect()) {
                    row.defectReported = true;
                    problems.push_back(TSchEvent::DefectReport(row.caption, *defect));
                }
            }
            if (row.event->UpdateState(m_Suspend, now))
                QueueLineWrite(*row.event->DrivenLine(), row.caption);
            m_Rows.RefreshTexts(row, now);
        } catch (const std::exception& error) {
            if (!row.defectReported) {
                row.defectReported = true;
                problems.push_back("Scheduled event \"" + row.caption + "\" cannot be evaluated: " + error.what());
            }
        }
    }
    report.switched = WritePendingLines();
    return report;
}

std::vector<LineSwitch> TScheduler::SuspendWalk(SerialDateTime now)
{
    const WalkScope scope(m_InTimer);
    m_Suspend = true;
    for (int position = 0; position < m_Rows.Count(); ++position) {
        const ScheduleRow& row = m_Rows.At(position);
        try {
            if (row.event->UpdateState(true, now))
                QueueLineWrite(*row.event->DrivenLine(), row.caption);
        } catch (const std::exception&) {
            // a damaged record holds no line on
        }
    }
    return WritePendingLines();
}

Result<IniLinesRead> TScheduler::ReadLineTable(LoggerIniFile& ini)
{
    Result<IniLinesRead> read = ini.ReadIniLines();
    if (!read.FailedToAccess())
        m_IniLines = read->lines;
    m_IniLineCount = read->found;
    m_Suspend = m_IniLineCount == 0;
    return read;
}

Result<> TScheduler::LoadSchEvents(const std::string& path, SerialDateTime now)
{
    auto read = ReadScheduleFile(path, m_hSchFileAccess);
    if (!read.Ok()) {
        m_Rows.Clear();
        return *read.Fault();
    }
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

void TScheduler::QueueLineWrite(const tIniLine& line, std::string event)
{
    m_PendingLines.at(static_cast<std::size_t>(line.Index)) = LineSwitch{line, std::move(event)};
}

std::vector<LineSwitch> TScheduler::WritePendingLines()
{
    if (std::ranges::none_of(m_PendingLines, [](const auto& pending) { return pending.has_value(); }))
        return {};
    // Taken once the file is read, after any wait: what is written is each
    // line's last decision.
    std::vector<LineSwitch> taken;
    const Result<IniLinesWritten> result = m_Writer([&] {
        taken.clear();
        std::vector<tIniLine> lines;
        for (const auto& pending : m_PendingLines) {
            if (pending) {
                taken.push_back(*pending);
                lines.push_back(pending->line);
            }
        }
        return lines;
    });
    if (result.FailedToAccess())
        return {};
    // A record that was refused is not tried again at every tick: it was
    // reported, and its line's next decision brings it back.
    std::vector<LineSwitch> switched;
    for (const LineSwitch& done : taken) {
        auto& pending = m_PendingLines[static_cast<std::size_t>(done.line.Index)];
        if (pending && pending->line == done.line)
            pending.reset();
        if (std::ranges::find(result->written, done.line) != result->written.end())
            switched.push_back(done);
    }
    return switched;
}

void TScheduler::SwitchLineOff(TSchEvent& event, std::int32_t index)
{
    // A record from a file may name a line it does not hold; there is nothing to switch then.
    if (index < 0 || index >= std::min(event.LineCount, kMaxLines))
        return;
    event.Lines[static_cast<std::size_t>(index)].Recording = false;
    QueueLineWrite(event.Lines[static_cast<std::size_t>(index)], GetFixedText(event.Name));
    WritePendingLines();
}

} // namespace korvane

/*
 * Drives one TScheduler for the windowless service. The constructor reads logger.ini's line table
 * and loads the schedule. Each Tick reloads a changed schedule, rereads the line table while it
 * holds no lines, walks, checks logger.ini for changes made outside Korvane, and publishes status
 * and metrics. The scheduler writes through WriteLines and reports every outcome to Record; Record
 * and RecordOutside log each switch, count it and append it to the history journal. m_Now holds
 * the current tick's moment for messages written inside those callbacks. Status and metrics files
 * are rewritten only when their text changes.
 */
#include "service/SchedulerService.h"

#include "platform/Clock.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace korvane {
namespace {

constexpr const char* kIniSource = "logger.ini";

// The rows' texts, which the service shows nowhere, in korvanectl's form.
const DateTimeFormat kListFormat{"yyyy-MM-dd", "HH:mm:ss"};

constexpr std::string_view kProgram = "korvaned";

// The line number in the status counts from 1.
LineStatus LineStatusOf(const tIniLine& line, const std::string& event)
{
    return {line.Index + 1, LineSectionName(line.Index), GetFixedText(line.ChannelName),
            std::string(ModeTextOf(line)), event};
}

} // namespace

SchedulerService::SchedulerService(ServicePaths paths, ServiceLog& log, SerialDateTime now)
    : m_Paths(std::move(paths)), m_Log(log), m_Journal(JournalPathFor(m_Paths.schedule)),
      m_Watch(m_Journal.Path()),
      m_Scheduler(kListFormat, [this](const auto& currentLines) { return WriteLines(currentLines); }), m_Now(now),
      m_Since(MomentText(now))
{
    // The observer is set before the first load, so switches made while loading are recorded too.
    m_Scheduler.SetSwitchObserver([this](const std::vector<LineSwitch>& switches) { Record(switches); });
    m_Log.Write(now, "korvaned " + std::to_string(getpid()) + " runs the schedule " + m_Paths.schedule + " on "
                         + m_Paths.ini);
    // The line table is read before the schedule, then the first status is published.
    ReadLineTable(now);
    LoadIfChanged(now, true);
    Publish();
}

void SchedulerService::Tick(SerialDateTime now)
{
    // m_Now is set first, so messages written from inside the scheduler's callbacks carry this
    // tick's time.
    m_Now = now;
    LoadIfChanged(now, false);
    // While no line section has been found, the table is reread on every tick; a logger.ini that
    // gains one is picked up, and the scheduler leaves suspension.
    if (m_Scheduler.m_IniLineCount == 0)
        ReadLineTable(now);
    const WalkReport report = m_Scheduler.Walk(now);
    // Seconds since the epoch, for the metrics' last-walk value.
    m_LastWalk = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (const std::string& problem : report.problems)
        m_Log.Write(now, "problem: " + problem);
    LoggerIniFile ini(m_Paths.ini, [] { return false; });
    // After the walk, a fresh look at logger.ini finds changes made outside, which are logged and
    // recorded.
    RecordOutside(m_Watch.Look(ini));
    Publish();
}

void SchedulerService::Reload(SerialDateTime now)
{
    m_Now = now;
    LoadIfChanged(now, true);
    Publish();
}

void SchedulerService::Stop(SerialDateTime now)
{
    m_Now = now;
    // Every line an event holds on is switched off through the same writer and observer.
    m_Scheduler.SuspendWalk(now);
    // The file stays: its last walk, growing old, tells that none follows.
    PublishMetrics();
    // The stop message takes the clock's time, after the last write.
    m_Log.Write(CurrentClock().Now(), "stopped");
}

Result<IniLinesWritten> SchedulerService::WriteLines(const std::function<std::vector<tIniLine>()>& currentLines)
{
    // One try per tick: the next tick tries again, with the lines as they are then.
    LoggerIniFile ini(m_Paths.ini, [] { return false; });
    // On failed access the failure is counted and logged, and it is returned so the scheduler
    // keeps the records pending.
    Result<IniLinesWritten> written = ini.WriteIniLines(currentLines);
    if (written.FailedToAccess()) {
        m_Counters.CountIniFailure();
        m_Log.Problem(m_Now, kIniSource, written.Message() + ": " + m_Paths.ini);
        return written;
    }
    m_Log.Solved(m_Now, kIniSource);
    for (const std::string& refusal : written->refusals)
        m_Log.Write(m_Now, "problem: " + refusal);
    // The watch is given what was written; any outside changes it returns are logged and recorded.
    RecordOutside(m_Watch.Wrote(written.Value(), m_Paths.ini));
    return written;
}

void SchedulerService::ReadLineTable(SerialDateTime now)
{
    LoggerIniFile ini(m_Paths.ini, [] { return false; });
    const Result<IniLinesRead> read = m_Scheduler.ReadLineTable(ini);
    // A failed read is counted and logged, and the watch keeps its previous base.
    if (!read.Ok()) {
        m_Counters.CountIniFailure();
        m_Log.Problem(now, kIniSource, read.Message() + ": " + m_Paths.ini);
        return;
    }
    m_Watch.Rebase(read.Value(), m_Paths.ini);
    if (read->found == 0)
        m_Log.Problem(now, kIniSource, m_Paths.ini + " has no line section; no line is switched");
    else
        m_Log.Solved(now, kIniSource);
}

// With force false, the schedule is reloaded only when the file's identity differs from the one
// last taken; the constructor and SIGHUP pass true.
void SchedulerService::LoadIfChanged(SerialDateTime now, bool force)
{
    const FileIdentity identity = IdentityOf(m_Paths.schedule);
    if (!force && m_ScheduleLoaded && identity == m_LoadedSchedule)
        return;
    const bool first = !m_ScheduleLoaded;
    // The identity is stored before the read, so a file that fails to read is not tried again
    // until it changes or a reload is forced.
    m_LoadedSchedule = identity;
    m_ScheduleLoaded = true;
    // On the first load a missing file still goes through the reload, which leaves an empty
    // schedule.
    if (!identity.exists) {
        // A file that goes away, as it does for a moment under a copy that
        // is not a rename, is no order to stop every recording.
        m_Log.Problem(now, "schedule",
                      "no schedule file at " + m_Paths.schedule + (first ? "" : "; the previous schedule runs on"));
        if (!first)
            return;
    }
    // A failed reload keeps the previous rows running.
    const Result<std::vector<LineSwitch>> loaded = m_Scheduler.ReloadSchEvents(m_Paths.schedule, now);
    if (!loaded.Ok()) {
        m_Log.Problem(now, "schedule",
                      loaded.Message() + ": " + m_Paths.schedule + (first ? "" : "; the previous schedule runs on"));
        return;
    }
    // Solved is called only when the file exists, so the missing-file problem stays current.
    if (identity.exists)
        m_Log.Solved(now, "schedule");
    m_Log.Write(now, "schedule " + m_Paths.schedule + ": " + std::to_string(m_Scheduler.Rows().Count()) + " events");
}

void SchedulerService::Record(const std::vector<LineSwitch>& switches)
{
    const SerialDateTime ended = CurrentClock().Now();
    std::vector<SwitchEntry> entries;
    for (const LineSwitch& done : switches) {
        const LineStatus line = LineStatusOf(done.line, done.event);
        // A switch the schedule did not time counts from the tick that made it.
        const double latency = std::max(0.0, (ended - done.due.value_or(m_Now)) * kMillisecondsPerDay);
        const std::string what = "line " + std::to_string(line.line) + " (" + line.section + ") \"" + line.channel
            + "\" -> " + line.mode + ", event \"" + done.event + "\"";
        if (done.failure) {
            m_Log.Write(ended, what + " not switched: " + *done.failure);
        } else {
            char after[32];
            std::snprintf(after, sizeof after, "%.1f ms", latency);
            m_Log.Write(ended, what + ", in the file " + after + " after due");
            // Latency is rounded to a tenth of a millisecond, so 12.54 becomes 12.5.
            m_LastSwitch = SwitchStatus{line, MomentText(ended), std::round(latency * 10) / 10};
        }
        // Latency is counted in seconds, and only for switches with a due second.
        m_Counters.CountSwitch(done.cause, !done.failure, done.due ? std::optional(latency / 1000) : std::nullopt);
        entries.push_back(EntryOf(done, ended, kProgram));
    }
    AppendToHistory(entries);
}

void SchedulerService::RecordOutside(const std::vector<OutsideChange>& changes)
{
    const SerialDateTime found = CurrentClock().Now();
    std::vector<SwitchEntry> entries;
    // Each change is counted as an Outside switch.
    for (const OutsideChange& change : changes) {
        const SwitchEntry entry = EntryOf(change, found, kProgram);
        m_Log.Write(found, "line " + std::to_string(entry.line) + " (" + entry.section + ") changed outside Korvane: \""
                               + entry.channel + "\" " + entry.previous.value_or("") + " -> " + entry.mode);
        entries.push_back(entry);
        m_Counters.CountSwitch(SwitchCause::Outside, true);
    }
    AppendToHistory(entries);
}

void SchedulerService::AppendToHistory(const std::vector<SwitchEntry>& entries)
{
    // With nothing to append, the journal is not touched and no problem is marked solved.
    if (entries.empty())
        return;
    // The switch is made whatever becomes of its entry.
    if (const Result<> appended = m_Journal.Append(entries); appended.Ok())
        m_Log.Solved(m_Now, "history");
    else
        m_Log.Problem(m_Now, "history", appended.Message());
}

ServiceStatus SchedulerService::Status() const
{
    ServiceStatus status;
    status.pid = static_cast<long>(getpid());
    status.since = m_Since;
    status.ini = m_Paths.ini;
    status.schedule = m_Paths.schedule;
    const ScheduleList& rows = m_Scheduler.Rows();
    for (int position = 0; position < rows.Count(); ++position) {
        const ScheduleRow& row = rows.At(position);
        // Only lines an event holds on, with Recording set, are listed.
        if (const tIniLine* line = row.event->DrivenLine(); line && line->Recording)
            status.lines.push_back(LineStatusOf(*line, row.caption));
    }
    status.lastSwitch = m_LastSwitch;
    for (const OutsideChange& change : m_Watch.ChangedOutside()) {
        // A line with no current record shows an empty channel and mode.
        const IniLineText now = change.now.value_or(IniLineText{});
        status.changedOutside.push_back({change.index + 1, LineSectionName(change.index), now.channel, now.mode,
                                         change.previous ? change.previous->mode : ""});
    }
    // The error field is set only while a problem is current.
    if (const std::string problem = m_Log.CurrentProblem(); !problem.empty())
        status.error = problem;
    return status;
}

void SchedulerService::Publish()
{
    // The metrics first: a problem with them is in the status at once.
    PublishMetrics();
    const std::string text = StatusJson(Status());
    // m_Published changes only after a successful write, so a failed write is tried again at the
    // next publish.
    if (text == m_Published)
        return;
    if (ReplaceFileDurably(m_Paths.status, text).status == WriteStatus::Ok) {
        m_Published = text;
        m_Log.Solved(m_Now, "status");
    } else {
        m_Log.Problem(m_Now, "status", "the status cannot be written to " + m_Paths.status);
    }
}

void SchedulerService::PublishMetrics()
{
    // An empty metrics path turns metrics off.
    if (m_Paths.metrics.empty())
        return;
    const std::string text = MetricsText(m_Counters, {m_Watch.Known(), m_Log.HasProblem(kIniSource), m_LastWalk});
    if (text == m_MetricsPublished)
        return;
    // Replaced by a rename, never synced: the collector reads a whole file
    // or the one before, and a version lost in a crash is written again
    // within a second of the next start.
    if (const FileWriteResult written = ReplaceFileAtomically(m_Paths.metrics, text);
        written.status == WriteStatus::Ok) {
        // As with the status, a failed write leaves the old text and is retried when publishing
        // next.
        m_MetricsPublished = text;
        m_Log.Solved(m_Now, "metrics");
    } else {
        m_Log.Problem(m_Now, "metrics",
                      "the metrics cannot be written to " + m_Paths.metrics + ": " + std::strerror(written.error));
    }
}

} // namespace korvane

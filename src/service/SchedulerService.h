#pragma once

#include "history/OutsideChangeWatch.h"
#include "history/SwitchJournal.h"
#include "platform/File.h"
#include "scheduler/Scheduler.h"
#include "service/ServiceLog.h"
#include "service/ServiceMetrics.h"
#include "service/ServiceStatus.h"

#include <string>

namespace korvane {

struct ServicePaths {
    std::string ini;
    std::string schedule;
    std::string status;
    std::string metrics; // empty: no metrics file
};

// The schedule run without a window. It never asks and never ends because
// of a file: a logger.ini that cannot be read or written is logged and tried
// again at the next tick, with the lines it owes written once it can be; a
// schedule file that changes on disk is taken again at the next tick, and a
// damaged or missing one leaves the running schedule as it is. Every switch,
// and every change of logger.ini made outside Korvane, goes to the switch
// history beside the schedule file, and is counted in the metrics file.
class SchedulerService {
public:
    SchedulerService(ServicePaths paths, ServiceLog& log, SerialDateTime now);

    // One tick at `now`: the schedule file again if it changed, the line
    // table again while none was read, then the walk.
    void Tick(SerialDateTime now);
    // Takes the schedule file again at once (SIGHUP).
    void Reload(SerialDateTime now);
    // Switches off every line the service holds on: the end of the service.
    void Stop(SerialDateTime now);

    const TScheduler& Scheduler() const { return m_Scheduler; }
    // The status as it is now.
    ServiceStatus Status() const;

private:
    Result<IniLinesWritten> WriteLines(const std::function<std::vector<tIniLine>()>& currentLines);
    void ReadLineTable(SerialDateTime now);
    void LoadIfChanged(SerialDateTime now, bool force);
    // Logs each switch, remembers the last written and appends them all to
    // the switch history.
    void Record(const std::vector<LineSwitch>& switches);
    void RecordOutside(const std::vector<OutsideChange>& changes);
    void AppendToHistory(const std::vector<SwitchEntry>& entries);
    // Replaces the metrics file and the status file when they changed.
    void Publish();
    void PublishMetrics();

    ServicePaths m_Paths;
    ServiceLog& m_Log;
    SwitchJournal m_Journal;
    OutsideChangeWatch m_Watch;
    TScheduler m_Scheduler;
    SerialDateTime m_Now;
    std::string m_Since;
    FileIdentity m_LoadedSchedule;
    bool m_ScheduleLoaded = false;
    std::optional<SwitchStatus> m_LastSwitch;
    std::string m_Published;
    ServiceCounters m_Counters;
    std::optional<double> m_LastWalk; // Unix seconds
    std::string m_MetricsPublished;
};

} // namespace korvane

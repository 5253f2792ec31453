#include "ui/Main.h"

#include "options/Options.h"
#include "platform/Clock.h"
#include "prompter/Prompter.h"
#include "ui/IniFileQuestions.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace korvane {
namespace {

constexpr int kTickInterval = 1000;
// Ticks come this long after a full second of the clock, so that a change
// due at a full second is made within milliseconds of it.
constexpr int kTickPhase = 10;
// How far a tick may stray from its phase before the timer is set anew.
constexpr int kTickSlack = 40;

} // namespace

void TMainForm::TimerTimer()
{
    // While logger.ini is waited for, by this walk or by a command, the tick
    // evaluates nothing: what it decided could not be written before the
    // access under way has ended.
    if (m_Scheduler->m_InTimer || m_InIniAccess > 0)
        return;
    const HandlerScope handler(*this);
    WatchService();
    RefreshOverlaps();
    const std::vector<std::string> problems = m_Scheduler->Walk(CurrentClock().Now()).problems;
    LookForOutsideChanges();
    Events().Sort(m_SortColumn);
    TickTimeline();
    TickTray();
    PhaseTimer();
    for (const std::string& problem : problems)
        ShowErrorBox(problem);
}

Result<IniLinesWritten> TMainForm::WriteIniLines(const std::function<std::vector<tIniLine>()>& currentLines)
{
    // Beside korvaned the lines are the service's to write: the window's
    // decisions only show in its list.
    if (m_BesideService) {
        IniLinesWritten shown;
        shown.written = currentLines();
        return shown;
    }
    const IniAccessScope access(m_InIniAccess);
    Result<IniLinesWritten> written = AccessIniFileAsking<IniLinesWritten>([&](LoggerIniFile& ini) {
        Result<IniLinesWritten> attempt = ini.WriteIniLines(currentLines);
        // Recorded before the question, whose No ends the program.
        if (attempt.FailedToAccess())
            m_Scheduler->RecordUnreached(attempt.Message());
        for (const std::string& refusal : attempt->refusals)
            ShowErrorBox(refusal);
        return attempt;
    });
    if (!written.FailedToAccess() && m_Watch)
        RecordOutside(m_Watch->Wrote(written.Value(), g_Options.m_IniFile));
    if (written.FailedToAccess()) {
        std::string lines;
        for (const tIniLine& line : currentLines())
            lines += (lines.empty() ? "" : ", ") + LineSectionName(line.Index);
        std::fprintf(stderr, "Korvane: %s could not be reached; not switched: %s\n", g_Options.m_IniFile.c_str(),
                     lines.c_str());
    }
    return written;
}

void TMainForm::ReadLineTable()
{
    m_Timer->stop();
    {
        const IniAccessScope access(m_InIniAccess);
        const Result<IniLinesRead> read = AccessIniFileAsking<IniLinesRead>(
            [this](LoggerIniFile& ini) { return m_Scheduler->ReadLineTable(ini); });
        StartOutsideWatch(read);
        if (!read.Ok() && !read.FailedToAccess())
            ShowErrorBox(read.Message());
    }
    PhaseTimer();
}

void TMainForm::PhaseTimer()
{
    const int millisecond = CivilFromSerial(CurrentClock().Now()).millisecond;
    int delay = kTickInterval + kTickPhase - millisecond;
    if (std::abs(delay - kTickInterval) <= kTickSlack)
        delay = kTickInterval;
    if (!m_Timer->isActive() || m_Timer->interval() != delay)
        m_Timer->start(delay);
}

} // namespace korvane

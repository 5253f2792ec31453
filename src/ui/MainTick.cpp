#include "ui/Main.h"

#include "loggerconfig/IniParser.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

#include <QTimer>

#include <algorithm>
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

void TMainForm::TimerTimer()
{
    // While logger.ini is waited for, by this walk or by a command, the tick
    // evaluates nothing: what it decided could not be written before the
    // access under way has ended.
    if (m_InTimer || m_InIniAccess > 0)
        return;
    const HandlerScope handler(*this);
    const std::vector<std::string> problems = Walk();
    PhaseTimer();
    for (const std::string& problem : problems)
        ShowErrorBox(problem);
}

std::vector<std::string> TMainForm::Walk()
{
    const WalkScope scope(m_InTimer);
    std::vector<std::string> problems;
    // The lines whose state changed are written in one rewrite of logger.ini
    // once every row has been judged: with many lines due at the same
    // second, the last one switches as soon as the first.
    for (int position = 0; position < m_List->Count(); ++position) {
        EventListModel::Row& row = m_List->At(position);
        try {
            if (!row.defectReported) {
                if (const auto defect = row.event->Defect()) {
                    row.defectReported = true;
                    problems.push_back(TSchEvent::DefectReport(row.caption, *defect));
                }
            }
            if (row.event->UpdateState(m_Suspend))
                QueueLineWrite(*row.event->DrivenLine());
            m_List->RefreshTexts(row);
        } catch (const std::exception& error) {
            if (!row.defectReported) {
                row.defectReported = true;
                problems.push_back("Scheduled event \"" + row.caption + "\" cannot be evaluated: " + error.what());
            }
        }
    }
    WritePendingLines();
    m_List->Sort(m_SortColumn);
    return problems;
}

void TMainForm::QueueLineWrite(const tIniLine& line)
{
    m_PendingLines.at(static_cast<std::size_t>(line.Index)) = line;
}

bool TMainForm::WritePendingLines()
{
    if (std::ranges::none_of(m_PendingLines, [](const auto& line) { return line.has_value(); }))
        return true;
    const IniAccessScope access(m_InIniAccess);
    // Taken once the file is read, after any wait: what is written is each
    // line's last decision.
    std::vector<tIniLine> taken;
    TIniParser parser;
    const bool written = parser.WriteIniLines([&] {
        taken.clear();
        for (const auto& line : m_PendingLines)
            if (line)
                taken.push_back(*line);
        return taken;
    });
    if (!written) {
        std::string lines;
        for (const auto& line : m_PendingLines)
            if (line)
                lines += (lines.empty() ? "" : ", ") + LineSectionName(line->Index);
        std::fprintf(stderr, "Korvane: %s could not be reached; not switched: %s\n", parser.FileName().c_str(),
                     lines.c_str());
        return false;
    }
    for (const tIniLine& line : taken) {
        auto& pending = m_PendingLines[static_cast<std::size_t>(line.Index)];
        if (pending == line)
            pending.reset();
    }
    return true;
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

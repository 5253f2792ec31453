#include "ui/Main.h"

#include "loggerconfig/IniParser.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

#include <QTimer>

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
    if (m_InTimer)
        return;
    const std::vector<std::string> problems = Walk();
    PhaseTimer();
    for (const std::string& problem : problems)
        ShowErrorBox(problem);
    if (m_CloseDeferred) {
        m_CloseDeferred = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

std::vector<std::string> TMainForm::Walk()
{
    const WalkScope scope(m_InTimer);
    std::vector<std::string> problems;
    // Copies of the lines whose state changed, written in one rewrite of
    // logger.ini once every row has been judged: with many lines due at the
    // same second, the last one switches as soon as the first.
    std::vector<tIniLine> changedLines;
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
                changedLines.push_back(*row.event->DrivenLine());
            m_List->RefreshTexts(row);
        } catch (const std::exception& error) {
            if (!row.defectReported) {
                row.defectReported = true;
                problems.push_back("Scheduled event \"" + row.caption + "\" cannot be evaluated: " + error.what());
            }
        }
    }
    // The write may wait for the file and let commands run meanwhile; they
    // find every row already judged.
    if (!changedLines.empty()) {
        TIniParser parser;
        parser.WriteIniLines(changedLines);
    }
    m_List->Sort(m_SortColumn);
    return problems;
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

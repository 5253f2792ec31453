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

std::string EventProblem(const EventListModel::Row& row, const std::string& what)
{
    return "Scheduled event \"" + row.caption + "\" " + what;
}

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
    // Writing a line lets commands run, and they may add or remove rows: the
    // walk goes by the rows that existed when it began and finds each one
    // again before it touches it.
    for (const EventListModel::RowId id : m_List->RowIds()) {
        EventListModel::Row* row = m_List->Find(id);
        if (!row)
            continue;
        try {
            if (!row->defectReported) {
                if (const auto defect = row->event->Defect()) {
                    row->defectReported = true;
                    problems.push_back(EventProblem(*row, "is damaged and never switches its line on: " + *defect));
                }
            }
            if (row->event->UpdateState(m_Suspend)) {
                // A copy: the event may be gone by the time the write reads it.
                const tIniLine line = *row->event->DrivenLine();
                TIniParser parser;
                parser.WriteIniLine(&line);
                row = m_List->Find(id);
                if (!row)
                    continue;
            }
            m_List->RefreshTexts(*row);
        } catch (const std::exception& error) {
            row = m_List->Find(id);
            if (row && !row->defectReported) {
                row->defectReported = true;
                problems.push_back(EventProblem(*row, std::string("cannot be evaluated: ") + error.what()));
            }
        }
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

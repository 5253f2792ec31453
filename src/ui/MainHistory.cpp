// What the window records of the lines: every switch it makes goes to the
// switch history beside the schedule file, and a change of logger.ini made
// outside Korvane is recorded and shown in the status bar until the line is
// written again.
#include "ui/Main.h"

#include "history/SwitchJournal.h"
#include "options/Options.h"
#include "platform/Clock.h"
#include "prompter/Prompter.h"
#include "ui_Main.h"

#include <QLabel>
#include <QStringList>
#include <QTimer>

#include <cstdio>

namespace korvane {
namespace {

constexpr std::string_view kProgram = "korvane";

// The history's entries of switches or changes that ended just now.
template <typename Change>
std::vector<SwitchEntry> EntriesNow(const std::vector<Change>& changes)
{
    const SerialDateTime now = CurrentClock().Now();
    std::vector<SwitchEntry> entries;
    for (const Change& change : changes)
        entries.push_back(EntryOf(change, now, kProgram));
    return entries;
}

} // namespace

void TMainForm::RecordSwitches(const std::vector<LineSwitch>& switches)
{
    // Beside korvaned no decision of the window reaches the file.
    if (!m_BesideService)
        AppendToHistory(EntriesNow(switches));
}

void TMainForm::RecordOutside(const std::vector<OutsideChange>& changes)
{
    AppendToHistory(EntriesNow(changes));
}

void TMainForm::AppendToHistory(const std::vector<SwitchEntry>& entries)
{
    if (entries.empty())
        return;
    const Result<> appended = SwitchJournal(JournalPathFor(SchFile())).Append(entries);
    if (appended.Ok()) {
        m_HistoryFailing = false;
        return;
    }
    std::fprintf(stderr, "Korvane: %s\n", appended.Message().c_str());
    if (std::exchange(m_HistoryFailing, true) || m_Closed)
        return;
    // Told once, after the handler under way: the switch has been made.
    QTimer::singleShot(0, this, [this, message = appended.Message()] {
        const HandlerScope handler(*this);
        ShowErrorBox(message);
    });
}

void TMainForm::StartOutsideWatch(const Result<IniLinesRead>& read)
{
    m_Watch = std::make_unique<OutsideChangeWatch>(JournalPathFor(SchFile()));
    if (read.Ok())
        m_Watch->Rebase(read.Value(), g_Options.m_IniFile);
    ShowChangedOutside();
}

void TMainForm::LookForOutsideChanges()
{
    if (!m_Watch || m_BesideService)
        return;
    LoggerIniFile ini(g_Options.m_IniFile, [] { return false; });
    RecordOutside(m_Watch->Look(ini));
    ShowChangedOutside();
}

void TMainForm::ShowChangedOutside()
{
    QStringList lines;
    for (const OutsideChange& change : m_Watch ? m_Watch->ChangedOutside() : std::vector<OutsideChange>{}) {
        const QString now = change.now ? QString::fromStdString(change.now->mode) : QStringLiteral("removed");
        const QString before = change.previous ? QString::fromStdString(change.previous->mode) : QStringLiteral("none");
        lines << QStringLiteral("%1 %2 (was %3)").arg(QString::fromStdString(LineSectionName(change.index)), now, before);
    }
    if (lines.isEmpty()) {
        if (m_OutsideLabel)
            m_OutsideLabel->hide();
        return;
    }
    if (!m_OutsideLabel) {
        m_OutsideLabel = new QLabel(this);
        m_OutsideLabel->setObjectName(QStringLiteral("OutsideLabel"));
        ui->StatusBar->addWidget(m_OutsideLabel);
    }
    m_OutsideLabel->setText(QStringLiteral("Changed outside Korvane: ") + lines.join(QStringLiteral(", ")));
    m_OutsideLabel->setToolTip(QStringLiteral("Korvane writes these lines again when their events next switch them"));
    m_OutsideLabel->show();
}

} // namespace korvane

#include "ui/Main.h"

#include "loggerconfig/IniParser.h"
#include "options/Options.h"
#include "ui/OptionsDialog.h"
#include "ui/Properties.h"
#include "ui_Main.h"

#include <QTimer>

namespace korvane {
namespace {

// How often a change of paths looks again whether the walk it waits for is over.
constexpr int kPathChangeRetry = 50;

// Writes line `index` of `event` as "disable". The write goes from a copy:
// while it waits for logger.ini, commands may change or delete the event.
void WriteLineOff(TSchEvent& event, std::int32_t index, TIniParser& parser)
{
    // A record from a file may name a line it does not hold; there is nothing to switch then.
    if (index < 0 || index >= std::min(event.LineCount, kMaxLines))
        return;
    event.Lines[index].Recording = false;
    const tIniLine line = event.Lines[index];
    parser.WriteIniLine(&line);
}

} // namespace

void TMainForm::aTaskNewExecute()
{
    std::unique_ptr<TSchEvent> event;
    {
        TPropForm dialog(this, nullptr, m_IniLines.data(), m_IniLineCount);
        if (dialog.exec() != QDialog::Accepted)
            return;
        m_Modified = true;
        event.reset(dialog.GetEvent());
    }
    if (!event)
        return;
    EventListModel::Row& row = m_List->Append(std::move(event));
    m_List->NameRow(row, GetFixedText(row.event->Name));
    const EventListModel::RowId id = row.id;
    {
        TIniParser parser;
        WriteLineOff(*row.event, row.event->LineIndex, parser);
    }
    if (EventListModel::Row* added = m_List->Find(id))
        m_List->RefreshTexts(*added);
    m_List->Sort(m_SortColumn);
}

void TMainForm::aTaskOptionsExecute()
{
    const QModelIndexList selected = ui->ListView->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    EventListModel::Row& selectedRow = m_List->At(selected.constFirst().row());
    const EventListModel::RowId id = selectedRow.id;
    const std::int32_t oldLine = selectedRow.event->LineIndex;
    {
        TPropForm dialog(this, selectedRow.event.get(), m_IniLines.data(), m_IniLineCount);
        if (dialog.exec() != QDialog::Accepted) {
            SwitchOffAbandonedLine(id, oldLine);
            return;
        }
        m_Modified = true;
    }
    // Every write below may let other commands run: the row is looked up
    // again after each.
    EventListModel::Row* row = m_List->Find(id);
    if (!row)
        return;
    m_List->NameRow(*row, GetFixedText(row->event->Name));
    TIniParser parser;
    WriteLineOff(*row->event, oldLine, parser);
    if ((row = m_List->Find(id)))
        WriteLineOff(*row->event, row->event->LineIndex, parser);
    if ((row = m_List->Find(id)))
        m_List->RefreshTexts(*row);
    m_List->Sort(m_SortColumn);
}

void TMainForm::SwitchOffAbandonedLine(EventListModel::RowId id, std::int32_t oldLine)
{
    // A failed OK followed by Cancel may have moved the event to another line
    // already. The line it held on would then stay recording with nothing
    // left to switch it off.
    EventListModel::Row* row = m_List->Find(id);
    if (!row || row->event->LineIndex == oldLine || oldLine < 0 || oldLine >= kMaxLines
        || !row->event->Lines[oldLine].Recording)
        return;
    TIniParser parser;
    WriteLineOff(*row->event, oldLine, parser);
}

void TMainForm::aSettingsOptionsExecute()
{
    const std::string oldIniFile = g_Options.m_IniFile;
    const std::string oldSchFile = g_Options.m_SchFile;
    {
        TFOptions dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    m_Modified = true;
    const std::string newIniFile = g_Options.m_IniFile;
    const std::string newSchFile = g_Options.m_SchFile;
    g_Options.m_IniFile = oldIniFile;
    g_Options.m_SchFile = oldSchFile;
    ApplyNewPaths(newIniFile, newSchFile);
}

void TMainForm::ApplyNewPaths(const std::string& iniFile, const std::string& schFile)
{
    if (m_InTimer) {
        // The command runs inside a walk that waits for logger.ini: a suspend
        // walk now would switch nothing off and leave lines recording. The
        // old paths stay in force until that walk is over.
        QTimer::singleShot(kPathChangeRetry, this, [this, iniFile, schFile] { ApplyNewPaths(iniFile, schFile); });
        return;
    }
    const bool iniChanged = iniFile != g_Options.m_IniFile;
    const bool schChanged = schFile != g_Options.m_SchFile;

    m_Suspend = true;
    TimerTimer();
    if (schChanged)
        SaveSchEvents(false);
    m_Suspend = false;

    g_Options.m_IniFile = iniFile;
    g_Options.m_SchFile = schFile;
    if (iniChanged)
        ReadLineTable();
    if (schChanged)
        LoadSchEvents();
}

} // namespace korvane

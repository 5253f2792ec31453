/*
 * Carries out the commands that change the schedule: a new event, an edit of the selected one, and
 * new paths. Each is queued while another handler runs, and beside korvaned saves what it changed
 * as it ends. A new or edited event has its line switched off and its overlaps noted; new paths
 * take effect after a suspend walk under the old ones.
 */
#include "ui/Main.h"

#include "history/SwitchJournal.h"
#include "options/Options.h"
#include "platform/Clock.h"
#include "ui/OptionsDialog.h"
#include "ui/Properties.h"
#include "ui_Main.h"

namespace korvane {

void TMainForm::aTaskNewExecute()
{
    if (QueueWhileBusy(&TMainForm::aTaskNewExecute))
        return;
    const HandlerScope handler(*this);
    // Declared after the handler scope, so it is destroyed first: the save is made before any
    // queued request is started.
    const ServiceSave save(*this);
    std::unique_ptr<TSchEvent> event;
    {
        TPropForm dialog(this, nullptr, m_Scheduler->m_IniLines.data(), m_Scheduler->m_IniLineCount);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // Set only after Accept, so a Cancel leaves nothing for ServiceSave to save.
        m_Modified = true;
        event.reset(dialog.GetEvent());
    }
    if (!event)
        return;
    // Append takes ownership of the event and returns its row, which the later steps reuse.
    ScheduleRow& row = Events().Append(std::move(event));
    Events().NameRow(row, GetFixedText(row.event->Name));
    m_Scheduler->SwitchLineOff(*row.event, row.event->LineIndex);
    Events().RefreshTexts(row, CurrentClock().Now());
    Events().Sort(m_SortColumn);
    NoteOverlaps(*row.event);
}

void TMainForm::aTaskOptionsExecute()
{
    if (QueueWhileBusy(&TMainForm::aTaskOptionsExecute))
        return;
    const HandlerScope handler(*this);
    const ServiceSave save(*this);
    const QModelIndexList selected = ui->ListView->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    ScheduleRow& row = Events().At(selected.constFirst().row());
    const std::int32_t oldLine = row.event->LineIndex;
    {
        TPropForm dialog(this, row.event.get(), m_Scheduler->m_IniLines.data(), m_Scheduler->m_IniLineCount);
        if (dialog.exec() != QDialog::Accepted) {
            SwitchOffAbandonedLine(*row.event, oldLine);
            return;
        }
        m_Modified = true;
    }
    Events().NameRow(row, GetFixedText(row.event->Name));
    m_Scheduler->SwitchLineOff(*row.event, oldLine);
    m_Scheduler->SwitchLineOff(*row.event, row.event->LineIndex);
    Events().RefreshTexts(row, CurrentClock().Now());
    Events().Sort(m_SortColumn);
    NoteOverlaps(*row.event);
}

void TMainForm::SwitchOffAbandonedLine(TSchEvent& event, std::int32_t oldLine)
{
    // A failed OK followed by Cancel may have moved the event to another line
    // already. The line it held on would then stay recording with nothing
    // left to switch it off.
    if (event.LineIndex == oldLine || oldLine < 0 || oldLine >= kMaxLines || !event.Lines[oldLine].Recording)
        return;
    m_Scheduler->SwitchLineOff(event, oldLine);
}

void TMainForm::aSettingsOptionsExecute()
{
    if (QueueWhileBusy(&TMainForm::aSettingsOptionsExecute))
        return;
    const HandlerScope handler(*this);
    const ServiceSave save(*this);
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
    // The dialog wrote the new paths into g_Options; the old ones are put back so ApplyNewPaths
    // can compare them and walk under them first.
    g_Options.m_IniFile = oldIniFile;
    g_Options.m_SchFile = oldSchFile;
    ApplyNewPaths(newIniFile, newSchFile);
}

void TMainForm::ApplyNewPaths(const std::string& iniFile, const std::string& schFile)
{
    const bool iniChanged = iniFile != g_Options.m_IniFile;
    const bool schChanged = schFile != g_Options.m_SchFile;

    // The suspend walk switches lines off under the old logger.ini, and a changed schedule file
    // gets the list saved to the old one before the paths change.
    m_Scheduler->m_Suspend = true;
    TimerTimer();
    if (schChanged)
        SaveSchEvents(false);
    m_Scheduler->m_Suspend = false;

    g_Options.m_IniFile = iniFile;
    g_Options.m_SchFile = schFile;
    if (iniChanged)
        ReadLineTable();
    if (schChanged) {
        LoadSchEvents();
        RecomputeOverlaps();
        if (m_Watch)
            m_Watch->FollowJournalAt(JournalPathFor(SchFile()));
    }
}

} // namespace korvane

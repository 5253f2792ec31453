#include "ui/Main.h"

#include "options/Options.h"
#include "platform/Prompter.h"
#include "schedule/ScheduleFile.h"

namespace korvane {

void TMainForm::LoadSchEvents()
{
    try {
        auto events = ReadScheduleFile(g_Options.m_SchFile, m_hSchFileAccess);
        if (!events)
            return;
        m_List->Clear();
        for (auto& event : *events) {
            EventListModel::Row& row = m_List->Append(std::move(event));
            m_List->NameRow(row, GetFixedText(row.event->Name));
            m_List->RefreshTexts(row);
        }
        m_List->Sort(m_SortColumn);
    } catch (const std::exception& error) {
        m_List->Clear();
        ShowErrorBox(error.what());
    }
}

bool TMainForm::SaveSchEvents(bool showErrors)
{
    try {
        std::vector<const TSchEvent*> events;
        events.reserve(static_cast<std::size_t>(m_List->Count()));
        for (int position = 0; position < m_List->Count(); ++position)
            events.push_back(m_List->At(position).event.get());
        WriteScheduleFile(g_Options.m_SchFile, m_hSchFileAccess, events);
        return true;
    } catch (const std::exception& error) {
        if (showErrors)
            ShowErrorBox(error.what());
        return false;
    }
}

} // namespace korvane

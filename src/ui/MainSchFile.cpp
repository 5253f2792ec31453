/*
 * Loads and saves the event list through the scheduler at SchFile(), showing failures in an error
 * box; only a save that worked clears the unsaved mark.
 */
#include "ui/Main.h"

#include "platform/Clock.h"
#include "prompter/Prompter.h"

namespace korvane {

void TMainForm::LoadSchEvents()
{
    const Result<> loaded = m_Scheduler->LoadSchEvents(SchFile(), CurrentClock().Now());
    if (!loaded.Ok()) {
        ShowErrorBox(loaded.Message());
        return;
    }
    Events().Sort(m_SortColumn);
}

void TMainForm::aFileSaveExecute()
{
    if (QueueWhileBusy(&TMainForm::aFileSaveExecute))
        return;
    const HandlerScope handler(*this);
    if (SaveSchEvents(true))
        m_Modified = false;
}

bool TMainForm::SaveSchEvents(bool showErrors)
{
    const Result<> saved = m_Scheduler->SaveSchEvents(SchFile());
    // With showErrors false a failure is only returned, as during a change of paths.
    if (!saved.Ok() && showErrors)
        ShowErrorBox(saved.Message());
    return saved.Ok();
}

} // namespace korvane

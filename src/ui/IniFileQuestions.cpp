#include "ui/IniFileQuestions.h"

#include "prompter/Prompter.h"

namespace korvane {

bool KeepTryingIniFile()
{
    Prompter& prompter = CurrentPrompter();
    if (prompter.EndRequested())
        return false;
    prompter.ProcessEvents();
    return true;
}

bool BrowseForIniFile(const std::string& failure)
{
    Prompter& prompter = CurrentPrompter();
    for (;;) {
        // A program told to end while the question was on screen has had it
        // dismissed: that is no answer, and the program ends its own way.
        if (prompter.EndRequested())
            return false;
        if (!prompter.AskYesNo(failure + ". Would you like to browse for it?", "Warning", g_Options.m_IniFile)) {
            if (prompter.EndRequested())
                return false;
            prompter.ExitNow(3);
        }
        const auto path = prompter.BrowseExistingFile(g_Options.m_IniFile, "Any file (*.*)|*.*");
        if (!path)
            continue;
        if (!FitsPathField(*path)) {
            ShowErrorBox(kPathTooLongMessage);
            continue;
        }
        g_Options.m_IniFile = *path;
        return true;
    }
}

} // namespace korvane

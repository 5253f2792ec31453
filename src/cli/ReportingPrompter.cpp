/*
 * Passes every Prompter call on to the wrapped console prompter. It keeps the text of the first
 * error shown until ForgetErrors clears it.
 */
#include "cli/ReportingPrompter.h"

#include <cstdlib>

namespace korvane {

void ReportingPrompter::ShowError(const std::string& text, const std::string& caption)
{
    // Later errors are still shown but not kept, so FirstError stays the earliest one since the
    // last ForgetErrors.
    if (!m_FirstError)
        m_FirstError = text;
    m_Console.ShowError(text, caption);
}

bool ReportingPrompter::AskYesNo(const std::string& question, const std::string& caption)
{
    return m_Console.AskYesNo(question, caption);
}

Prompter::Answer ReportingPrompter::AskYesNoCancel(const std::string& question, const std::string& caption)
{
    return m_Console.AskYesNoCancel(question, caption);
}

std::optional<std::string> ReportingPrompter::BrowseExistingFile(const std::string& initialPath,
                                                                 const std::string& filter)
{
    return m_Console.BrowseExistingFile(initialPath, filter);
}

void ReportingPrompter::ProcessEvents()
{
    m_Console.ProcessEvents();
}

void ReportingPrompter::ExitNow(int status)
{
    m_Console.ExitNow(status);
    std::abort(); // not reached: the compiler cannot see through the virtual call
}

} // namespace korvane

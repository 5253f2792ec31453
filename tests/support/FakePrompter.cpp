/*
 * Implements the scripted prompter: each call appends a Shown record, then the questions and the
 * browse dialog take the next queued answer, falling back to a refusal when their queue is empty.
 * Errors() filters the records back down to the error texts.
 */
#include "FakePrompter.h"

namespace korvane::test {

std::vector<std::string> FakePrompter::Errors() const
{
    std::vector<std::string> errors;
    for (const auto& entry : shown)
        if (entry.kind == "error")
            errors.push_back(entry.text);
    return errors;
}

void FakePrompter::ShowError(const std::string& text, const std::string& caption)
{
    shown.push_back({"error", text, caption});
}

bool FakePrompter::AskYesNo(const std::string& question, const std::string& caption, const std::string& details)
{
    shown.push_back({"yesno", question, caption, details});
    // onQuestion runs before the queue is checked, so a callback may still push the answer to this
    // very question.
    if (onQuestion)
        onQuestion();
    if (yesNoAnswers.empty())
        return false;
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

Prompter::Answer FakePrompter::AskYesNoCancel(const std::string& question, const std::string& caption)
{
    shown.push_back({"yesnocancel", question, caption});
    if (onQuestion)
        onQuestion();
    if (yesNoCancelAnswers.empty())
        return Answer::Cancel;
    const Answer answer = yesNoCancelAnswers.front();
    yesNoCancelAnswers.pop_front();
    return answer;
}

std::optional<std::string> FakePrompter::BrowseExistingFile(const std::string& initialPath,
                                                            const std::string& filter)
{
    shown.push_back({"browse", initialPath, filter});
    // Browsing records its call but runs no onQuestion callback.
    if (browseAnswers.empty())
        return std::nullopt;
    auto answer = browseAnswers.front();
    browseAnswers.pop_front();
    return answer;
}

void FakePrompter::ProcessEvents()
{
    ++processEventsCalls;
    if (onProcessEvents)
        onProcessEvents();
}

void FakePrompter::ExitNow(int status)
{
    // Throwing keeps the [[noreturn]] promise while letting a test catch ExitRequested and read
    // the status.
    throw ExitRequested{status};
}

} // namespace korvane::test

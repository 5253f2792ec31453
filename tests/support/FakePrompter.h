#pragma once

#include "prompter/Prompter.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane::test {

// Thrown by FakePrompter::ExitNow so that a test can see the exit status
// without losing its process.
struct ExitRequested {
    int status;
};

// A scripted prompter: records everything shown or asked, answers from
// queues filled by the test, and installs itself for its lifetime.
class FakePrompter final : public Prompter {
public:
    struct Shown {
        std::string kind; // "error", "yesno", "yesnocancel", "browse"
        std::string text;
        std::string caption;
        std::string details{}; // of a yes/no question
    };

    FakePrompter() : m_Scope(*this) {}

    std::vector<Shown> shown;
    std::deque<bool> yesNoAnswers;                       // empty queue: No
    std::deque<Answer> yesNoCancelAnswers;               // empty queue: Cancel
    std::deque<std::optional<std::string>> browseAnswers; // empty queue: cancel
    std::function<void()> onProcessEvents;
    std::function<void()> onQuestion; // runs while a question is up, before it is answered
    int processEventsCalls = 0;

    std::vector<std::string> Errors() const;

    void ShowError(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& question, const std::string& caption, const std::string& details) override;
    Answer AskYesNoCancel(const std::string& question, const std::string& caption) override;
    std::optional<std::string> BrowseExistingFile(const std::string& initialPath,
                                                  const std::string& filter) override;
    void ProcessEvents() override;
    [[noreturn]] void ExitNow(int status) override;

private:
    ScopedPrompter m_Scope;
};

} // namespace korvane::test

#pragma once

#include "platform/Prompter.h"

#include <optional>
#include <string>

namespace korvane {

// The console prompter (errors and questions on stderr, every question
// answered No, ExitNow ends the process), remembering the first error shown:
// the core reports a bad file only by showing its message, and a command
// turns that into its exit status.
class ReportingPrompter final : public Prompter {
public:
    explicit ReportingPrompter(Prompter& console) : m_Console(console) {}

    void ShowError(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& question, const std::string& caption) override;
    Answer AskYesNoCancel(const std::string& question, const std::string& caption) override;
    std::optional<std::string> BrowseExistingFile(const std::string& initialPath, const std::string& filter) override;
    void ProcessEvents() override;
    [[noreturn]] void ExitNow(int status) override;

    const std::optional<std::string>& FirstError() const { return m_FirstError; }
    void ForgetErrors() { m_FirstError.reset(); }

private:
    Prompter& m_Console;
    std::optional<std::string> m_FirstError;
};

} // namespace korvane

#pragma once

#include "prompter/Prompter.h"

#include <QStringList>

namespace korvane {

// The windows' answer to what the core asks of the user: message boxes, the
// open-file dialog, the event loop and the immediate end of the process.
class QtPrompter final : public Prompter {
public:
    void ShowError(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& question, const std::string& caption, const std::string& details) override;
    Answer AskYesNoCancel(const std::string& question, const std::string& caption) override;
    std::optional<std::string> BrowseExistingFile(const std::string& initialPath,
                                                  const std::string& filter) override;
    void ProcessEvents() override;
    [[noreturn]] void ExitNow(int status) override;
};

// Turns a filter of "Description|pattern" pairs (patterns separated by ';')
// into Qt name filters. The pattern "*.*" means every file, as it did where
// the filter syntax comes from, so it becomes "*": a file name without a dot
// must match it too.
QStringList QtNameFilters(const std::string& filter);

} // namespace korvane

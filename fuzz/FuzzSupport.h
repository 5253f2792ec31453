#pragma once

#include "platform/Prompter.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::fuzz {

// Keeps the error boxes for the target to look at. Every file a target
// hands to the program exists, so a question or an exit can only be a
// fault: both stop the run, which makes libFuzzer keep the input.
class QuietPrompter final : public Prompter {
public:
    std::vector<std::string> errors;

    void ShowError(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& question, const std::string& caption) override;
    Answer AskYesNoCancel(const std::string& question, const std::string& caption) override;
    std::optional<std::string> BrowseExistingFile(const std::string& initialPath,
                                                  const std::string& filter) override;
    void ProcessEvents() override {}
    [[noreturn]] void ExitNow(int status) override;
};

// The prompter in force for the whole run, its errors cleared.
QuietPrompter& FreshPrompter();

// A private folder for the run's files, in memory where
// the system offers it: targets replace files thousands of times a second,
// each with an fsync.
const std::filesystem::path& WorkDir();

void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);

// Stops the run with `what` when `condition` fails.
void Check(bool condition, const char* what);

} // namespace korvane::fuzz

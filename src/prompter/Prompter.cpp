/*
 * Routes the program's questions and error reports to a replaceable prompter. CurrentPrompter
 * hands out whichever one a ScopedPrompter installed last, and otherwise a built-in console one
 * that writes to stderr and declines every question. ShowErrorBox goes through it: it passes the
 * message through ErrorBoxText and uses the stored application title as caption. Once an end has
 * been requested, it skips the prompter and writes to stderr instead.
 */
#include "prompter/Prompter.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace korvane {
namespace {

// Without windows: report on stderr and decline every question, so that a
// tool run from a shell never waits for an answer nobody can give.
class ConsolePrompter final : public Prompter {
public:
    void ShowError(const std::string& text, const std::string& caption) override
    {
        std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    }

    bool AskYesNo(const std::string& question, const std::string& caption, const std::string& details) override
    {
        std::fprintf(stderr, "%s: %s No\n", caption.c_str(), question.c_str());
        if (!details.empty())
            std::fprintf(stderr, "%s\n", details.c_str());
        return false;
    }

    Answer AskYesNoCancel(const std::string& question, const std::string& caption) override
    {
        std::fprintf(stderr, "%s: %s Cancel\n", caption.c_str(), question.c_str());
        return Answer::Cancel;
    }

    std::optional<std::string> BrowseExistingFile(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }

    void ProcessEvents() override {}

    [[noreturn]] void ExitNow(int status) override
    {
        // _exit skips stdio's own flushing and the atexit handlers, so every open output stream is
        // flushed here first; otherwise buffered stderr text could be lost.
        std::fflush(nullptr);
        _exit(status);
    }
};

Prompter* g_InstalledPrompter = nullptr;
std::string g_ApplicationTitle;

} // namespace

Prompter& CurrentPrompter()
{
    static ConsolePrompter consolePrompter;
    return g_InstalledPrompter ? *g_InstalledPrompter : consolePrompter;
}

// Scopes nest: each destructor restores the prompter it replaced, so scopes must end in the
// reverse order of their creation.
ScopedPrompter::ScopedPrompter(Prompter& prompter) : m_Previous(g_InstalledPrompter)
{
    g_InstalledPrompter = &prompter;
}

ScopedPrompter::~ScopedPrompter()
{
    g_InstalledPrompter = m_Previous;
}

void SetApplicationTitle(const std::string& title)
{
    g_ApplicationTitle = title;
}

const std::string& ApplicationTitle()
{
    return g_ApplicationTitle;
}

std::string ErrorBoxText(const std::string& message)
{
    // The comparison is on unsigned bytes: "Disk full" becomes "Disk full.", "Done!" stays as it
    // is because '!' sorts before '.', and a message ending in a UTF-8 byte above 0x7F also gets a
    // full stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + '.';
    return message;
}

void ShowErrorBox(const std::string& message)
{
    Prompter& prompter = CurrentPrompter();
    if (prompter.EndRequested()) {
        std::fprintf(stderr, "Korvane: %s\n", ErrorBoxText(message).c_str());
        return;
    }
    prompter.ShowError(ErrorBoxText(message), ApplicationTitle());
}

} // namespace korvane

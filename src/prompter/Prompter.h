#pragma once

#include <optional>
#include <string>

namespace korvane {

// What a program asks of its user and of its event loop; the core never
// does, it returns its failures. The window installs a Qt implementation;
// tests install a scripted fake; without either, the console implementation
// answers (errors and questions go to stderr, every question is answered No).
class Prompter {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Prompter() = default;

    // A modal error box with an error icon and an OK button. `caption` is
    // empty when the platform's default title is to be used.
    virtual void ShowError(const std::string& text, const std::string& caption) = 0;

    // A modal question with a warning icon and the buttons Yes and No.
    // `details`, when not empty, is shown apart from the question: what it
    // is about, such as the path of a file.
    virtual bool AskYesNo(const std::string& question, const std::string& caption, const std::string& details) = 0;

    // A modal question without icon and with the buttons Yes, No and Cancel.
    virtual Answer AskYesNoCancel(const std::string& question, const std::string& caption) = 0;

    // An open-file dialog on which the folder and the file must exist.
    // `filter` is in the form "Description|pattern". Returns the chosen full
    // path, or nothing when the user cancelled.
    virtual std::optional<std::string> BrowseExistingFile(const std::string& initialPath,
                                                          const std::string& filter) = 0;

    // Lets the user interface handle what is pending (used while waiting).
    virtual void ProcessEvents() = 0;

    // Ends the process at once with `status`; no further code of the program runs.
    [[noreturn]] virtual void ExitNow(int status) = 0;

    // The program has been told to end (a signal, the end of the session, a
    // lost display): from then on nobody is asked anything. Waits for files
    // give up after their current try, questions are not shown, and errors
    // go to stderr instead of a box.
    void RequestEnd() { m_EndRequested = true; }
    bool EndRequested() const { return m_EndRequested; }

private:
    bool m_EndRequested = false;
};

// The prompter in force: the console one unless a ScopedPrompter replaced it.
Prompter& CurrentPrompter();

// Installs `prompter` as the prompter in force for its lifetime.
class ScopedPrompter {
public:
    explicit ScopedPrompter(Prompter& prompter);
    ~ScopedPrompter();
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;

private:
    Prompter* m_Previous;
};

// The application's title, the caption of every error box once it is set.
// Empty until start-up sets it: errors shown before then (loading data.opt)
// carry the platform's default title.
void SetApplicationTitle(const std::string& title);
const std::string& ApplicationTitle();

// The text that the error box shows for `message`: a full stop is appended
// when the message's last byte sorts after "." (unsigned byte order).
std::string ErrorBoxText(const std::string& message);

// Shows `message` in the error message box of the prompter in force, or on
// stderr once the program has been told to end.
void ShowErrorBox(const std::string& message);

} // namespace korvane

#include "options/Options.h"
#include "prompter/Prompter.h"
#include "ui/Application.h"
#include "ui/LocaleFormat.h"
#include "ui/Main.h"
#include "ui/QtPrompter.h"
#include "ui/TerminationSignals.h"

#include <QPointer>
#include <QTimer>

#include <exception>

int main(int, char** argv)
{
    using namespace korvane;

    // The program takes no arguments, not even Qt's own.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    Application application(qtArgc, qtArgv);
    // The window hides in the notification area, and error boxes may stand
    // alone: only the main window's end ends the program.
    Application::setQuitOnLastWindowClosed(false);

    QtPrompter prompter;
    const ScopedPrompter prompterScope(prompter);
    TerminationSignals terminationSignals;

    // Errors about data.opt carry the default title: the title comes after.
    if (const Result<> loaded = g_Options.LoadOptions(); !loaded.Ok())
        ShowErrorBox(loaded.Message());
    SetApplicationTitle("Korvane");
    Application::setApplicationDisplayName(QStringLiteral("Korvane"));

    // A signal, or the session manager's request to end, closes the window
    // without a question, however far it is. While the window is still
    // being set up (reading logger.ini can wait and ask), set-up gives up
    // its waits and questions, and the window closes as soon as it stands.
    QPointer<TMainForm> form;
    bool endRequested = false;
    const auto endProgram = [&] {
        if (form) {
            form->CloseWithoutQuestion();
            return;
        }
        endRequested = true;
        prompter.RequestEnd();
        DismissActiveModal();
    };
    QObject::connect(&terminationSignals, &TerminationSignals::received, endProgram);
    QObject::connect(&application, &QGuiApplication::commitDataRequest, endProgram);
    try {
        form = new TMainForm(SystemDateTimeFormat());
    } catch (const std::exception& error) {
        ShowErrorBox(error.what());
        return 0;
    }
    QObject::connect(form, &QObject::destroyed, &application, &QCoreApplication::quit);
    if (endRequested)
        QTimer::singleShot(0, form, &TMainForm::CloseWithoutQuestion);
    form->show();
    Application::exec();
    return 0;
}

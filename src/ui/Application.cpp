/*
 * Wraps QApplication's event dispatch so that a standard exception from any handler is shown in an
 * error box, and closes whatever modal window is active.
 */
#include "ui/Application.h"

#include "prompter/Prompter.h"

#include <QDialog>

#include <exception>

namespace korvane {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorBox(error.what());
    }
    // After an error the event counts as not handled.
    return false;
}

void DismissActiveModal()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else if (modal)
        modal->close();
}

} // namespace korvane

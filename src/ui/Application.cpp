#include "ui/Application.h"

#include "platform/Prompter.h"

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
    return false;
}

} // namespace korvane

#pragma once

#include <QApplication>

namespace korvane {

// The application object. An error that escapes any handler ends here and is
// shown in the error message box: no exception ever crosses the event loop.
class Application final : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Rejects the question or dialog on screen, if any, so that the handler
// that showed it goes on; used when the program is told to end.
void DismissActiveModal();

} // namespace korvane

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

} // namespace korvane

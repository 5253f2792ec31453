#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace korvane::test {

// Plays the user's part in the next modal dialog, once it shows.
class ModalScript {
public:
    explicit ModalScript(std::function<void(QDialog&)> script)
    {
        QObject::connect(&m_Poll, &QTimer::timeout, [this, script] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                m_Poll.stop();
                ++runs;
                script(*dialog);
            }
        });
        m_Poll.start(5);
    }
    int runs = 0;

private:
    QTimer m_Poll;
};

} // namespace korvane::test

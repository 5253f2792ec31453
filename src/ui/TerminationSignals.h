#pragma once

#include <QObject>

class QSocketNotifier;

namespace korvane {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the event loop. The
// handler only writes the signal's number into a pipe; the work is done by
// whoever listens to received(), on the user-interface thread.
// One instance at a time; the previous handlers come back when it goes.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void ReadPipe();

    QSocketNotifier* m_Notifier = nullptr;
};

} // namespace korvane

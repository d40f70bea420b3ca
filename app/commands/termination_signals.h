#pragma once

#include <QObject>

class QSocketNotifier;

namespace vek::app {

// SIGINT (Ctrl+C) and SIGTERM as a Qt signal on this thread, for a command that runs until it is
// told to stop. The handlers only write the signal's number into a pipe, which is all a handler
// may safely do; a QSocketNotifier on the other end emits received() from the event loop. While
// the object lives the signals no longer end the process; the handlers there were before come
// back when it goes. One at a time. POSIX (Linux, macOS); Windows has no such signals.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or the handlers could not be set up: the signals then end the process
    // as they would without this object.
    bool isListening() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void readPipe();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace vek::app

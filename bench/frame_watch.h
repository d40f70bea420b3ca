#pragma once

#include <QObject>
#include <QtGlobal>

#include <atomic>

class QEventLoop;
class QQuickWindow;

namespace vek::bench {

// Times when a change reaches the screen: after arm(), the first frame whose scene was
// synchronised after that call, and the moment it was swapped. A frame already on its way
// when arm() was called (a busy indicator keeps them coming) does not count. Works with the
// basic and the threaded render loop alike.
class FrameWatch : public QObject
{
public:
    explicit FrameWatch(QQuickWindow *window);

    void arm();
    // Asks for a frame and waits for the one described above; its swap time on CLOCK_MONOTONIC,
    // in ns. Throws when none comes within timeoutMs.
    qint64 wait(int timeoutMs = 30000);

private:
    QQuickWindow *m_window;
    std::atomic_bool m_armed{false};
    std::atomic_bool m_synced{false};
    std::atomic<qint64> m_swappedAt{0};
    std::atomic<quint64> m_generation{0};
    QEventLoop *m_loop = nullptr;
    quint64 m_waitingFor = 0;
};

qint64 monotonicNs();

} // namespace vek::bench

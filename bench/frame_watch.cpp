#include "bench/frame_watch.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QQuickWindow>
#include <QTimer>

#include <ctime>
#include <stdexcept>

namespace vek::bench {

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

FrameWatch::FrameWatch(QQuickWindow *window) : m_window(window)
{
    // Direct: these run on the render thread when there is one, while the GUI thread waits
    // (synchronising) or right after the swap.
    connect(
        window, &QQuickWindow::afterSynchronizing, this,
        [this] {
            if (m_armed)
                m_synced = true;
        },
        Qt::DirectConnection);
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            if (!m_synced.exchange(false) || !m_armed.exchange(false))
                return;
            m_swappedAt = monotonicNs();
            const quint64 generation = m_generation;
            QMetaObject::invokeMethod(
                this,
                [this, generation] {
                    // Only the wait this frame was for: a late wake-up must not end a later one.
                    if (m_loop && m_waitingFor == generation)
                        m_loop->quit();
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

void FrameWatch::arm()
{
    ++m_generation;
    m_synced = false;
    m_armed = true;
}

qint64 FrameWatch::wait(int timeoutMs)
{
    m_window->update();
    if (m_armed) {
        QEventLoop loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        m_loop = &loop;
        m_waitingFor = m_generation;
        if (m_armed)
            loop.exec();
        m_loop = nullptr;
    }
    if (m_armed)
        throw std::runtime_error("no frame reached the screen");
    return m_swappedAt;
}

} // namespace vek::bench

#pragma once

#include <QTimer>

#include <algorithm>
#include <chrono>

namespace vek::bench {

// The longest time the UI thread went without running its event loop while watching: a
// precise 1 ms timer notes when it fires, so any piece of work that holds the thread shows as
// the gap between two ticks. (The timer's own slack is a millisecond or two.)
class UiGapWatch
{
public:
    UiGapWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        m_longestNs = 0;
        m_last = monotonicNs();
        m_timer.start();
    }

    // The longest gap since start(), in ms, counting the one still open.
    double stop()
    {
        tick();
        m_timer.stop();
        return m_longestNs / 1e6;
    }

private:
    // Of its own, so that a benchmark without a window needs nothing of Qt Quick.
    static qint64 monotonicNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void tick()
    {
        const qint64 now = monotonicNs();
        m_longestNs = std::max(m_longestNs, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longestNs = 0;
};

} // namespace vek::bench

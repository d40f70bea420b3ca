#pragma once

// The start-up measurement shared by the app and the bare window it is compared with
// (bench/startup_bench.cpp). With VEK_EXIT_AFTER_FIRST_FRAME set, the process prints one line
// when the first frame of its window has been swapped to the screen, then quits:
//     first-frame <CLOCK_MONOTONIC in ns> <VmRSS in KiB>
// CLOCK_MONOTONIC is system-wide, so the parent that started the process subtracts its own
// reading taken just before the fork. Unset, the probe costs one environment look-up.

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QQuickWindow>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace vek::bench {

inline long residentKiB()
{
    long kib = -1;
    if (std::FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, "VmRSS:", 6) == 0) {
                kib = std::atol(line + 6);
                break;
            }
        }
        std::fclose(status);
    }
    return kib;
}

inline void exitAfterFirstFrameIfAsked(QObject *root)
{
    if (!qEnvironmentVariableIsSet("VEK_EXIT_AFTER_FIRST_FRAME"))
        return;
    auto *window = qobject_cast<QQuickWindow *>(root);
    if (!window) {
        std::fprintf(stderr, "VEK_EXIT_AFTER_FIRST_FRAME: the root object is not a window\n");
        std::exit(3);
    }
    auto reported = std::make_shared<std::atomic_bool>(false);
    // Direct: with the threaded render loop this runs on the render thread, right after the swap.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [reported] {
            if (reported->exchange(true))
                return;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("first-frame %lld %ld\n", now.tv_sec * 1000000000LL + now.tv_nsec, residentKiB());
            std::fflush(stdout);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

} // namespace vek::bench

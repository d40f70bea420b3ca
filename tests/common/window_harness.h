#pragma once

#include <QByteArray>
#include <QQmlApplicationEngine>
#include <QVariantMap>

#include <functional>
#include <memory>

class QQuickWindow;

namespace vek::test {

// A real Qt Quick window of a window test and the engine that made it, with the test's end of it
// in one place. However the window goes (close(), another window loaded, the harness itself going
// at a test's end): when the test function has failed, what the window showed is saved next to
// the test's log first; then the engine is dropped and the event loop turned until every request
// its screens left open has ended (a request resumes its coroutine only from the event loop, and
// after the executable's last test nothing turns that loop again).
//
// The window tests carry one of the harnesses built on it (EditorViewWindow, EditorPageWindow,
// AppWindow) as a base, so their functions reach window as their own.
class WindowHarness
{
public:
    // Drops the window there was, then lets fill load a window into a fresh engine. False (and a
    // test failure recorded) when fill fails, when what it loaded is no window, or when the window
    // is never exposed.
    bool load(const std::function<bool(QQmlApplicationEngine &)> &fill);
    // A window whose QML is qml (its root an ApplicationWindow or Window), with these initial
    // properties, loading our modules from the resources.
    bool loadQml(const QByteArray &qml, const QVariantMap &properties = {});

    // Saves what the window shows as <test function>[-<data tag>]-failed.png in the working
    // directory when the current test function has failed; for tests that keep their window from
    // one function to the next.
    void saveScreenshotIfFailed() const;

    // Drops the window and its engine: between test functions.
    void close();

    QQuickWindow *window = nullptr;

private:
    struct EngineCloser
    {
        void operator()(QQmlApplicationEngine *engine) const;
    };
    std::unique_ptr<QQmlApplicationEngine, EngineCloser> m_engine;
};

} // namespace vek::test

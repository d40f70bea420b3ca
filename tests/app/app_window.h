#pragma once

#include "app/shell/command_line.h"
#include "common/window_harness.h"

class QObject;
class QQuickItem;

namespace vek::app {
class WorkspaceStore;
}

namespace vek::test {

// The application's root window as the executable shows it (app/main.cpp), over the test's own
// workspace store and with the start options of a command line, for the window tests of the
// application; or a window of its parts alone (loadQml, with every module of the application to
// import). A test class carries one as a base, so its functions reach window and the page stack
// as their own; the window's end (screenshot on failure, the open requests) is WindowHarness's.
class AppWindow : public WindowHarness
{
public:
    // The store must outlive the window: close() before the store goes. False (and a test
    // failure recorded) when the window did not come up.
    bool open(app::WorkspaceStore *store, const app::StartOptions &options = {});

    // The stack every page of the application is pushed on, or nullptr in a window without one.
    QObject *pages() const;
    int depth() const;
    QQuickItem *currentPage() const;
};

} // namespace vek::test

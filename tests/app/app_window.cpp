/*
 * Opens the application's root window through the harness's load() and finds its page stack by
 * object name. Depth and current page are read as that object's properties, so both need a window
 * holding "pages".
 */
#include "tests/app/app_window.h"

#include "app/shell/app_setup.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace vek::test {

bool AppWindow::open(app::WorkspaceStore *store, const app::StartOptions &options)
{
    return load([&](QQmlApplicationEngine &engine) { return app::loadRootWindow(engine, store, options); });
}

QObject *AppWindow::pages() const
{
    return window->findChild<QObject *>(QStringLiteral("pages"));
}

int AppWindow::depth() const
{
    return pages()->property("depth").toInt();
}

QQuickItem *AppWindow::currentPage() const
{
    return pages()->property("currentItem").value<QQuickItem *>();
}

} // namespace vek::test

#pragma once

#include "backend/client/vek_client.h"
#include "editor/contracts/vek_editor_page_state.h"
#include "editor/editor_view_window.h"

#include <QString>

class DevBackend;
class ScriptedServer;

namespace vek::test {

// The editor page signed in to the local backend, in a real Material window with the snack bar
// host, as the application shows it: what the editor's window tests start from. A test either
// holds one or, when it also shows views alone, carries one as a base.
class EditorPageWindow : public EditorViewWindow
{
public:
    using EditorViewWindow::show;
    // False (and a test failure recorded) when the window did not come up.
    bool show(const VekClient &client);
    // Signed in as the local backend's user; with a proxy (a ScriptedServer in front of the
    // backend, which the test has started and may script before and after), every request of the
    // page goes through it.
    bool show(const DevBackend &backend, const ScriptedServer *proxy = nullptr);
    // show(backend), then the page loaded and the project named projectName chosen.
    bool showScope(const DevBackend &backend, const QString &projectName);
    // Waits until the page's contracts are loaded and shown.
    bool waitUntilLoaded();
    // Chooses the project of this name (or the common contracts for an empty name) and waits for
    // its contracts.
    bool chooseScope(const QString &projectName);

    // A state object the page holds, by the name of the page's property for it.
    template <typename T> T *pageObject(const char *property) const
    {
        return qobject_cast<T *>(page()->property(property).value<QObject *>());
    }

    // Opens "Mais ações" and triggers its entry of this object name.
    bool triggerMoreAction(const QString &objectName);
    // The last snack bar message, or empty.
    QString snackBarText() const;
};

} // namespace vek::test

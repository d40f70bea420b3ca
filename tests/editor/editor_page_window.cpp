/*
 * Puts the editor page in a window and drives it by waiting on its state and items, so a test's
 * next step starts from a settled page. The show overloads end in showPage with the snack bar host
 * turned on. After that the order matters: chooseScope searches the projects the page has already
 * fetched, so waitUntilLoaded comes before it.
 */
#include "editor/editor_page_window.h"

#include "common/dev_backend.h"
#include "common/quick_helpers.h"
#include "common/scripted_server.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace vek::test {

bool EditorPageWindow::show(const VekClient &client)
{
    return showPage(client, true) != nullptr;
}

bool EditorPageWindow::show(const DevBackend &backend, const ScriptedServer *proxy)
{
    return show(proxy ? signedInClient(backend, proxy->baseUrl()) : signedInClient(backend));
}

bool EditorPageWindow::showScope(const DevBackend &backend, const QString &projectName)
{
    return show(backend) && waitUntilLoaded() && chooseScope(projectName);
}

bool EditorPageWindow::waitUntilLoaded()
{
    // Not loading is not enough by itself, since it would also hold for a page that has no
    // projects yet.
    return QTest::qWaitFor([this] { return !pageState()->loadingContracts() && !pageState()->projects().isEmpty(); },
                           patience);
}

bool EditorPageWindow::chooseScope(const QString &projectName)
{
    VekEditorPageState *state = pageState();
    if (projectName.isEmpty()) {
        state->selectProject(QVariant(VekEditorPageState::globalScope));
    } else {
        const auto &projects = state->projects();
        const auto found = std::find_if(projects.begin(), projects.end(),
                                        [&](const VekProject &project) { return project.name == projectName; });
        // An unknown name fails at once and leaves the page's selection as it was.
        if (found == projects.end())
            return false;
        state->selectProject(QVariant(found->id));
    }
    // qWaitFor tests its condition before waiting, so this relies on selectProject having raised
    // loadingContracts by the time it returns.
    return QTest::qWaitFor([state] { return !state->loadingContracts(); }, patience);
}

bool EditorPageWindow::triggerMoreAction(const QString &objectName)
{
    // A dialog still fading out takes the click meant for the button.
    if (!QTest::qWaitFor([this] { return popupsAtRest(window); }, 5000))
        return false;
    QQuickItem *button = findByObjectName(window, QStringLiteral("moreActionsButton"));
    if (!button || !button->isEnabled())
        return false;
    click(button);
    QQuickItem *entry = nullptr;
    if (!QTest::qWaitFor([&] { return (entry = findByObjectName(window, objectName)) != nullptr; }, 5000))
        return false;
    // The menu's opening transition must end before a click lands on its entry.
    if (!QTest::qWaitFor([this] { return popupsAtRest(window); }, 5000))
        return false;
    // True means only that the click was sent; callers wait for its effect themselves.
    click(entry);
    return true;
}

QString EditorPageWindow::snackBarText() const
{
    return window->property("snackBarHost").value<QObject *>()->property("text").toString();
}

} // namespace vek::test

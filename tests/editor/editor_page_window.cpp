#include "editor/editor_page_window.h"

#include "common/await.h"
#include "common/dev_backend.h"
#include "common/quick_helpers.h"

#include <QtTest>

namespace vek::test {

namespace {
constexpr int patience = 30000;
}

VekClient signedInClient(const DevBackend &backend)
{
    const VekClient signedOut(backend.baseUrl(), backend.key());
    return signedOut.withSession(vektest::await(signedOut.login(backend.email(), backend.password())));
}

bool EditorPageWindow::show(const VekClient &client)
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    prepareEngine(*m_engine);
    m_engine->setInitialProperties({{QStringLiteral("client"), QVariant::fromValue(client)}});
    m_engine->loadData("import QtQuick\n"
                       "import QtQuick.Controls\n"
                       "import QtQuick.Controls.Material\n"
                       "import Vek.Editor\n"
                       "import Vek.Ui\n"
                       "ApplicationWindow {\n"
                       "    id: window\n"
                       "    width: 1100; height: 760; visible: true\n"
                       "    Material.theme: Material.Dark\n"
                       "    property var client\n"
                       "    property alias page: page\n"
                       "    property alias snackBarHost: snackBarHost\n"
                       "    VekEditorPage { id: page; anchors.fill: parent; client: window.client }\n"
                       "    SnackBarHost { id: snackBarHost }\n"
                       "}\n");
    if (m_engine->rootObjects().isEmpty()) {
        QTest::qFail("the editor page's window did not load", __FILE__, __LINE__);
        return false;
    }
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    return m_window && QTest::qWaitForWindowExposed(m_window);
}

QObject *EditorPageWindow::page() const
{
    return m_window->property("page").value<QObject *>();
}

VekEditorPageState *EditorPageWindow::pageState() const
{
    return pageObject<VekEditorPageState>("pageState");
}

bool EditorPageWindow::waitUntilLoaded()
{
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
        if (found == projects.end())
            return false;
        state->selectProject(QVariant(found->id));
    }
    return QTest::qWaitFor([state] { return !state->loadingContracts(); }, patience);
}

bool EditorPageWindow::triggerMoreAction(const QString &objectName)
{
    // A dialog still fading out takes the click meant for the button.
    if (!QTest::qWaitFor([this] { return popupsAtRest(m_window); }, 5000))
        return false;
    QQuickItem *button = findByObjectName(m_window, QStringLiteral("moreActionsButton"));
    if (!button || !button->isEnabled())
        return false;
    click(button);
    QQuickItem *entry = nullptr;
    if (!QTest::qWaitFor([&] { return (entry = findByObjectName(m_window, objectName)) != nullptr; }, 5000))
        return false;
    // The menu's opening transition must end before a click lands on its entry.
    if (!QTest::qWaitFor([this] { return popupsAtRest(m_window); }, 5000))
        return false;
    click(entry);
    return true;
}

QString EditorPageWindow::snackBarText() const
{
    return m_window->property("snackBarHost").value<QObject *>()->property("text").toString();
}

} // namespace vek::test

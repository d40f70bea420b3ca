/*
 * Builds the QML window that the editor's tests run in, and reads it back from C++ through
 * properties of its root. Both ways in go through show(body), which wraps the given QML in an
 * ApplicationWindow; showPage supplies the page as that body. The lookups and pick then search the
 * live item tree, so they need a show that succeeded first.
 */
#include "editor/editor_view_window.h"

#include "common/await.h"
#include "common/dev_backend.h"
#include "common/quick_helpers.h"
#include "editor/contracts/vek_editor_page_state.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>

namespace vek::test {

bool EditorViewWindow::show(const QByteArray &body, const QVariantMap &properties,
                            const QByteArray &extraProperties)
{
    // The extra properties and the body land side by side at the root of the window, so a body may
    // hold several items and declare root properties of its own, as showPage's does.
    return loadQml("import QtQuick\n"
                   "import QtQuick.Controls\n"
                   "import QtQuick.Controls.Material\n"
                   "import Vek.Editor\n"
                   "import Vek.Ui\n"
                   "ApplicationWindow {\n"
                   "    id: window\n"
                   "    width: 1100; height: 760; visible: true\n"
                   "    Material.theme: Material.Dark\n"
                   "    property int calls: 0\n"
                   "    property var last\n"
                   "    function record(value) { last = value; calls++ }\n" +
                       extraProperties + body + "\n}\n",
                   properties);
}

VekEditorPageState *EditorViewWindow::showPage(const VekClient &client, bool snackBar)
{
    // Ids are not visible to QObject::property(), so each alias makes one readable from C++ as a
    // property of the window. The client property has to be declared for the initial value to have
    // somewhere to go.
    const bool shown =
        show(QByteArray("VekEditorPage { id: page; anchors.fill: parent; client: window.client }\n"
                        "property alias page: page\n"
                        "Component { id: standIn; Item { implicitHeight: 40 } }\n"
                        "property alias standIn: standIn\n") +
                 (snackBar ? "SnackBarHost { id: snackBarHost }\nproperty alias snackBarHost: snackBarHost\n"
                           : ""),
             {{QStringLiteral("client"), QVariant::fromValue(client)}}, "property var client\n");
    return shown ? pageState() : nullptr;
}

QObject *EditorViewWindow::page() const
{
    return window->property("page").value<QObject *>();
}

VekEditorPageState *EditorViewWindow::pageState() const
{
    return page()->property("pageState").value<VekEditorPageState *>();
}

int EditorViewWindow::calls() const
{
    return window->property("calls").toInt();
}

QVariant EditorViewWindow::last() const
{
    return window->property("last");
}

QList<QQuickItem *> EditorViewWindow::allByAccessibleName(const QString &name) const
{
    QList<QQuickItem *> found;
    for (QQuickItem *item : allItems(window->contentItem())) {
        if (isShown(item) && accessibleName(item) == name)
            found.append(item);
    }
    // Sorted by scene height alone: items on the same line come in no fixed order.
    std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return found;
}

// A failed check here returns from this function only; the test is marked as failed but its caller
// runs on.
void EditorViewWindow::pick(QQuickItem *box, const QString &entryText)
{
    QObject *popup = box->property("popup").value<QObject *>();
    QTRY_VERIFY(!popup->property("visible").toBool());
    click(box);
    // Unlike visible, opened turns true only once the enter transition has ended, so the entry is
    // no longer moving when it is clicked.
    QTRY_VERIFY(popup->property("opened").toBool());
    // The type check keeps out other items with the same text, such as a label elsewhere in the
    // window.
    QQuickItem *entry = findItem(window, [&](QQuickItem *item) {
        return item->property("text").toString() == entryText && item->inherits("QQuickMenuItem");
    });
    QVERIFY(entry);
    click(entry);
    QTRY_VERIFY(!popup->property("visible").toBool());
}

void EditorViewWindow::settle()
{
    QVERIFY(waitForFrame(window));
}

QQuickItem *EditorViewWindow::row(const QString &name) const
{
    QQuickItem *list = findByObjectName(window, QStringLiteral("contractList"));
    for (QQuickItem *item : allItems(list)) {
        // Rows given back to the view's pool keep their last values but hold no index.
        if (isShown(item) && item->property("index").toInt() >= 0 && item->property("contractId").isValid() &&
            item->property("name").toString() == name)
            return item;
    }
    // A contract scrolled far out of view may have no delegate, and then gives nullptr too.
    return nullptr;
}

QString text(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

VekClient signedInClient(const DevBackend &backend)
{
    return signedInClient(backend, backend.baseUrl());
}

VekClient signedInClient(const DevBackend &backend, const QString &baseUrl)
{
    const VekClient signedOut(baseUrl, backend.key());
    // The login itself already goes to baseUrl, so a proxy must be listening by now and sees that
    // request before any of the page's.
    return signedOut.withSession(vektest::await(signedOut.login(backend.email(), backend.password())));
}

} // namespace vek::test

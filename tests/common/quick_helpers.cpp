#include "common/quick_helpers.h"

#include "app/shell/app_settings.h"
#include "ui/fonts.h"
#include "ui/hidden_input_accessibility.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTextDocument>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

namespace vek::test {

void configureForWindowTests()
{
    QLocale::setDefault(app::applicationLocale());
    QQuickStyle::setStyle(QStringLiteral("Material"));
    ui::installFonts();
    ui::installHiddenInputAccessibility();
}

void prepareEngine(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

QList<QQuickItem *> allItems(QQuickItem *root)
{
    QList<QQuickItem *> out;
    if (!root)
        return out;
    out.append(root);
    const auto children = root->childItems();
    for (QQuickItem *child : children)
        out.append(allItems(child));
    return out;
}

bool isShown(QQuickItem *item)
{
    for (QQuickItem *it = item; it; it = it->parentItem()) {
        if (!it->isVisible() || it->opacity() <= 0.0)
            return false;
    }
    return true;
}

QQuickItem *findItem(QQuickWindow *window, const std::function<bool(QQuickItem *)> &pred)
{
    // Popups (dialogs, menus) are drawn by the overlay, which is itself below the content item.
    const auto items = allItems(window->contentItem());
    for (QQuickItem *item : items) {
        if (isShown(item) && pred(item))
            return item;
    }
    return nullptr;
}

QQuickItem *findByText(QQuickWindow *window, const QString &text)
{
    return findItem(window, [&](QQuickItem *item) {
        const QVariant value = item->property("text");
        return value.isValid() && value.toString() == text;
    });
}

bool popupsAtRest(QQuickWindow *window)
{
    // A popup is a QObject child of whatever declared or created it, somewhere in the item tree.
    const auto items = allItems(window->contentItem());
    for (QQuickItem *item : items) {
        for (QObject *child : item->children()) {
            if (child->inherits("QQuickPopup")
                && child->property("visible").toBool() != child->property("opened").toBool())
                return false;
        }
    }
    return true;
}

QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface ? iface->text(QAccessible::Name) : QString();
}

QStringList textsReadAsMarkup(QQuickWindow *window)
{
    QStringList found;
    for (QQuickItem *item : allItems(window->contentItem())) {
        if (!item->inherits("QQuickText") && !item->inherits("QQuickTextEdit"))
            continue;
        const QString text = item->property("text").toString();
        // Qt::PlainText is 0 in both items' format enums.
        if (item->property("textFormat").toInt() != Qt::PlainText && Qt::mightBeRichText(text))
            found.append(text);
    }
    return found;
}

QString accessibleDescription(QQuickItem *item)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface ? iface->text(QAccessible::Description) : QString();
}

int accessibleRole(QQuickItem *item)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface ? int(iface->role()) : -1;
}

namespace {

// Depth-first search of the accessibility tree as assistive technology sees it (ignored items
// are not in it), for a shown item whose name matches.
QQuickItem *findInAccessibleTree(QAccessibleInterface *iface, const QString &name)
{
    if (!iface)
        return nullptr;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child)
            continue;
        auto *item = qobject_cast<QQuickItem *>(child->object());
        if (item && isShown(item) && child->text(QAccessible::Name) == name)
            return item;
        if (QQuickItem *found = findInAccessibleTree(child, name))
            return found;
    }
    return nullptr;
}

void collectReported(QAccessibleInterface *iface, const QString &name, QList<QAccessibleInterface *> &found)
{
    for (int i = 0; iface && i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child || child->state().invisible)
            continue;
        if (child->text(QAccessible::Name) == name)
            found.append(child);
        collectReported(child, name, found);
    }
}

} // namespace

QList<QAccessibleInterface *> reportedAccessibles(QQuickWindow *window, const QString &name)
{
    QList<QAccessibleInterface *> found;
    collectReported(QAccessible::queryAccessibleInterface(window), name, found);
    return found;
}

QQuickItem *findByAccessibleName(QQuickWindow *window, const QString &name)
{
    return findInAccessibleTree(QAccessible::queryAccessibleInterface(window), name);
}

QQuickItem *waitForAccessibleName(QQuickWindow *window, const QString &name, int timeoutMs)
{
    QQuickItem *item = nullptr;
    (void)QTest::qWaitFor([&] { return (item = findByAccessibleName(window, name)) != nullptr; }, timeoutMs);
    return item;
}

QQuickItem *findByObjectName(QQuickWindow *window, const QString &name)
{
    return findItem(window, [&](QQuickItem *item) { return item->objectName() == name; });
}

bool waitForFrame(QQuickWindow *window, int timeoutMs)
{
    // frameSwapped is emitted on the render thread. A QSignalSpy would be called there, directly,
    // and could be destroyed here while that thread is still inside it (a crash seen in the window
    // tests); a queued connection to an object of this thread only posts an event, and an event
    // still pending when the object goes is dropped with it.
    QObject receiver;
    bool swapped = false;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &receiver, [&swapped] { swapped = true; }, Qt::QueuedConnection);
    window->update();
    return QTest::qWaitFor([&swapped] { return swapped; }, timeoutMs);
}

void click(QQuickItem *item)
{
    QVERIFY(item);
    QQuickWindow *window = item->window();
    // Layouts place items when the window polishes, before the next frame: a click aimed at where
    // an item was before that lands beside it. Wait for the pending polish and a settled position.
    const auto centreNow = [item] {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    };
    QPoint centre = centreNow();
    for (int i = 0; i < 50; ++i) {
        QQuickTest::qWaitForPolish(window, 1000);
        QTest::qWait(20);
        const QPoint now = centreNow();
        if (now == centre)
            break;
        centre = now;
    }
    // The pointer travels to the item first, as a person's does: hover moves with it, so a tooltip
    // left open by the last control clicked closes instead of taking this click.
    QTest::mouseMove(window, centre);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
}

void clickLaidOut(QQuickItem *item)
{
    QVERIFY(item);
    QVERIFY(QQuickTest::qWaitForPolish(item->window()));
    click(item);
}

void typeInto(QQuickItem *item, const QString &text)
{
    QVERIFY(item);
    item->forceActiveFocus(Qt::MouseFocusReason);
    QQuickWindow *window = item->window();
    // Key events that carry their text, so any character (accents, emoji) arrives as typed.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(window, &press);
        QCoreApplication::sendEvent(window, &release);
    }
}

void pressKey(QQuickWindow *window, int key, Qt::KeyboardModifiers modifiers)
{
    // Shortcuts (a page's, a popup's Escape) answer only in the active window. ctest gives each
    // window test a display of its own (tools/own-display.sh), but a test run by hand on a shared
    // display can lose the keyboard to another program's window at any moment. The key is sent
    // before this process reads another focus change, so the window that was active just now is
    // the one the key reaches. Should it not get the keyboard back (another program asking for it
    // at the same time), the key still goes to the focused item, as it always did: what the key
    // should have done is for the test to check.
    if (!window->isActive()) {
        window->requestActivate();
        (void)QTest::qWaitForWindowActive(window); // not getting it is no failure (above)
    }
    QTest::keyClick(window, Qt::Key(key), modifiers);
}

} // namespace vek::test

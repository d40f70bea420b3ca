#pragma once

#include <QList>
#include <QStringList>
#include <QPointF>
#include <QString>
#include <functional>

class QAccessibleInterface;
class QQuickItem;
class QQuickWindow;
class QQmlEngine;

namespace vek::test {

// Helpers for tests that drive real Qt Quick windows the way a person does: find what is on
// screen by its text or accessible name, click it, type into it.

// Locale, style and fonts as the application sets them, for window tests that show parts of it
// without its start-up. Call once, in initTestCase.
void configureForWindowTests();

// Prepares an engine to load our modules from the resources (the executable's setup).
void prepareEngine(QQmlEngine &engine);

// Every item below root (root included), depth first.
QList<QQuickItem *> allItems(QQuickItem *root);

// The first visible item below the window's content for which pred holds, or nullptr.
QQuickItem *findItem(QQuickWindow *window, const std::function<bool(QQuickItem *)> &pred);

// Visible item whose "text" property equals text (Labels, buttons).
QQuickItem *findByText(QQuickWindow *window, const QString &text);

// Visible item whose accessible name equals name.
QQuickItem *findByAccessibleName(QQuickWindow *window, const QString &name);
// The nodes of the window's accessibility tree with this name that assistive technology is told
// are on screen (not marked invisible), whether or not anything is drawn for them.
QList<QAccessibleInterface *> reportedAccessibles(QQuickWindow *window, const QString &name);
// The same, once it shows up within timeoutMs; nullptr when it never does.
QQuickItem *waitForAccessibleName(QQuickWindow *window, const QString &name, int timeoutMs);

// Visible item with this objectName.
QQuickItem *findByObjectName(QQuickWindow *window, const QString &name);

// The accessible name and role the item reports to assistive technology.
QString accessibleName(QQuickItem *item);
int accessibleRole(QQuickItem *item);
QString accessibleDescription(QQuickItem *item);

// The texts of the items below the window's content (popups included) that would be read as
// markup: a Text, Label or TextEdit whose text looks like markup and whose format is not plain.
QStringList textsReadAsMarkup(QQuickWindow *window);
// True when the item and all its ancestors are visible with non-zero opacity.
bool isShown(QQuickItem *item);

// True when no popup (dialog, menu, drop-down) is opening or closing: each is either hidden or
// fully open. While one moves, what is under a click is not where it will be.
bool popupsAtRest(QQuickWindow *window);

// Asks the window for a frame and waits until one has been swapped onto the screen: positions and
// pictures are then the ones shown. False when none came within timeoutMs.
bool waitForFrame(QQuickWindow *window, int timeoutMs = 5000);

// A left click at the centre of the item, in window coordinates.
void click(QQuickItem *item);

// The same, once the window has laid out its items (the test fails when it never does): rows
// that have just arrived are not in their place before that.
void clickLaidOut(QQuickItem *item);

// Gives the item keyboard focus by clicking it, then types text one key at a time.
void typeInto(QQuickItem *item, const QString &text);

// A key pressed and released as a person types it: in the active window (made so first when
// another has taken the keyboard), to its focused item or to the shortcut that claims it.
void pressKey(QQuickWindow *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace vek::test

#pragma once

#include "backend/client/vek_client.h"
#include "common/window_harness.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class DevBackend;
class QQuickItem;
class QQuickWindow;

namespace vek {
class VekEditorPageState;
}

namespace vek::test {

// How long an editor window test waits for the local backend or the window before it fails: long,
// since only a fault runs it out, and a loaded machine (the sanitizer run) is slow.
inline constexpr int patience = 30000;

// A real Material window holding one of the editor's views or dialogs (or the whole page), and
// the ways its window tests drive it. The window's record(value) is what a view's signals are
// wired to in the test's QML: calls() counts them, last() is the latest value. A test class
// carries one as a base, so its functions reach window and the helpers as their own; the window's
// end (screenshot on failure, the page's open requests) is WindowHarness's.
class EditorViewWindow : public WindowHarness
{
public:
    // An ApplicationWindow holding body, with these initial properties (extraProperties declares
    // them). False (and a test failure recorded) when the window did not come up.
    bool show(const QByteArray &body, const QVariantMap &properties = {},
              const QByteArray &extraProperties = QByteArray());
    // The editor page signed in with client, filling the window; its state, or nullptr when the
    // window did not come up. With snackBar, the window's snack bar host too, as
    // window.snackBarHost. window.standIn is a small component to put in the page's slots.
    VekEditorPageState *showPage(const VekClient &client, bool snackBar = false);

    // The page showPage put in the window, and its state.
    QObject *page() const;
    VekEditorPageState *pageState() const;

    int calls() const;
    QVariant last() const;

    // Shown items with this accessible name, in the order they are laid out.
    QList<QQuickItem *> allByAccessibleName(const QString &name) const;
    // Opens a drop-down's list and picks the entry showing entryText.
    void pick(QQuickItem *box, const QString &entryText);
    // Waits until what changed has been laid out and drawn, so positions are the ones on screen.
    void settle();
    // A row of the contract list: its delegate, found by the name it shows.
    QQuickItem *row(const QString &name) const;
};

// The item's text, or empty without an item.
QString text(QQuickItem *item);

// A client signed in to the local backend, reached at its own address or at baseUrl (a proxy's).
VekClient signedInClient(const DevBackend &backend);
VekClient signedInClient(const DevBackend &backend, const QString &baseUrl);

} // namespace vek::test

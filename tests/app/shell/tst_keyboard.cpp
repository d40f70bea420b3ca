// Every form of the application driven by the keyboard alone, in the real window: Tab moves through
// its controls in the order they are drawn and comes back round to the first, Enter in a field
// submits nothing, and Escape closes a dialog with nothing.
#include "app/shell/app_setup.h"
#include "app/storage/workspace.h"
#include "common/quick_helpers.h"
#include "tests/app/app_window.h"
#include "tests/app/shell_test_support.h"

#include <QAccessible>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace vek::app;
using namespace vek::test;
using vektest::await;

namespace {

constexpr int patience = 30000;

// The forms, each opened the way a person reaches it.
enum class Form { Gate, LoginDialog, ImportForm, ManualForm, ContractForm, ExampleForm, SyncTargetForm };

bool isDialog(Form form)
{
    return form == Form::LoginDialog || form == Form::ContractForm || form == Form::ExampleForm ||
           form == Form::SyncTargetForm;
}

// The editor's three dialogs on their own in a window, each opened as the editor opens it.
// `records` and `nothings` count what they finished with: records (or drafts), and nulls.
const char *const editorDialogs = R"QML(
import QtQuick
import QtQuick.Controls
import Vek.Editor
import Vek.Ui
ApplicationWindow {
    id: window
    width: 1000; height: 760; visible: true
    property int records: 0
    property int nothings: 0
    function note(record) { if (record) records += 1; else nothings += 1; }
    function openContractForm() {
        Dialogs.open(contractForm, window.contentItem,
                     { objectName: "dialog-contract", projects: [], existing: null }, note)
    }
    function openExampleForm() {
        Dialogs.open(exampleForm, window.contentItem,
                     { objectName: "dialog-example", contractId: "c-1", existing: null }, note)
    }
    function openSyncTargetForm() {
        Dialogs.open(syncTargetForm, window.contentItem, { objectName: "dialog-target", projectId: "p-1" }, note)
    }
    Component { id: contractForm; ContractFormDialog {} }
    Component { id: exampleForm; ExampleFormDialog {} }
    Component { id: syncTargetForm; SyncTargetFormDialog {} }
})QML";

} // namespace

Q_DECLARE_METATYPE(Form)

class KeyboardTest : public QObject, public AppWindow
{
    Q_OBJECT

    std::unique_ptr<ShellStore> store;
    QPointer<QObject> dialog;

    void showRootWindow() { QVERIFY(AppWindow::open(store->get())); } // open(Form) hides it

    void showEditorDialogs() { QVERIFY(loadQml(editorDialogs)); }

    // Waits for page transitions to end and the frame after, so clicks land where things are drawn.
    void settle()
    {
        if (QObject *stack = pages())
            QTRY_VERIFY_WITH_TIMEOUT(!stack->property("busy").toBool(), patience);
        QVERIFY(waitForFrame(window));
    }

    QQuickItem *waitFor(const QString &name) { return waitForAccessibleName(window, name, patience); }

    // Reaches a form through the control's accessible "Press" action: how the form is reached is
    // not what these tests are about, and the action does not depend on where the pointer is.
    void activate(const QString &name)
    {
        settle();
        QQuickItem *item = waitFor(name);
        QVERIFY2(item, qPrintable(name));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        QVERIFY2(iface && iface->actionInterface(), qPrintable(name));
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }

    // A workspace signed in before, so the gate passes straight to the list.
    void seedSignedIn()
    {
        const Workspace workspace{newId(),      u"Ana Demo"_qs, u"https://vek.example.com"_qs,
                                  WorkspaceSource::Manual, std::nullopt, std::nullopt};
        await((*store)->writeVarnholtKey(workspace.id, u"key"_qs));
        await((*store)->saveAll({workspace}, workspace.id));
        await((*store)->writeCachedToken(workspace.id, u"cached"_qs));
    }

    // Opens the form; for a dialog, waits until it has opened and keeps it in `dialog`.
    void open(Form form)
    {
        dialog = nullptr;
        switch (form) {
        case Form::Gate:
            showRootWindow();
            QVERIFY(waitFor(u"E-mail"_qs));
            activate(u"Avançado"_qs); // the backend's address and key are part of the form too
            QVERIFY(waitFor(u"Varnholt Key"_qs));
            break;
        case Form::LoginDialog:
            seedSignedIn();
            showRootWindow();
            activate(u"Ana Demo"_qs);
            QTRY_VERIFY((dialog = window->findChild<QObject *>(u"workspaceLoginDialog"_qs)));
            break;
        case Form::ImportForm:
        case Form::ManualForm:
            seedSignedIn();
            showRootWindow();
            activate(u"Adicionar workspace"_qs);
            QVERIFY(waitFor(u"Entrar e listar projetos"_qs));
            if (form == Form::ManualForm) {
                activate(u"Manual"_qs);
                QVERIFY(waitFor(u"Nome do workspace"_qs));
            }
            break;
        case Form::ContractForm:
        case Form::ExampleForm:
        case Form::SyncTargetForm: {
            showEditorDialogs();
            const char *opener = form == Form::ContractForm  ? "openContractForm"
                                 : form == Form::ExampleForm ? "openExampleForm"
                                                             : "openSyncTargetForm";
            QMetaObject::invokeMethod(window, opener);
            const QString name = form == Form::ContractForm  ? u"dialog-contract"_qs
                                 : form == Form::ExampleForm ? u"dialog-example"_qs
                                                             : u"dialog-target"_qs;
            dialog = window->findChild<QObject *>(name);
            QVERIFY(dialog);
            break;
        }
        }
        if (dialog) {
            QTRY_VERIFY(dialog->property("opened").toBool());
            // A screen reader names the dialog by its title.
            const QString title = dialog->property("title").toString();
            QVERIFY(!title.isEmpty());
            QVERIFY2(findItem(window,
                              [&](QQuickItem *item) {
                                  return accessibleRole(item) == QAccessible::Dialog && accessibleName(item) == title;
                              }),
                     qPrintable(title));
        }
        settle();
    }

    QString focusedName() const
    {
        QQuickItem *item = window->activeFocusItem();
        return item ? accessibleName(item) : QString();
    }

    // The form's own message for an empty submission, if one is on screen.
    bool showsFormError() const
    {
        return findItem(window, [](QQuickItem *item) {
                   return QByteArray(item->metaObject()->className()).startsWith("FormError");
               }) != nullptr;
    }

private slots:
    void initTestCase()
    {
        configureApplication();
        QAccessible::setActive(true);
    }

    void init() { store = std::make_unique<ShellStore>(); }

    void cleanup()
    {
        close();
        dialog = nullptr;
        store.reset();
    }

    void tabFollowsTheDrawnOrder_data()
    {
        QTest::addColumn<Form>("form");
        // What has the keyboard focus when the form is first reached by it (a dialog gives it to
        // its first field as it opens), then after each Tab until it comes back to the first.
        QTest::addColumn<QStringList>("order");

        QTest::newRow("gate") << Form::Gate
                              << QStringList{u"E-mail"_qs,
                                             u"Senha"_qs,
                                             u"Mostrar"_qs,
                                             u"Entrar"_qs,
                                             u"Avançado"_qs,
                                             u"URL do varnholt_bff"_qs,
                                             u"Varnholt Key"_qs,
                                             u"Mostrar"_qs};
        QTest::newRow("login dialog")
            << Form::LoginDialog << QStringList{u"E-mail"_qs, u"Senha"_qs, u"Mostrar"_qs, u"Cancelar"_qs, u"Entrar"_qs};
        QTest::newRow("import form")
            << Form::ImportForm
            << QStringList{u"URL do varnholt_bff"_qs, u"Varnholt Key"_qs, u"Mostrar"_qs, u"E-mail"_qs, u"Senha"_qs,
                           u"Entrar e listar projetos"_qs, u"Voltar"_qs, u"Importar do Halvo"_qs, u"Manual"_qs};
        QTest::newRow("manual form")
            << Form::ManualForm
            << QStringList{u"Nome do workspace"_qs, u"URL do varnholt_bff"_qs, u"Varnholt Key"_qs, u"Mostrar"_qs,
                           u"Salvar workspace"_qs, u"Voltar"_qs, u"Importar do Halvo"_qs, u"Manual"_qs};
        QTest::newRow("contract form")
            << Form::ContractForm
            << QStringList{u"Nome do contrato"_qs, u"Tipo"_qs, u"Método + path (ex: GET /api/domains)"_qs,
                           u"Request shape (JSON livre)"_qs, u"Response shape (JSON livre)"_qs, u"Escopo"_qs,
                           u"Cancelar"_qs, u"Salvar"_qs};
        QTest::newRow("example form")
            << Form::ExampleForm
            << QStringList{u"Nome do exemplo"_qs, u"Status code"_qs, u"Request (JSON)"_qs,
                           u"Response (JSON)"_qs, u"Cancelar"_qs, u"Salvar"_qs};
        QTest::newRow("sync target form")
            << Form::SyncTargetForm
            << QStringList{u"Nome (ex: korrimo_bff)"_qs, u"URL base (ex: https://api.exemplo.com.br)"_qs,
                           u"Caminho do GraphQL"_qs, u"Nome do header de autenticação (ex: X-Varnholt-Key)"_qs,
                           u"Valor do header"_qs, u"Cancelar"_qs, u"Salvar"_qs};
    }

    void tabFollowsTheDrawnOrder()
    {
        QFETCH(Form, form);
        QFETCH(QStringList, order);
        open(form);

        // A page leaves the focus where it was: the person clicks into the first field. A dialog
        // puts it there itself.
        if (!isDialog(form)) {
            QQuickItem *first = waitFor(order.first());
            QVERIFY(first);
            click(first);
        }
        QTRY_COMPARE(focusedName(), order.first());

        QStringList seen{focusedName()};
        for (qsizetype i = 1; i <= order.size(); ++i) {
            pressKey(window, Qt::Key_Tab);
            seen.append(focusedName());
        }
        QCOMPARE(seen, order + QStringList{order.first()});

        // Shift+Tab walks the same ring backwards.
        pressKey(window, Qt::Key_Backtab);
        QCOMPARE(focusedName(), order.last());
    }

    void enterSubmitsNothingAndEscapeClosesWithNothing_data()
    {
        QTest::addColumn<Form>("form");
        QTest::newRow("gate") << Form::Gate;
        QTest::newRow("login dialog") << Form::LoginDialog;
        QTest::newRow("import form") << Form::ImportForm;
        QTest::newRow("manual form") << Form::ManualForm;
        QTest::newRow("contract form") << Form::ContractForm;
        QTest::newRow("example form") << Form::ExampleForm;
        QTest::newRow("sync target form") << Form::SyncTargetForm;
    }

    void enterSubmitsNothingAndEscapeClosesWithNothing()
    {
        QFETCH(Form, form);
        open(form);
        const int depthBefore = dialog ? 0 : depth();

        // Something typed into the first field, then Enter in it: a submission would either answer
        // (a dialog closes with a record) or complain about the fields left empty.
        QQuickItem *first = nullptr;
        if (dialog) {
            // A dialog gives its first field the focus as it opens.
            QTRY_VERIFY((first = window->activeFocusItem()) && first->property("text").isValid());
        } else {
            // A page: the first field of the form, clicked into.
            first = findItem(window, [](QQuickItem *item) {
                return item->inherits("QQuickTextInput") && item->isEnabled() && !accessibleName(item).isEmpty();
            });
            QVERIFY(first);
            click(first);
        }
        typeInto(first, u"x"_qs);
        pressKey(window, Qt::Key_Return);
        pressKey(window, Qt::Key_Enter);
        QTest::qWait(100);
        QVERIFY(!showsFormError());
        if (dialog) {
            QVERIFY(dialog->property("opened").toBool());
            QCOMPARE(window->property("records").toInt(), 0);
        } else {
            QCOMPARE(depth(), depthBefore);
            return;
        }

        // Escape closes the dialog with nothing.
        pressKey(window, Qt::Key_Escape);
        QTRY_VERIFY(!dialog || !dialog->property("visible").toBool());
        if (form == Form::LoginDialog) {
            // The list does not open the home page; it is still the only page.
            QCOMPARE(depth(), 1);
        } else {
            QCOMPARE(window->property("records").toInt(), 0);
            QCOMPARE(window->property("nothings").toInt(), 1);
        }
    }
};

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"

#include "common/dev_backend.h"
#include "common/quick_helpers.h"
#include "editor/editor_page_window.h"

#include "editor/openapi/openapi_export_state.h"
#include "editor/openapi/openapi_import_state.h"
#include "editor/mock/mock_panel_state.h"
#include "openapi/openapi_document_reader.h"

#include <QAccessible>
#include <QFile>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace vek::test;
using vek::OpenapiImportState;

namespace {

// The file dialog the page opened, with this file chosen. Its acceptance is signalled as the
// dialog signals it: Qt's own drawn dialog takes the file from its typed name field on accept().
bool chooseFile(QObject *page, const QString &path)
{
    QObject *chooser = nullptr;
    if (!QTest::qWaitFor([&] { return (chooser = page->property("_fileChooser").value<QObject *>()) != nullptr; },
                         5000))
        return false;
    chooser->setProperty("selectedFile", QUrl::fromLocalFile(path));
    if (chooser->property("selectedFile").toUrl() != QUrl::fromLocalFile(path))
        return false;
    return QMetaObject::invokeMethod(chooser, "accepted");
}

// The import dialog the page opened: its state.
OpenapiImportState *importDialogState(QQuickWindow *window)
{
    OpenapiImportState *state = nullptr;
    // Null when the dialog never came: the caller's check fails on it.
    (void)QTest::qWaitFor(
        [&] {
            QQuickItem *lines = findByObjectName(window, QStringLiteral("importButton"));
            for (QObject *o = lines; o && !state; o = o->parent())
                state = o->property("importState").value<OpenapiImportState *>();
            return state != nullptr;
        },
        5000);
    return state;
}

// The accessible node of item, with its press action checked; nullptr when it has none.
QAccessibleActionInterface *pressable(QQuickItem *item)
{
    QAccessibleInterface *node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    QAccessibleActionInterface *actions = node ? node->actionInterface() : nullptr;
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction()) ? actions
                                                                                                  : nullptr;
}

} // namespace

// "Exportar OpenAPI…" and "Importar OpenAPI…" of the editor, from its menu through the file dialog
// to the backend, in a real window against the local backend.
class OpenapiTransferTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { configureForWindowTests(); }

    void exportedScopeImportsIntoAnEmptyProjectThroughThePreview()
    {
        DevBackend::Options options;
        options.emptyProject = QStringLiteral("Projeto vazio");
        DevBackend backend(options);
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        EditorPageWindow editor;
        QVERIFY(editor.show(signedInClient(backend)));
        QVERIFY(editor.waitUntilLoaded());
        QVERIFY(editor.chooseScope(QStringLiteral("Loja Online")));
        const qsizetype exportedCount = editor.pageState()->contracts().size();
        QVERIFY(exportedCount > 0);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("loja.yaml"));
        QVERIFY(editor.triggerMoreAction(QStringLiteral("exportOpenapiItem")));
        QVERIFY(chooseFile(editor.page(), file));
        QTRY_VERIFY_WITH_TIMEOUT(editor.snackBarText().contains(QStringLiteral("contratos exportados")), patience);
        const auto read = vek::openapi::OpenapiDocumentReader::readFile(file);
        QVERIFY2(read.document, qPrintable(read.failure));
        QCOMPARE(read.document->contracts.size(), exportedCount);

        // Into the empty project: the preview first, nothing sent before "Importar".
        QVERIFY(editor.chooseScope(QStringLiteral("Projeto vazio")));
        QCOMPARE(editor.pageState()->contracts().size(), 0);
        QVERIFY(editor.triggerMoreAction(QStringLiteral("importOpenapiItem")));
        QVERIFY(chooseFile(editor.page(), file));
        OpenapiImportState *state = importDialogState(editor.window);
        QVERIFY(state);
        QTRY_COMPARE_WITH_TIMEOUT(state->stage(), OpenapiImportState::Stage::Preview, patience);
        QVERIFY2(!state->hasError(), qPrintable(state->errorText()));
        QVERIFY(state->canImport());
        QVERIFY2(state->previewLines().first().contains(QString::number(exportedCount)),
                 qPrintable(state->previewLines().first()));
        QVERIFY(findByText(editor.window, state->previewLines().first()));
        QCOMPARE(editor.pageState()->contracts().size(), 0);

        click(findByObjectName(editor.window, QStringLiteral("importButton")));
        QTRY_COMPARE_WITH_TIMEOUT(state->stage(), OpenapiImportState::Stage::Finished, patience);
        QVERIFY2(state->summaryLines().first().startsWith(QStringLiteral("Importação concluída")),
                 qPrintable(state->summaryLines().join(u'\n')));
        QCOMPARE(state->done(), int(exportedCount));
        QCOMPARE(state->progressText(), QStringLiteral("%1 de %1 contratos enviados").arg(exportedCount));
        // The page shows what was sent without being asked to reload.
        QTRY_COMPARE_WITH_TIMEOUT(editor.pageState()->contracts().size(), exportedCount, patience);
        click(findByObjectName(editor.window, QStringLiteral("closeButton")));
        QTRY_VERIFY(!findByObjectName(editor.window, QStringLiteral("closeButton")));
    }

    // "Mais ações" by keyboard and screen reader: Enter opens it, it says it opens a menu, the
    // menu has a name, each entry names its shortcut and can be pressed; and each shortcut is
    // listed in the F1 sheet, none twice.
    // The menu's shortcuts, pressed as a user presses them: serving opens the panel, export opens
    // a save dialog and import an open dialog, as their entries do.
    void moreActionsShortcutsDoWhatTheEntriesDo()
    {
        DevBackend backend;
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        EditorPageWindow editor;
        QVERIFY(editor.showScope(backend, QStringLiteral("Loja Online")));
        QQuickWindow *window = editor.window;
        QObject *page = editor.page();

        struct Case
        {
            Qt::Key key;
            bool saving;
        };
        for (const Case &c : {Case{Qt::Key_E, true}, Case{Qt::Key_I, false}}) {
            pressKey(window, c.key, Qt::ControlModifier | Qt::ShiftModifier);
            QObject *chooser = nullptr;
            QTRY_VERIFY((chooser = page->property("_fileChooser").value<QObject *>()));
            QCOMPARE(chooser->property("saving").toBool(), c.saving);
            QMetaObject::invokeMethod(chooser, "reject");
            QTRY_VERIFY(!page->property("_fileChooser").value<QObject *>());
        }

        auto *panel = editor.pageObject<vek::MockPanelState>("mockPanelState");
        QVERIFY(panel);
        panel->setPort(0);
        const auto panelShown = [window] {
            QQuickItem *slot = findByObjectName(window, QStringLiteral("mockPanelSlot"));
            return slot && isShown(slot) && slot->height() > 0;
        };
        QVERIFY(!panelShown());
        pressKey(window, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(panelShown());
        QTRY_VERIFY(panel->running() || panel->hasError());
        QVERIFY2(!panel->hasError(), qPrintable(panel->errorText()));
    }

    void moreActionsReachedByKeyboardAndScreenReader()
    {
        DevBackend backend;
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        EditorPageWindow editor;
        QVERIFY(editor.showScope(backend, QStringLiteral("Loja Online")));
        QQuickWindow *window = editor.window;

        QQuickItem *button = findByObjectName(window, QStringLiteral("moreActionsButton"));
        QVERIFY(button);
        QCOMPARE(accessibleName(button), QStringLiteral("Mais ações"));
        QCOMPARE(accessibleDescription(button), QStringLiteral("abre um menu"));
        QVERIFY(pressable(button));
        QVERIFY(popupsAtRest(window));
        button->forceActiveFocus();
        pressKey(window, Qt::Key_Return);
        QQuickItem *serve = nullptr;
        QTRY_VERIFY((serve = findByObjectName(window, QStringLiteral("serveExamplesItem"))));
        QTRY_VERIFY(popupsAtRest(window));
        const QList<QAccessibleInterface *> menus = reportedAccessibles(window, QStringLiteral("Mais ações"));
        QVERIFY(std::any_of(menus.begin(), menus.end(),
                            [](QAccessibleInterface *node) { return node->role() == QAccessible::PopupMenu; }));

        struct Entry
        {
            QString objectName;
            QString keys;
        };
        const QList<Entry> entries{{QStringLiteral("exportOpenapiItem"), QStringLiteral("Ctrl+Shift+E")},
                                   {QStringLiteral("importOpenapiItem"), QStringLiteral("Ctrl+Shift+I")},
                                   {QStringLiteral("serveExamplesItem"), QStringLiteral("Ctrl+Shift+M")}};
        for (const Entry &entry : entries) {
            QQuickItem *item = findByObjectName(window, entry.objectName);
            QVERIFY2(pressable(item), qPrintable(entry.objectName));
            QCOMPARE(accessibleDescription(item), u"Atalho: "_qs + entry.keys);
        }
        // Pressed over accessibility, an entry does what a click does, and the menu closes.
        pressable(serve)->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(findByObjectName(window, QStringLiteral("mockPanelSlot")));
        QTRY_VERIFY(!findByObjectName(window, QStringLiteral("serveExamplesItem")));

        // The shortcuts, each listed in the sheet once.
        QQmlEngine *engine = qmlEngine(editor.page());
        QQmlComponent reader(engine);
        reader.setData("import QtQml\nimport Vek.Ui\nQtObject { property var all: KeyboardShortcuts.all }", QUrl());
        std::unique_ptr<QObject> shortcuts(reader.create());
        QVERIFY2(shortcuts, qPrintable(reader.errorString()));
        QStringList listed;
        QVariant all = shortcuts->property("all");
        if (all.metaType() == QMetaType::fromType<QJSValue>())
            all = all.value<QJSValue>().toVariant();
        for (const QVariant &row : all.toList())
            listed << row.toMap().value(QStringLiteral("keys")).toString();
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()).size(), listed.size());
        for (const Entry &entry : entries)
            QVERIFY2(listed.contains(entry.keys), qPrintable(entry.keys));
    }

    void failuresShowAndSendNothing()
    {
        DevBackend backend;
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        EditorPageWindow editor;
        QVERIFY(editor.show(signedInClient(backend)));
        QVERIFY(editor.waitUntilLoaded());
        QVERIFY(editor.chooseScope(QStringLiteral("Loja Online")));
        const qsizetype before = editor.pageState()->contracts().size();

        // A file that is no OpenAPI document: the failure, and "Importar" stays off.
        QTemporaryDir dir;
        const QString junk = dir.filePath(QStringLiteral("notas.yaml"));
        QFile out(junk);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("- apenas\n- uma lista\n");
        out.close();
        QVERIFY(editor.triggerMoreAction(QStringLiteral("importOpenapiItem")));
        QVERIFY(chooseFile(editor.page(), junk));
        OpenapiImportState *state = importDialogState(editor.window);
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->hasError(), patience);
        QCOMPARE(state->stage(), OpenapiImportState::Stage::Preview);
        QVERIFY(!state->canImport());
        QVERIFY(findByText(editor.window, state->errorText()));
        QVERIFY(!findByObjectName(editor.window, QStringLiteral("importButton"))->isEnabled());
        click(findByObjectName(editor.window, QStringLiteral("cancelButton")));
        QTRY_VERIFY(!findByObjectName(editor.window, QStringLiteral("importButton")));
        QCOMPARE(editor.pageState()->contracts().size(), before);

        // An export into a folder that does not exist: the banner says so, and no file appears.
        const QString nowhere = dir.filePath(QStringLiteral("falta/loja.yaml"));
        QVERIFY(editor.triggerMoreAction(QStringLiteral("exportOpenapiItem")));
        QVERIFY(chooseFile(editor.page(), nowhere));
        QTRY_VERIFY_WITH_TIMEOUT(editor.pageState()->hasError(), patience);
        QVERIFY2(editor.pageState()->errorText().contains(QStringLiteral("loja.yaml")),
                 qPrintable(editor.pageState()->errorText()));
        QVERIFY(!QFile::exists(nowhere));
    }
};

QTEST_MAIN(OpenapiTransferTest)
#include "tst_openapi_transfer.moc"

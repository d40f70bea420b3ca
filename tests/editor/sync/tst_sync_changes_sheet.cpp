#include "common/await.h"
#include "common/dev_backend.h"
#include "common/quick_helpers.h"
#include "common/scripted_server.h"
#include "editor/editor_page_window.h"

#include "backend/records/sync_target.h"
#include "editor/contracts/contract_filter_model.h"
#include "editor/contracts/vek_editor_page_state.h"

#include <QAccessible>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace vek::test;
using vek::Contract;

namespace {

// An OpenAPI document with these operations, each {path, method, summary, response description}:
// what a synchronisation target serves the local backend.
QByteArray openapiDocument(const QList<QStringList> &operations)
{
    QJsonObject paths;
    for (const QStringList &op : operations) {
        QJsonObject item = paths.value(op.at(0)).toObject();
        item.insert(op.at(1), QJsonObject{{QStringLiteral("summary"), op.at(2)},
                                          {QStringLiteral("responses"),
                                           QJsonObject{{QStringLiteral("200"),
                                                        QJsonObject{{QStringLiteral("description"), op.at(3)}}}}}});
        paths.insert(op.at(0), item);
    }
    const QJsonObject doc{{QStringLiteral("openapi"), QStringLiteral("3.0.0")},
                          {QStringLiteral("info"), QJsonObject{{QStringLiteral("title"), QStringLiteral("Cobranças")},
                                                               {QStringLiteral("version"), QStringLiteral("1")}}},
                          {QStringLiteral("paths"), paths}};
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

// A target of the project that reads its operations from service.
vek::SyncTarget openapiTarget(const QString &projectId, const ScriptedServer &service)
{
    vek::SyncTarget target;
    target.projectId = projectId;
    target.name = QStringLiteral("Cobranças");
    target.kind = vek::SyncTargetKind::RestOpenapi;
    target.baseUrl = service.baseUrl();
    target.openapiPath = QStringLiteral("/openapi.json");
    return target;
}

} // namespace

// What a synchronisation run changed, as the page offers it after the run: the snack bar's "Ver",
// the changes sheet and the NOVO marks, against the local backend in a real window.
class SyncChangesSheetTest : public QObject, public EditorPageWindow
{
    Q_OBJECT

private slots:
    void initTestCase() { configureForWindowTests(); }
    void cleanup() { close(); }

    // Two runs of a target: the snack bar sums each up and offers "Ver", the sheet lists what the
    // last run changed, by group, each contract a link to its row (through a filter that hid it),
    // reached with Tab; what a run made is marked NOVO until another scope is chosen.
    void syncChangesSheetLinksToWhatTheRunChanged()
    {
        ScriptedServer service;
        QVERIFY(service.start());
        const QString billed = QStringLiteral("<i>Emitir boleto</i>"); // markup shown as typed
        service.setAnswer({200, "application/json",
                           openapiDocument({{"/cobrancas", "get", "Listar cobranças", "Lista"},
                                            {"/cobrancas", "post", "Registrar cobrança", "Criada"},
                                            {"/saldo", "get", "Consultar saldo", "Saldo"}}),
                           {}});
        DevBackend backend;
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        const vek::VekClient client = signedInClient(backend);
        vektest::await(client.createSyncTarget(openapiTarget(QStringLiteral("proj-2"), service), {}, {}));
        QVERIFY(show(client));
        vek::VekEditorPageState *pageState = this->pageState();
        QObject *snackBar = window->property("snackBarHost").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        pageState->selectProject(std::optional<QString>(QStringLiteral("proj-2")));
        const auto isNew = [this](const QString &name) {
            QQuickItem *item = row(name);
            return item && item->property("isNew").toBool();
        };
        const auto runOnce = [&](const QString &summary) {
            QQuickItem *button = waitForAccessibleName(window, QStringLiteral("Sincronizar"), patience);
            QVERIFY(button);
            settle();
            click(button);
            QTRY_COMPARE_WITH_TIMEOUT(snackBar->property("text").toString(), summary, patience);
        };

        // The first run creates three contracts: NOVO beside each, none beside the others.
        runOnce(QStringLiteral("Cobranças: 3 criados, 0 atualizados, 0 desativados."));
        QTRY_COMPARE_WITH_TIMEOUT(snackBar->property("actionLabel").toString(), QStringLiteral("Ver"), patience);
        QTRY_VERIFY(isNew(QStringLiteral("Listar cobranças")));
        QVERIFY(isNew(QStringLiteral("Consultar saldo")));
        QVERIFY(row(QStringLiteral("Autorizar pagamento")) && !isNew(QStringLiteral("Autorizar pagamento")));
        QVERIFY(findByText(window, QStringLiteral("NOVO")));

        // The second: one operation gone, one described anew, one new, one as it was. The backend
        // counts every operation still there as updated; the sheet lists what really differs.
        service.setAnswer({200, "application/json",
                           openapiDocument({{"/cobrancas", "get", "Listar cobranças", "Lista paginada"},
                                            {"/saldo", "get", "Consultar saldo", "Saldo"},
                                            {"/boletos", "post", billed, "Emitido"}}),
                           {}});
        pageState->filteredContracts()->setFilterText(QStringLiteral("saldo")); // hides the updated one
        runOnce(QStringLiteral("Cobranças: 1 criado, 2 atualizados, 1 desativado."));
        QQuickItem *see = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((see = findByAccessibleName(window, QStringLiteral("Ver"))), patience);
        settle();
        click(see);

        const QString sheetName = QStringLiteral("Mudanças da sincronização");
        QVERIFY(waitForAccessibleName(window, sheetName, patience));
        QTRY_VERIFY(!snackBar->property("showing").toBool());
        for (const QString &heading : {QStringLiteral("Criados (1)"), QStringLiteral("Atualizados (1)"),
                                       QStringLiteral("Desativados (1)")})
            QVERIFY2(findByText(window, heading), qPrintable(heading));
        // The links, top to bottom: the operation described alike is in none of the groups.
        QStringList links;
        for (QQuickItem *item : allItems(findByObjectName(window, QStringLiteral("syncChangesList")))) {
            if (isShown(item) && accessibleRole(item) == QAccessible::ListItem)
                links.append(accessibleName(item));
        }
        QCOMPARE(links, (QStringList{billed, QStringLiteral("Listar cobranças"), QStringLiteral("Registrar cobrança")}));
        QCOMPARE(textsReadAsMarkup(window), QStringList());

        // The first link has the keyboard; Tab goes through the links to Fechar and round again.
        const auto focused = [this] { return accessibleName(window->activeFocusItem()); };
        QTRY_COMPARE(focused(), billed);
        pressKey(window, Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("Listar cobranças"));
        pressKey(window, Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("Registrar cobrança"));
        pressKey(window, Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("Fechar"));
        pressKey(window, Qt::Key_Tab);
        QCOMPARE(focused(), billed);
        pressKey(window, Qt::Key_Backtab);
        QCOMPARE(focused(), QStringLiteral("Fechar"));
        pressKey(window, Qt::Key_Backtab);
        QCOMPARE(focused(), QStringLiteral("Registrar cobrança"));
        pressKey(window, Qt::Key_Backtab);
        QCOMPARE(focused(), QStringLiteral("Listar cobranças"));

        // Enter on a link selects its contract and shows its row, clearing the filter that hid it.
        pressKey(window, Qt::Key_Return);
        QTRY_VERIFY(!findByAccessibleName(window, sheetName));
        QTRY_VERIFY(pageState->hasSelectedContract());
        QCOMPARE(pageState->selectedContract()->name, QStringLiteral("Listar cobranças"));
        QCOMPARE(pageState->filteredContracts()->filterText(), QString());
        QTRY_VERIFY(row(QStringLiteral("Listar cobranças")) &&
                    row(QStringLiteral("Listar cobranças"))->property("selected").toBool());
        // New since the scope was chosen, over both runs.
        QVERIFY(isNew(QStringLiteral("Listar cobranças")) && isNew(billed));

        // The sheet again; Escape leaves it and the selection as they were.
        QVERIFY(QMetaObject::invokeMethod(window->property("page").value<QObject *>(), "openSyncChanges"));
        QVERIFY(waitForAccessibleName(window, sheetName, patience));
        QTRY_VERIFY(popupsAtRest(window));
        pressKey(window, Qt::Key_Escape);
        QTRY_VERIFY(!findByAccessibleName(window, sheetName));
        QCOMPARE(pageState->selectedContract()->name, QStringLiteral("Listar cobranças"));

        // Another scope, and back: nothing is new any more, and the sheet has nothing to show.
        pageState->selectProject(std::optional<QString>(vek::VekEditorPageState::globalScope));
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        pageState->selectProject(std::optional<QString>(QStringLiteral("proj-2")));
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("Listar cobranças")), patience);
        QVERIFY(!isNew(QStringLiteral("Listar cobranças")) && !isNew(billed));
        QCOMPARE(pageState->syncChanges()->count(), 0);
    }

    // "Ver" only for a run whose reload brought a list to compare with the one before it, in the
    // same scope, and something differs.
    void syncChangesAreOfferedOnlyForAComparedReload()
    {
        ScriptedServer service;
        QVERIFY(service.start());
        service.setAnswer({200, "application/json",
                           openapiDocument({{"/cobrancas", "get", "Listar cobranças", "Lista"}}), {}});
        DevBackend backend;
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        ScriptedServer proxy(backend.baseUrl());
        QVERIFY(proxy.start());
        const vek::VekClient client = signedInClient(backend, proxy.baseUrl());
        vektest::await(client.createSyncTarget(openapiTarget(QStringLiteral("proj-2"), service), {}, {}));
        QVERIFY(show(client));
        vek::VekEditorPageState *pageState = this->pageState();
        QObject *snackBar = window->property("snackBarHost").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        pageState->selectProject(std::optional<QString>(QStringLiteral("proj-2")));
        const auto contractLoads = ScriptedServer::field(QStringLiteral("contracts"));
        // Runs the target and waits for the page's reload after it to end.
        const auto runAndReload = [&](const QString &summary) {
            QQuickItem *button = waitForAccessibleName(window, QStringLiteral("Sincronizar"), patience);
            QVERIFY(button);
            const int loads = proxy.countOf(contractLoads);
            settle();
            click(button);
            QTRY_COMPARE_WITH_TIMEOUT(snackBar->property("text").toString(), summary, patience);
            QTRY_COMPARE_WITH_TIMEOUT(proxy.countOf(contractLoads), loads + 1, patience);
            QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        };
        const auto offered = [&] { return snackBar->property("actionLabel").toString() == QStringLiteral("Ver"); };

        // The reload fails: the summary, the failure in the banner, nothing to see.
        proxy.failWhere(contractLoads, ScriptedServer::graphqlError(QStringLiteral("Indisponível")));
        runAndReload(QStringLiteral("Cobranças: 1 criado, 0 atualizados, 0 desativados."));
        QVERIFY(waitForAccessibleName(window, QStringLiteral("Exception: Indisponível"), patience));
        QVERIFY(!offered());
        proxy.stopFailing();

        pageState->loadContracts(); // the list as the failed reload left it on the backend
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("Listar cobranças")), patience);

        // A run that changes nothing: its summary counts the operations it read, nothing to see.
        runAndReload(QStringLiteral("Cobranças: 0 criados, 1 atualizado, 0 desativados."));
        QVERIFY(!offered());
        QCOMPARE(pageState->syncChanges()->count(), 0);

        // The scope changes while a run is under way. Its reload brings a list that differs from
        // the one on show (a contract renamed behind the page's back), but that list is not the
        // one the run started from: no comparison.
        service.setAnswer({200, "application/json",
                           openapiDocument({{"/cobrancas", "get", "Listar cobranças", "Lista"},
                                            {"/saldo", "get", "Consultar saldo", "Saldo"}}),
                           {}});
        proxy.holdWhere(ScriptedServer::field(QStringLiteral("runSync")));
        QQuickItem *button = waitForAccessibleName(window, QStringLiteral("Sincronizar"), patience);
        QVERIFY(button);
        settle();
        click(button);
        QTRY_COMPARE_WITH_TIMEOUT(proxy.heldCount(), 1, patience);
        pageState->selectProject(std::optional<QString>(vek::VekEditorPageState::globalScope));
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        pageState->selectProject(std::optional<QString>(QStringLiteral("proj-2")));
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("Consultar saldo")), patience);
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        Contract renamed;
        for (const Contract &c : pageState->contracts()) {
            if (c.name == QStringLiteral("Listar cobranças"))
                renamed = c;
        }
        QVERIFY(!renamed.id.isEmpty());
        renamed.name = QStringLiteral("Listar cobranças (renomeado)");
        vektest::await(client.updateContract(renamed.id, renamed));
        const int loads = proxy.countOf(contractLoads);
        proxy.stopHolding();
        proxy.release();
        QTRY_COMPARE_WITH_TIMEOUT(proxy.countOf(contractLoads), loads + 1, patience);
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("Listar cobranças (renomeado)")), patience);
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        QVERIFY(!offered());
        QVERIFY(!row(QStringLiteral("Consultar saldo"))->property("isNew").toBool());
        QCOMPARE(pageState->syncChanges()->count(), 0);

        // The same path in one scope throughout: the run names it back, and "Ver" is offered.
        runAndReload(QStringLiteral("Cobranças: 0 criados, 2 atualizados, 0 desativados."));
        QTRY_VERIFY(offered());
        QCOMPARE(pageState->syncChanges()->updatedCount(), 1);
        QCOMPARE(pageState->syncChanges()->count(), 1);
    }
};

QTEST_MAIN(SyncChangesSheetTest)
#include "tst_sync_changes_sheet.moc"

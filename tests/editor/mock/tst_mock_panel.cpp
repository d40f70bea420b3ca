#include "common/await.h"
#include "common/dev_backend.h"
#include "common/quick_helpers.h"
#include "editor/editor_page_window.h"
#include "mock/http_exchange.h"

#include "editor/mock/mock_log_model.h"
#include "editor/mock/mock_panel_state.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace vek::test;
using vek::MockPanelState;

namespace {

// One request to the panel's server on a new connection; status 0 when nothing answered.
HttpExchange::Reply ask(MockPanelState *panel, const QByteArray &method, const QByteArray &target,
                        const QByteArray &headers = {})
{
    HttpExchange exchange;
    if (!exchange.open(quint16(panel->server().port())))
        return {};
    return exchange.ask(HttpExchange::request(method, target, headers)).value_or(HttpExchange::Reply{});
}

// A button pressed with Space once it has the keyboard focus.
void press(QQuickWindow *window, QQuickItem *button)
{
    QVERIFY(button);
    button->forceActiveFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button->hasActiveFocus());
    pressKey(window, Qt::Key_Space);
}

bool refusesConnections(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return !socket.waitForConnected(2000);
}

} // namespace

// "Servir exemplos" of the editor in a real window against the local backend: started and stopped
// from the page, answering with the scope's examples, following the page's changes, and stopped
// when the page goes.
class MockPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { configureForWindowTests(); }

    void servesTheScopeFollowsItsChangesAndStopsWithThePage()
    {
        DevBackend backend;
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        const vek::VekClient client = signedInClient(backend);
        EditorPageWindow editor;
        QVERIFY(editor.show(client));
        QVERIFY(editor.waitUntilLoaded());
        QVERIFY(editor.chooseScope(QStringLiteral("Loja Online")));
        auto *panel = editor.pageObject<MockPanelState>("mockPanelState");
        QVERIFY(panel);
        panel->setPort(0); // any free port: tests run side by side

        QVERIFY(editor.triggerMoreAction(QStringLiteral("serveExamplesItem")));
        QTRY_VERIFY_WITH_TIMEOUT(panel->running(), patience);
        QVERIFY2(!panel->hasError(), qPrintable(panel->errorText()));
        QTRY_VERIFY(panel->routeCount() > 0);
        QQuickItem *address = findByObjectName(editor.window, QStringLiteral("mockAddress"));
        QVERIFY(address);
        QCOMPARE(address->property("text").toString(), panel->url());
        QVERIFY(panel->url().startsWith(QStringLiteral("http://127.0.0.1:")));
        QVERIFY(findByText(editor.window, QStringLiteral("%1 rotas").arg(panel->routeCount())));

        // The scope's examples: the first 2xx by default, another one by Prefer for that request only.
        HttpExchange::Reply reply = ask(panel, "GET", "/orders/PED-1");
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.body.contains("PED-1001"));
        reply = ask(panel, "GET", "/orders/PED-1", "Prefer: example=\"Pedido inexistente\"\r\n");
        QCOMPARE(reply.status, 404);
        auto *log = panel->log();
        QTRY_COMPARE(log->rowCount(), 2);
        // Each entry one line a screen reader reads whole. The two serving threads log in the order
        // their answers went out, so the entry is looked up by what it says, not by its row.
        QString refused;
        for (int row = 0; row < log->rowCount(); ++row) {
            const QString line = log->data(log->index(row), vek::MockLogModel::SummaryRole).toString();
            if (line.contains(QStringLiteral("GET /orders/PED-1 → 404")))
                refused = line;
        }
        QVERIFY2(refused.contains(QStringLiteral("Buscar pedido · Pedido inexistente")), qPrintable(refused));
        QTRY_VERIFY(findByAccessibleName(editor.window, refused));

        // A contract added elsewhere and the page's reload: served without a restart.
        vek::Contract added;
        added.name = QStringLiteral("Listar cupons");
        added.projectId = editor.pageState()->selectedProjectId();
        added.kind = vek::ContractKind::Rest;
        added.pathOrOperation = QStringLiteral("GET /cupons");
        added = vektest::await(client.createContract(added));
        vek::ContractExample example;
        example.name = QStringLiteral("Dois cupons");
        example.statusCode = 200;
        example.responseExample = QStringLiteral("[\"A\", \"B\"]");
        vektest::await(client.createExample(added.id, example));
        const quint16 port = quint16(panel->server().port());
        QCOMPARE(ask(panel, "GET", "/cupons").status, 404);
        editor.pageState()->loadContracts();
        QTRY_COMPARE_WITH_TIMEOUT(ask(panel, "GET", "/cupons").status, 200, patience);
        QCOMPARE(ask(panel, "GET", "/cupons").body, QByteArray("[\"A\", \"B\"]"));
        QCOMPARE(panel->server().port(), int(port));

        // The example edited in the page's own view of the selected contract.
        editor.pageState()->selectContract(added);
        QTRY_VERIFY_WITH_TIMEOUT(!editor.pageState()->loadingExamples() && !editor.pageState()->examples().isEmpty(),
                                 patience);
        example = editor.pageState()->examples().first();
        example.responseExample = QStringLiteral("[]");
        vektest::await(client.updateExample(added.id, example.id, example));
        editor.pageState()->selectContract(added); // shows the examples anew
        QTRY_COMPARE_WITH_TIMEOUT(ask(panel, "GET", "/cupons").body, QByteArray("[]"), patience);

        // A deleted contract stops answering.
        vektest::await(client.deleteContract(added.id));
        editor.pageState()->loadContracts();
        QTRY_COMPARE_WITH_TIMEOUT(ask(panel, "GET", "/cupons").status, 404, patience);

        // "Parar", then "Iniciar" again, from the keyboard (a pointer left over the panel by the
        // menu shows tooltips that may take a click); and leaving the page stops the server.
        QTRY_VERIFY_WITH_TIMEOUT(!editor.pageState()->loadingContracts(), patience);
        press(editor.window, findByObjectName(editor.window, QStringLiteral("mockStopButton")));
        QTRY_VERIFY(!panel->running());
        QVERIFY(refusesConnections(port));
        QVERIFY(!findByObjectName(editor.window, QStringLiteral("mockAddress")));
        press(editor.window, findByObjectName(editor.window, QStringLiteral("mockStartButton")));
        QTRY_VERIFY_WITH_TIMEOUT(panel->running(), patience);
        const quint16 again = quint16(panel->server().port());
        QCOMPARE(ask(panel, "GET", "/orders/PED-1").status, 200);
        editor = EditorPageWindow();
        QVERIFY(refusesConnections(again));
    }

    // The panel says where it serves when the port typed was taken, names the scope it serves,
    // marks in the log where another scope took over (older rows stay, read as what they were),
    // and folds its log away.
    void thePanelNamesWhatItServesAndWhere()
    {
        DevBackend::Options options;
        options.emptyProject = QStringLiteral("Projeto vazio");
        DevBackend backend(options);
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        const vek::VekClient client = signedInClient(backend);
        EditorPageWindow editor;
        QVERIFY(editor.show(client));
        QVERIFY(editor.waitUntilLoaded());
        QQuickWindow *window = editor.window;
        // One contract in the empty project: a scope of one route.
        vek::Contract only;
        only.name = QStringLiteral("Único");
        for (const vek::VekProject &project : editor.pageState()->projects()) {
            if (project.name == options.emptyProject)
                only.projectId = project.id;
        }
        QVERIFY(only.projectId);
        only.pathOrOperation = QStringLiteral("GET /unico");
        vektest::await(client.createContract(only));
        QVERIFY(editor.chooseScope(QStringLiteral("Loja Online")));
        auto *panel = editor.pageObject<MockPanelState>("mockPanelState");
        QVERIFY(panel);
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        panel->setPort(taken.serverPort());

        QVERIFY(editor.triggerMoreAction(QStringLiteral("serveExamplesItem")));
        QTRY_VERIFY_WITH_TIMEOUT(panel->running(), patience);
        QVERIFY(panel->server().port() != taken.serverPort());
        const QString note = QStringLiteral("A porta %1 está em uso; o servidor usa a porta %2.")
                                 .arg(taken.serverPort())
                                 .arg(panel->server().port());
        QCOMPARE(panel->portNote(), note);
        QVERIFY(waitForAccessibleName(window, note, patience));
        QVERIFY(waitForAccessibleName(window, QStringLiteral("Escopo servido: Loja Online"), patience));
        QCOMPARE(ask(panel, "GET", "/orders/PED-1").status, 200);
        auto *log = panel->log();
        QTRY_COMPARE(log->rowCount(), 1);
        const QString request = log->data(log->index(0), vek::MockLogModel::SummaryRole).toString();

        // Another scope on the page: named, marked in the log, and counted in the singular.
        QVERIFY(editor.chooseScope(options.emptyProject));
        QTRY_COMPARE_WITH_TIMEOUT(panel->routeCount(), 1, patience);
        QTRY_VERIFY(findByText(window, QStringLiteral("1 rota")));
        QVERIFY(waitForAccessibleName(window, QStringLiteral("Escopo servido: Projeto vazio"), patience));
        QCOMPARE(log->rowCount(), 2);
        const QString switched = QStringLiteral("Agora servindo \"Projeto vazio\".");
        QCOMPARE(log->data(log->index(0), vek::MockLogModel::NoteRole).toString(), switched);
        QCOMPARE(log->data(log->index(1), vek::MockLogModel::SummaryRole).toString(), request);
        QVERIFY(waitForAccessibleName(window, switched, patience));

        // Folded away and back, from the keyboard.
        QQuickItem *list = findByObjectName(window, QStringLiteral("mockLog"));
        QVERIFY(list);
        QQuickItem *slot = findByObjectName(window, QStringLiteral("mockPanelSlot"));
        const qreal unfolded = slot->height();
        press(window, findByAccessibleName(window, QStringLiteral("Ocultar pedidos recebidos")));
        QTRY_VERIFY(!isShown(list));
        QVERIFY(panel->logCollapsed());
        QTRY_VERIFY(slot->height() < unfolded);
        QVERIFY(!findByAccessibleName(window, switched));
        press(window, findByAccessibleName(window, QStringLiteral("Mostrar pedidos recebidos")));
        QTRY_VERIFY(isShown(list));
        QTRY_COMPARE(slot->height(), unfolded);
    }
};

QTEST_MAIN(MockPanelTest)
#include "tst_mock_panel.moc"

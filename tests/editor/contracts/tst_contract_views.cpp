#include "common/dev_backend.h"
#include "common/quick_helpers.h"
#include "common/scripted_server.h"
#include "tests/common/client_test_support.h"

#include "backend/client/vek_client.h"
#include "backend/records/sync_target.h"
#include "editor/contracts/contract_filter_model.h"
#include "editor/contracts/contract_list_model.h"
#include "editor/contracts/vek_editor_page_state.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace vek::test;
using vek::Contract;
using vek::ContractExample;
using vek::ContractKind;
using vek::ContractSource;

namespace {

constexpr int patience = 30000;

// A new-contract form opened as the page opens it, answering to window.record.
const char *const openContractForm =
    "Component { id: form; ContractFormDialog {} }\n"
    "Component.onCompleted: Dialogs.open(form, window.contentItem, { projects: [], existing: null },"
    "                                    (record) => window.record(record))";

Contract contract(const QString &id, const QString &name, std::optional<QString> projectId, ContractKind kind,
                  ContractSource source, std::optional<QString> path)
{
    Contract c;
    c.id = id;
    c.name = name;
    c.projectId = std::move(projectId);
    c.kind = kind;
    c.source = source;
    c.pathOrOperation = std::move(path);
    return c;
}

QString text(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

// The items below root whose text is exactly this, shown or not.
QList<QQuickItem *> itemsWithText(QQuickItem *root, const QString &wanted)
{
    QList<QQuickItem *> found;
    for (QQuickItem *item : allItems(root)) {
        const QVariant value = item->property("text");
        if (value.isValid() && value.toString() == wanted)
            found.append(item);
    }
    return found;
}

// A client signed in to the local backend, reached at baseUrl (the backend's own, or a proxy's).
vek::VekClient signInTo(const DevBackend &backend, const QString &baseUrl)
{
    const vek::VekClient signedOut(baseUrl, backend.key());
    return signedOut.withSession(vektest::await(signedOut.login(backend.email(), backend.password())));
}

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

// The editor's views and dialogs drawn in a real window and driven by mouse and keyboard.
class EditorViewsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    // An ApplicationWindow holding body, with these initial properties.
    void show(const QByteArray &body, const QVariantMap &properties = {},
              const QByteArray &extraProperties = QByteArray())
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        prepareEngine(*engine);
        engine->setInitialProperties(properties);
        engine->loadData("import QtQuick\n"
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
                         extraProperties + body + "\n}\n");
        QVERIFY(!engine->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    // Shown items with this accessible name, in the order they are laid out.
    QList<QQuickItem *> allByAccessibleName(const QString &name) const
    {
        QList<QQuickItem *> found;
        for (QQuickItem *item : allItems(window->contentItem())) {
            if (isShown(item) && accessibleName(item) == name)
                found.append(item);
        }
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return found;
    }

    // Opens a drop-down's list and picks the entry showing entryText.
    void pick(QQuickItem *box, const QString &entryText)
    {
        QObject *popup = box->property("popup").value<QObject *>();
        QTRY_VERIFY(!popup->property("visible").toBool());
        click(box);
        QTRY_VERIFY(popup->property("opened").toBool());
        QQuickItem *entry = findItem(window, [&](QQuickItem *item) {
            return item->property("text").toString() == entryText && item->inherits("QQuickMenuItem");
        });
        QVERIFY(entry);
        click(entry);
        QTRY_VERIFY(!popup->property("visible").toBool());
    }

    // Waits until what changed has been laid out and drawn, so positions are the ones on screen.
    void settle()
    {
        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        window->update();
        QTRY_VERIFY(frames.count() > 0);
    }

    // The editor page signed in with client, filling the window; its state.
    // With snackBar, the window's snack bar host too, as window.snackBarHost.
    vek::VekEditorPageState *showPage(const vek::VekClient &client, bool snackBar = false)
    {
        show(QByteArray("VekEditorPage { id: page; anchors.fill: parent; client: window.client }\n"
                        "property alias page: page\n"
                        "Component { id: standIn; Item { implicitHeight: 40 } }\n"
                        "property alias standIn: standIn\n") +
                 (snackBar ? "SnackBarHost { id: snackBarHost }\nproperty alias snackBarHost: snackBarHost\n" : ""),
             {{QStringLiteral("client"), QVariant::fromValue(client)}}, "property var client\n");
        if (!window)
            return nullptr;
        return window->property("page").value<QObject *>()->property("pageState").value<vek::VekEditorPageState *>();
    }

    int calls() const { return window->property("calls").toInt(); }
    QVariant last() const { return window->property("last"); }

    // A row of the contract list: its delegate, found by the name it shows.
    QQuickItem *row(const QString &name)
    {
        QQuickItem *list = findByObjectName(window, QStringLiteral("contractList"));
        for (QQuickItem *item : allItems(list)) {
            // Rows given back to the view's pool keep their last values but hold no index.
            if (isShown(item) && item->property("index").toInt() >= 0 &&
                item->property("contractId").isValid() && item->property("name").toString() == name)
                return item;
        }
        return nullptr;
    }

private slots:
    void initTestCase() { configureForWindowTests(); }

    void cleanup()
    {
        engine.reset();
        window = nullptr;
    }

    void projectPickerOffersTheCommonEntryFirstAndReportsEveryChoice()
    {
        // The entries the page's state offers for these projects.
        const QList<vek::VekProject> projects{{QStringLiteral("proj-1"), QStringLiteral("Loja Online")},
                                              {QStringLiteral("proj-2"), QString()}};
        show("ProjectPicker { entries: window.entries; selectedProjectId: window.selected;"
             "                onChanged: (value) => window.record(value) }",
             {{QStringLiteral("entries"), vek::VekEditorPageState::scopeEntries(projects)}},
             "property var entries\nproperty var selected\n");

        QQuickItem *box = findByAccessibleName(window, QStringLiteral("Projeto"));
        QVERIFY(box);
        QCOMPARE(box->property("count").toInt(), 3);
        QStringList entries;
        for (int i = 0; i < 3; ++i) {
            QString entry;
            QMetaObject::invokeMethod(box, "textAt", Q_RETURN_ARG(QString, entry), Q_ARG(int, i));
            entries.append(entry);
        }
        QCOMPARE(entries, QStringList({QStringLiteral("🌐 Comuns a todos os projetos"),
                                       QStringLiteral("Loja Online"), QString()}));
        // Nothing chosen yet: no entry and no hint.
        QCOMPARE(box->property("displayText").toString(), QString());

        // Open the list and pick the common entry with the mouse.
        pick(box, QStringLiteral("🌐 Comuns a todos os projetos"));
        QCOMPARE(calls(), 1);
        QCOMPARE(last().toString(), QStringLiteral("__global__"));
        window->setProperty("selected", QStringLiteral("__global__"));
        QCOMPARE(box->property("displayText").toString(), QStringLiteral("🌐 Comuns a todos os projetos"));

        // The entry already chosen is reported again when chosen again.
        pick(box, QStringLiteral("🌐 Comuns a todos os projetos"));
        QCOMPARE(calls(), 2);
        QCOMPARE(last().toString(), QStringLiteral("__global__"));

        // With the keyboard: the next entry is reported; what is shown stays the page's value.
        box->forceActiveFocus();
        pressKey(window, Qt::Key_Down);
        QCOMPARE(calls(), 3);
        QCOMPARE(last().toString(), QStringLiteral("proj-1"));
        QCOMPARE(box->property("displayText").toString(), QStringLiteral("🌐 Comuns a todos os projetos"));
        window->setProperty("selected", QStringLiteral("proj-1"));
        QCOMPARE(box->property("displayText").toString(), QStringLiteral("Loja Online"));
        // A project without a name still reports its id.
        pressKey(window, Qt::Key_Down);
        QCOMPARE(calls(), 4);
        QCOMPARE(last().toString(), QStringLiteral("proj-2"));

        window->setProperty("entries", vek::VekEditorPageState::scopeEntries({}));
        QCOMPARE(box->property("count").toInt(), 1);
    }

    void contractRowsShowKindNameBadgesAndPath()
    {
        vek::ContractListModel model;
        model.setContracts({
            contract("c-1", QStringLiteral("Query.orders"), std::nullopt, ContractKind::Graphql,
                     ContractSource::Introspected, QStringLiteral("orders")),
            contract("c-2", QStringLiteral("Rascunho"), QStringLiteral("proj-1"), ContractKind::Rest,
                     ContractSource::Manual, std::nullopt),
            contract("c-3", QStringLiteral("Buscar pedido"), QStringLiteral("proj-1"), ContractKind::Rest,
                     ContractSource::Openapi,
                     QStringLiteral("GET /orders/{id}/itens/{item}/detalhes/completos")),
        });
        vek::ContractFilterModel filtered(&model);
        show("ContractListView { height: parent.height; contracts: window.model;"
             "    selectedContractId: window.selected;"
             "    onSelect: (contract) => window.record(contract); onCreate: window.record('create') }",
             {{QStringLiteral("model"), QVariant::fromValue(&filtered)}},
             "property var model\nproperty var selected\n");

        QTRY_VERIFY(row(QStringLiteral("Buscar pedido")));
        QQuickItem *common = row(QStringLiteral("Query.orders"));
        QQuickItem *manual = row(QStringLiteral("Rascunho"));
        QQuickItem *openapi = row(QStringLiteral("Buscar pedido"));

        // Name, then the common badge, then the source badge.
        const auto shownText = [](QQuickItem *rowItem, const QString &wanted) -> QQuickItem * {
            for (QQuickItem *item : itemsWithText(rowItem, wanted)) {
                if (isShown(item))
                    return item;
            }
            return nullptr;
        };
        QQuickItem *name = shownText(common, QStringLiteral("Query.orders"));
        QQuickItem *commonBadge = shownText(common, QStringLiteral("🌐 COMUM"));
        QQuickItem *autoBadge = shownText(common, QStringLiteral("AUTO"));
        QVERIFY(name && commonBadge && autoBadge);
        const auto x = [](QQuickItem *item) { return item->mapToScene(QPointF()).x(); };
        QVERIFY(x(name) < x(commonBadge));
        QVERIFY(x(commonBadge) < x(autoBadge));
        QVERIFY(shownText(openapi, QStringLiteral("API")));
        QVERIFY(!shownText(openapi, QStringLiteral("🌐 COMUM")));
        for (const QString &badge :
             {QStringLiteral("🌐 COMUM"), QStringLiteral("AUTO"), QStringLiteral("API")})
            QVERIFY(!shownText(manual, badge));

        // The kind icon, and the path only where there is one, cut to fit.
        QVERIFY(shownText(common, QStringLiteral("\ue9f4"))); // hub
        QVERIFY(shownText(manual, QStringLiteral("\ue902"))); // http
        QVERIFY(shownText(common, QStringLiteral("orders")));
        QQuickItem *longPath =
            shownText(openapi, QStringLiteral("GET /orders/{id}/itens/{item}/detalhes/completos"));
        QVERIFY(longPath);
        QVERIFY(longPath->property("truncated").toBool());
        // Without a path the row has no subtitle line.
        QVERIFY(manual->height() < openapi->height());

        // No row is drawn selected until the selection names one of them.
        for (const QVariant &selected : {QVariant(), QVariant(QStringLiteral("c-99"))}) {
            window->setProperty("selected", selected);
            for (QQuickItem *rowItem : {common, manual, openapi})
                QVERIFY(!rowItem->property("selected").toBool());
        }
        window->setProperty("selected", QStringLiteral("c-2"));
        QVERIFY(manual->property("selected").toBool());
        QVERIFY(!common->property("selected").toBool());

        // A tap reports the row's contract, also the one already selected.
        click(manual);
        QTRY_COMPARE(calls(), 1);
        QCOMPARE(last().value<Contract>().id, QStringLiteral("c-2"));
        click(openapi);
        QTRY_COMPARE(calls(), 2);
        QCOMPARE(last().value<Contract>().id, QStringLiteral("c-3"));
        QCOMPARE(accessibleName(openapi), QStringLiteral("Buscar pedido"));
    }

    void anEmptyContractListShowsItsTextUnderTheButton()
    {
        vek::ContractListModel model;
        vek::ContractFilterModel filtered(&model);
        show("ContractListView { height: parent.height; contracts: window.model; selectedContractId: "
             "undefined;"
             "    onCreate: window.record('create') }",
             {{QStringLiteral("model"), QVariant::fromValue(&filtered)}}, "property var model\n");

        QQuickItem *empty = findByText(window, QStringLiteral("Nenhum contrato ainda."));
        QVERIFY(empty);
        QQuickItem *button = findByAccessibleName(window, QStringLiteral("Novo Contrato"));
        QVERIFY(button);
        QVERIFY(button->mapToScene(QPointF()).y() < empty->mapToScene(QPointF()).y());
        click(button);
        QTRY_COMPARE(calls(), 1);
        QCOMPARE(last().toString(), QStringLiteral("create"));

        // Rows replace the text as soon as there are contracts.
        model.append(contract("c-1", QStringLiteral("Primeiro"), std::nullopt, ContractKind::Rest,
                              ContractSource::Manual, std::nullopt));
        QTRY_VERIFY(row(QStringLiteral("Primeiro")));
        QVERIFY(!findByText(window, QStringLiteral("Nenhum contrato ainda.")));
    }

    void detailShowsShapesExactlyAndDashesForWhatIsMissing()
    {
        Contract bare = contract("c-1", QStringLiteral("Convenções"), std::nullopt, ContractKind::Rest,
                                 ContractSource::Manual, std::nullopt);
        bare.responseShape = QString(); // stored, but empty
        Contract full = contract("c-2", QStringLiteral("Criar pedido"), QStringLiteral("proj-1"),
                                 ContractKind::Rest, ContractSource::Openapi, QStringLiteral("POST /orders"));
        full.requestShape = QStringLiteral("<b>corpo</b>\n  { \"itens\": [Item] }");
        full.responseShape = QStringLiteral("201: Order\n422: ValidationError");
        const ContractExample notFound{
            QStringLiteral("e-1"), QStringLiteral("c-2"), QStringLiteral("Inexistente"),
            std::nullopt,          std::nullopt,          404};
        const ContractExample draft{QStringLiteral("e-2"), QStringLiteral("c-2"), QStringLiteral("Rascunho"),
                                    std::nullopt,          std::nullopt,          std::nullopt};

        show(
            "ContractDetailView { anchors.fill: parent; contract: window.contract; examples: window.examples;"
            "    loadingExamples: window.loading;"
            "    onEdit: window.record('edit'); onDeleteContract: window.record('delete');"
            "    onAddExample: window.record('add');"
            "    onEditExample: (example) => window.record(example);"
            "    onDeleteExample: (example) => window.record(example) }",
            {{QStringLiteral("contract"), QVariant::fromValue(bare)},
             {QStringLiteral("examples"), QVariantList()}},
            "property var contract\nproperty var examples\nproperty bool loading\n");

        QVERIFY(findByText(window, QStringLiteral("Convenções")));
        QVERIFY(!findByObjectName(window, QStringLiteral("contractPath")));
        QList<QQuickItem *> dashes = itemsWithText(window->contentItem(), QStringLiteral("—"));
        QCOMPARE(dashes.size(), 2); // request none, response empty
        QVERIFY(findByText(window, QStringLiteral("Nenhum exemplo salvo ainda.")));

        window->setProperty("contract", QVariant::fromValue(full));
        window->setProperty("examples",
                            QVariantList{QVariant::fromValue(notFound), QVariant::fromValue(draft)});
        QQuickItem *path = findByObjectName(window, QStringLiteral("contractPath"));
        QVERIFY(path);
        QCOMPARE(text(path), QStringLiteral("POST /orders"));
        // Shown as stored: line breaks and markup-like text untouched.
        QQuickItem *request = findByText(window, full.requestShape.value());
        QVERIFY(request);
        QCOMPARE(request->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(findByText(window, full.responseShape.value()));
        QVERIFY(findByText(window, QStringLiteral("404")));
        QCOMPARE(itemsWithText(window->contentItem(), QStringLiteral("—")).size(), 1); // the draft's chip
        QVERIFY(!findByText(window, QStringLiteral("Nenhum exemplo salvo ainda.")));

        // Each example's buttons report that example.
        settle();
        const QList<QQuickItem *> deleteButtons = allByAccessibleName(QStringLiteral("Excluir exemplo"));
        QCOMPARE(deleteButtons.size(), 2);
        const QList<QQuickItem *> editButtons = allByAccessibleName(QStringLiteral("Editar exemplo"));
        for (QQuickItem *button : {deleteButtons.at(1), editButtons.value(1)})
            QCOMPARE(accessibleDescription(button), QStringLiteral("Rascunho"));
        click(deleteButtons.at(1));
        QTRY_COMPARE(calls(), 1);
        QCOMPARE(last().value<ContractExample>().id, QStringLiteral("e-2"));
        click(allByAccessibleName(QStringLiteral("Editar exemplo")).value(0));
        QTRY_COMPARE(calls(), 2);
        QCOMPARE(last().value<ContractExample>().id, QStringLiteral("e-1"));
        click(findByAccessibleName(window, QStringLiteral("Excluir contrato")));
        QTRY_COMPARE(calls(), 3);
        QCOMPARE(last().toString(), QStringLiteral("delete"));
        click(findByAccessibleName(window, QStringLiteral("Editar contrato")));
        QTRY_COMPARE(calls(), 4);
        QCOMPARE(last().toString(), QStringLiteral("edit"));

        // While loading, the busy indicator stands alone and "Adicionar" still answers.
        window->setProperty("loading", true);
        QCOMPARE(accessibleName(findByObjectName(window, QStringLiteral("examplesBusy"))),
                 QStringLiteral("Carregando exemplos"));
        QVERIFY(!findByText(window, QStringLiteral("404")));
        QVERIFY(!findByText(window, QStringLiteral("Nenhum exemplo salvo ainda.")));
        settle();
        click(findByAccessibleName(window, QStringLiteral("Adicionar")));
        QTRY_COMPARE(calls(), 5);
        QCOMPARE(last().toString(), QStringLiteral("add"));
    }

    void contractFormPathLabelFollowsTheKindAndKeepsTheText()
    {
        show(openContractForm);
        QTRY_VERIFY(findByText(window, QStringLiteral("Novo Contrato")));
        QQuickItem *path =
            findByAccessibleName(window, QStringLiteral("Método + path (ex: GET /api/domains)"));
        QVERIFY(path);
        typeInto(path, QStringLiteral("getDomains"));

        QQuickItem *kind = findByAccessibleName(window, QStringLiteral("Tipo"));
        QVERIFY(kind);
        QCOMPARE(kind->property("displayText").toString(), QStringLiteral("REST"));
        kind->forceActiveFocus();
        pressKey(window, Qt::Key_Down);
        QCOMPARE(kind->property("displayText").toString(), QStringLiteral("GraphQL"));
        QQuickItem *operation =
            findByAccessibleName(window, QStringLiteral("Operação GraphQL (ex: getDomains)"));
        QVERIFY(operation);
        QCOMPARE(text(operation), QStringLiteral("getDomains"));
        pressKey(window, Qt::Key_Up);
        QVERIFY(findByAccessibleName(window, QStringLiteral("Método + path (ex: GET /api/domains)")));

        QQuickItem *scope = findByAccessibleName(window, QStringLiteral("Escopo"));
        QVERIFY(scope);
        QCOMPARE(scope->property("displayText").toString(), QStringLiteral("🌐 Comum a todos os projetos"));
        // The shape inputs are five monospace lines where Enter breaks the line.
        QQuickItem *shape = findByAccessibleName(window, QStringLiteral("Request shape (JSON livre)"));
        QVERIFY(shape);
        QCOMPARE(shape->property("font").value<QFont>().family(), QStringLiteral("monospace"));
        typeInto(shape, QStringLiteral("{"));
        pressKey(window, Qt::Key_Return);
        typeInto(shape, QStringLiteral("}"));
        QCOMPARE(text(shape), QStringLiteral("{\n}"));

        // Salvar with a blank name does nothing; with a name it closes with the record.
        click(findByText(window, QStringLiteral("Salvar")));
        QTest::qWait(0);
        QCOMPARE(calls(), 0);
        QVERIFY(findByText(window, QStringLiteral("Novo Contrato")));
        typeInto(findByAccessibleName(window, QStringLiteral("Nome do contrato")),
                 QStringLiteral("  Domínios "));
        pressKey(window, Qt::Key_Return); // Enter submits nothing
        QCOMPARE(calls(), 0);
        click(findByText(window, QStringLiteral("Salvar")));
        QTRY_COMPARE(calls(), 1);
        const Contract saved = last().value<Contract>();
        QCOMPARE(saved.name, QStringLiteral("Domínios"));
        QCOMPARE(saved.pathOrOperation, std::optional<QString>(QStringLiteral("getDomains")));
        QCOMPARE(saved.requestShape, std::optional<QString>(QStringLiteral("{\n}")));
        QTRY_VERIFY(!findByText(window, QStringLiteral("Novo Contrato")));
    }

    void exampleFormStartsAt200()
    {
        show("Component { id: form; ExampleFormDialog {} }\n"
             "Component.onCompleted: Dialogs.open(form, window.contentItem, { contractId: 'c-7', existing: null },"
             "                                    (record) => window.record(record))");
        QTRY_VERIFY(findByText(window, QStringLiteral("Novo Exemplo")));
        QCOMPARE(text(findByAccessibleName(window, QStringLiteral("Status code"))), QStringLiteral("200"));
        typeInto(findByAccessibleName(window, QStringLiteral("Nome do exemplo")), QStringLiteral("Criado"));
        click(findByText(window, QStringLiteral("Salvar")));
        QTRY_COMPARE(calls(), 1);
        QCOMPARE(last().value<ContractExample>().contractId, QStringLiteral("c-7"));
        QCOMPARE(last().value<ContractExample>().statusCode, std::optional<qint64>(200));
    }

    // The body inputs: a hint while JSON-looking text is invalid, formatting by key and by button
    // through the form's own state, and "Salvar" whatever the hint says.
    void exampleBodiesHintFormatAndStillSave()
    {
        show("Component { id: form; ExampleFormDialog {} }\n"
             "Component.onCompleted: Dialogs.open(form, window.contentItem, { contractId: 'c-7', existing: null },"
             "                                    (record) => window.record(record))");
        QTRY_VERIFY(findByText(window, QStringLiteral("Novo Exemplo")));
        QQuickItem *request = findByAccessibleName(window, QStringLiteral("Request (JSON)"));
        QQuickItem *response = findByAccessibleName(window, QStringLiteral("Response (JSON)"));
        QVERIFY(request && response);
        settle();
        const QList<QQuickItem *> formatButtons = allByAccessibleName(QStringLiteral("Formatar"));
        QCOMPARE(formatButtons.size(), 2);
        QCOMPARE(accessibleDescription(formatButtons.at(0)), QStringLiteral("Request (JSON)"));
        QCOMPARE(accessibleDescription(formatButtons.at(1)), QStringLiteral("Response (JSON)"));

        typeInto(request, QStringLiteral("{\"b\":1,"));
        const QString unclosed =
            QStringLiteral("JSON inválido na linha 1, coluna 8: o texto termina antes de o JSON ser fechado");
        QQuickItem *hint = findByAccessibleName(window, unclosed);
        QVERIFY(hint);
        QVERIFY(isShown(hint));
        QCOMPARE(hint->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(!formatButtons.at(0)->isEnabled());
        pressKey(window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier); // nothing to format yet
        QCOMPARE(text(request), QStringLiteral("{\"b\":1,"));

        typeInto(request, QStringLiteral("\"a\":[1.10, null]}"));
        QVERIFY(!findByAccessibleName(window, unclosed));
        QVERIFY(formatButtons.at(0)->isEnabled());
        // The input's own document is coloured.
        auto *document = request->property("textDocument").value<QQuickTextDocument *>();
        QVERIFY(document);
        QTRY_VERIFY(!document->textDocument()->firstBlock().layout()->formats().isEmpty());
        pressKey(window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        const QString formattedRequest = QStringLiteral("{\n  \"b\": 1,\n  \"a\": [\n    1.10,\n    null\n  ]\n}");
        QTRY_COMPARE(text(request), formattedRequest);
        // One undo brings back the text as typed, one redo the formatted text.
        pressKey(window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(request), QStringLiteral("{\"b\":1,\"a\":[1.10, null]}"));
        pressKey(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(text(request), formattedRequest);

        // Ctrl+Shift+F works on the input that has the keyboard only; the button on its own input.
        typeInto(response, QStringLiteral("[1,2]"));
        request->forceActiveFocus();
        pressKey(window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(text(response), QStringLiteral("[1,2]"));
        click(formatButtons.at(1));
        QTRY_COMPARE(text(response), QStringLiteral("[\n  1,\n  2\n]"));
        response->forceActiveFocus();
        pressKey(window, Qt::Key_End, Qt::ControlModifier);
        typeInto(response, QStringLiteral(" x"));
        QVERIFY(findByAccessibleName(window, QStringLiteral("JSON inválido na linha 4, coluna 3: texto depois do fim do JSON")));

        typeInto(findByAccessibleName(window, QStringLiteral("Nome do exemplo")), QStringLiteral("Criado"));
        click(findByText(window, QStringLiteral("Salvar")));
        QTRY_COMPARE(calls(), 1);
        const ContractExample saved = last().value<ContractExample>();
        QCOMPARE(saved.requestExample, std::optional<QString>(formattedRequest));
        QCOMPARE(saved.responseExample, std::optional<QString>(QStringLiteral("[\n  1,\n  2\n] x")));
    }

    // The contract form's shapes are the same inputs: free text gets no hint and no formatting.
    void contractShapesFormatJsonAndLeaveFreeTextAlone()
    {
        show(openContractForm);
        QTRY_VERIFY(findByText(window, QStringLiteral("Novo Contrato")));
        QQuickItem *request = findByAccessibleName(window, QStringLiteral("Request shape (JSON livre)"));
        QQuickItem *response = findByAccessibleName(window, QStringLiteral("Response shape (JSON livre)"));
        typeInto(request, QStringLiteral("201: Order {"));
        QVERIFY(!findItem(window, [](QQuickItem *item) {
            return isShown(item) && item->property("text").toString().startsWith(QStringLiteral("JSON inválido"));
        }));
        pressKey(window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(text(request), QStringLiteral("201: Order {"));
        typeInto(response, QStringLiteral("{\"z\":{\"y\":[]},\"a\":\"{,}\"}"));
        pressKey(window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        const QString formatted = QStringLiteral("{\n  \"z\": {\n    \"y\": []\n  },\n  \"a\": \"{,}\"\n}");
        QTRY_COMPARE(text(response), formatted);
        typeInto(findByAccessibleName(window, QStringLiteral("Nome do contrato")), QStringLiteral("Pedidos"));
        click(findByText(window, QStringLiteral("Salvar")));
        QTRY_COMPARE(calls(), 1);
        QCOMPARE(last().value<Contract>().requestShape, std::optional<QString>(QStringLiteral("201: Order {")));
        QCOMPARE(last().value<Contract>().responseShape, std::optional<QString>(formatted));
    }

    // Shapes and, once unfolded, example bodies are coloured read-only text that "Copiar" puts on
    // the clipboard exactly.
    void detailCopiesShapesAndBodies()
    {
        Contract shaped = contract("c-3", QStringLiteral("Pedido"), std::nullopt, ContractKind::Rest,
                                   ContractSource::Manual, std::nullopt);
        shaped.requestShape = QStringLiteral("{\"id\": 1.50,\n \"nota\": \"<b>é</b>\"}  ");
        const ContractExample example{QStringLiteral("e-1"), QStringLiteral("c-3"), QStringLiteral("Criado"),
                                      QStringLiteral("[1e3]"), std::nullopt, 201};
        show("ContractDetailView { anchors.fill: parent; contract: window.contract; examples: window.examples;"
             "    loadingExamples: false }",
             {{QStringLiteral("contract"), QVariant::fromValue(shaped)},
              {QStringLiteral("examples"), QVariantList{QVariant::fromValue(example)}}},
             "property var contract\nproperty var examples\n");
        settle();

        // Only the shape that is there offers a copy.
        QList<QQuickItem *> copies = allByAccessibleName(QStringLiteral("Copiar"));
        QCOMPARE(copies.size(), 1);
        QCOMPARE(accessibleDescription(copies.at(0)), QStringLiteral("Request shape"));
        QQuickItem *shape = findByText(window, shaped.requestShape.value());
        QVERIFY(shape);
        QVERIFY(shape->property("readOnly").toBool());
        QCOMPARE(shape->property("textFormat").toInt(), int(Qt::PlainText));
        auto *document = shape->property("textDocument").value<QQuickTextDocument *>();
        QTRY_VERIFY(!document->textDocument()->firstBlock().layout()->formats().isEmpty());
        QGuiApplication::clipboard()->clear();
        click(copies.at(0));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), shaped.requestShape.value());

        // The bodies are folded away until asked for.
        QVERIFY(!findByText(window, QStringLiteral("[1e3]")));
        QQuickItem *unfold = findByAccessibleName(window, QStringLiteral("Mostrar corpos"));
        QVERIFY(unfold);
        QCOMPARE(accessibleDescription(unfold), QStringLiteral("Criado"));
        click(unfold);
        QTRY_VERIFY(findByText(window, QStringLiteral("[1e3]")));
        QVERIFY(findByAccessibleName(window, QStringLiteral("Ocultar corpos")));
        settle();
        copies = allByAccessibleName(QStringLiteral("Copiar"));
        QCOMPARE(copies.size(), 2); // the response body is missing
        QCOMPARE(accessibleDescription(copies.at(1)), QStringLiteral("Request"));
        click(copies.at(1));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("[1e3]"));
        QCOMPARE(textsReadAsMarkup(window), QStringList());
    }

    void formsLeftWithoutSavingReturnNothing_data()
    {
        QTest::addColumn<QByteArray>("dialog");
        QTest::addColumn<QString>("nameLabel");
        QTest::addColumn<QString>("way");
        for (const auto &[dialog, label] :
             {std::pair{QByteArray(openContractForm), QStringLiteral("Nome do contrato")},
              std::pair{QByteArray("Component { id: form; ExampleFormDialog {} }\n"
                                   "Component.onCompleted: Dialogs.open(form, window.contentItem,"
                                   "    { contractId: 'c-1', existing: null }, (r) => window.record(r))"),
                        QStringLiteral("Nome do exemplo")}}) {
            for (const char *way : {"Cancelar", "Escape", "outside"}) {
                QTest::addRow("%s, %s", dialog.contains("ContractFormDialog") ? "contract" : "example", way)
                    << dialog << label << QString::fromLatin1(way);
            }
        }
    }

    void formsLeftWithoutSavingReturnNothing()
    {
        QFETCH(QByteArray, dialog);
        QFETCH(QString, nameLabel);
        QFETCH(QString, way);
        show(dialog);
        QQuickItem *name = nullptr;
        QTRY_VERIFY((name = findByAccessibleName(window, nameLabel)));
        typeInto(name, QStringLiteral("Editado antes de sair"));

        if (way == QStringLiteral("Cancelar"))
            click(findByText(window, QStringLiteral("Cancelar")));
        else if (way == QStringLiteral("Escape"))
            pressKey(window, Qt::Key_Escape);
        else
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));

        QTRY_COMPARE(calls(), 1);
        QVERIFY(!last().isValid() || last().isNull());
        QTRY_VERIFY(!findByAccessibleName(window, nameLabel));
    }

    void pageShowsTheScopeTheBannerAndTheSyncSlot()
    {
        DevBackend backend;
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        ScriptedServer proxy(backend.baseUrl());
        QVERIFY(proxy.start());
        const vek::VekClient client = signInTo(backend, proxy.baseUrl());
        proxy.failWhere(ScriptedServer::fieldWith(QStringLiteral("contracts"), QStringLiteral("projectId"),
                                                QStringLiteral("proj-2")),
                        ScriptedServer::graphqlError(QStringLiteral("Projeto indisponível")));

        proxy.holdWhere(ScriptedServer::field(QStringLiteral("contracts")));
        vek::VekEditorPageState *pageState = showPage(client);
        QVERIFY(pageState);

        // One busy indicator for the whole page until the first contracts arrive.
        QCOMPARE(accessibleName(findByObjectName(window, QStringLiteral("contractsBusy"))),
                 QStringLiteral("Carregando contratos"));
        QVERIFY(!findByAccessibleName(window, QStringLiteral("Novo Contrato")));
        proxy.stopHolding();
        proxy.release();
        QTRY_VERIFY_WITH_TIMEOUT(!findByObjectName(window, QStringLiteral("contractsBusy")), patience);
        QVERIFY(findByText(window, QStringLiteral("Selecione ou crie um contrato.")));
        QTRY_VERIFY(row(QStringLiteral("Emitir token de acesso")));

        // The synchronisation slot: only for a real project, and made anew by every load.
        QQuickItem *slot = nullptr;
        for (QQuickItem *item : allItems(window->contentItem())) {
            if (item->objectName() == QStringLiteral("syncSectionSlot"))
                slot = item;
        }
        QVERIFY(slot);
        slot->setProperty("sourceComponent", window->property("standIn"));
        QVERIFY(!slot->property("active").toBool());
        QQuickItem *picker = findByAccessibleName(window, QStringLiteral("Projeto"));
        picker->forceActiveFocus();
        pressKey(window, Qt::Key_Down); // the common scope
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        QVERIFY(!slot->property("active").toBool());
        picker->forceActiveFocus();
        pressKey(window, Qt::Key_Down); // Loja Online
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        QVERIFY(slot->property("active").toBool());
        QPointer<QObject> section = slot->property("item").value<QObject *>();
        QVERIFY(section);
        pageState->loadContracts();
        QVERIFY(!slot->property("active").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        QTRY_VERIFY(!section);
        QVERIFY(slot->property("item").value<QObject *>());

        // A contract made through the page's own dialog is listed, selected and shown.
        settle();
        click(findByAccessibleName(window, QStringLiteral("Novo Contrato")));
        QQuickItem *name = nullptr;
        QTRY_VERIFY((name = findByAccessibleName(window, QStringLiteral("Nome do contrato"))));
        typeInto(name, QStringLiteral("Consultar estoque"));
        click(findByText(window, QStringLiteral("Salvar")));
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("Consultar estoque")), patience);
        QTRY_VERIFY(row(QStringLiteral("Consultar estoque"))->property("selected").toBool());
        // A screen reader hears which row is selected, and only that one.
        const auto rowNodes = [this](const QString &name) {
            QList<QAccessibleInterface *> rows = reportedAccessibles(window, name);
            rows.removeIf([](QAccessibleInterface *node) { return node->role() != QAccessible::ListItem; });
            return rows;
        };
        const auto reportsSelected = [&](const QString &name) {
            const QList<QAccessibleInterface *> nodes = rowNodes(name);
            return nodes.size() == 1 && nodes.first()->state().selectable && nodes.first()->state().selected;
        };
        QVERIFY(reportsSelected(QStringLiteral("Consultar estoque")));
        QCOMPARE(rowNodes(QStringLiteral("Buscar pedido")).size(), 1);
        QVERIFY(!reportsSelected(QStringLiteral("Buscar pedido")));
        QVERIFY(findByAccessibleName(window, QStringLiteral("Excluir contrato")));
        QVERIFY(!findByText(window, QStringLiteral("Selecione ou crie um contrato.")));
        QTRY_VERIFY_WITH_TIMEOUT(findByText(window, QStringLiteral("Nenhum exemplo salvo ainda.")), patience);

        // Deleting it asks nothing and brings the placeholder back.
        settle();
        click(findByAccessibleName(window, QStringLiteral("Excluir contrato")));
        QTRY_VERIFY_WITH_TIMEOUT(findByText(window, QStringLiteral("Selecione ou crie um contrato.")),
                                 patience);
        QVERIFY(!row(QStringLiteral("Consultar estoque")));
        // Its row waits in the view's pool, out of the accessibility tree.
        QTRY_VERIFY(rowNodes(QStringLiteral("Consultar estoque")).isEmpty()); // at the view's next layout
        QCOMPARE(rowNodes(QStringLiteral("Buscar pedido")).size(), 1);

        // A failure shows in the banner until its close button is pressed.
        QVERIFY(!findByObjectName(window, QStringLiteral("errorBanner")));
        picker->forceActiveFocus();
        pressKey(window, Qt::Key_Down); // Pagamentos, whose load fails
        QTRY_VERIFY_WITH_TIMEOUT(findByObjectName(window, QStringLiteral("errorBanner")), patience);
        QVERIFY(findByText(window, QStringLiteral("Exception: Projeto indisponível")));
        QVERIFY(findByAccessibleName(window, QStringLiteral("Exception: Projeto indisponível")));
        QVERIFY(row(QStringLiteral("Buscar pedido"))); // still the earlier project's list
        settle();
        click(findByAccessibleName(window, QStringLiteral("Fechar")));
        QTRY_VERIFY(!findByObjectName(window, QStringLiteral("errorBanner")));
    }

    // What is typed in a form is never lost underneath it: a refused save opens the form again
    // with the text and the failure, and a reload of the page (as a run's end brings) leaves the
    // new-target form open with what was typed in it.
    void openFormsKeepWhatWasTyped()
    {
        DevBackend backend;
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        ScriptedServer proxy(backend.baseUrl());
        QVERIFY(proxy.start());
        const vek::VekClient client = signInTo(backend, proxy.baseUrl());
        vek::VekEditorPageState *pageState = showPage(client);
        QVERIFY(pageState);
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        QQuickItem *picker = findByAccessibleName(window, QStringLiteral("Projeto"));
        picker->forceActiveFocus();
        pressKey(window, Qt::Key_Down); // the common scope
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        picker->forceActiveFocus();
        pressKey(window, Qt::Key_Down); // Loja Online
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts() && pageState->projectChosen(), patience);

        proxy.failWhere(ScriptedServer::field(QStringLiteral("createContract")),
                        ScriptedServer::graphqlError(QStringLiteral("Nome recusado")));
        // The synchronisation section grows above the list once the project's target arrives, moving
        // the button down: it is clicked where it is once that has happened.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(window,
                                          [](QQuickItem *item) {
                                              return item->objectName().startsWith(QStringLiteral("targetRow:"));
                                          }),
                                 patience);
        clickLaidOut(findByAccessibleName(window, QStringLiteral("Novo Contrato")));
        QQuickItem *name = nullptr;
        QTRY_VERIFY((name = findByAccessibleName(window, QStringLiteral("Nome do contrato"))));
        typeInto(name, QStringLiteral("Consultar estoque"));
        click(findByText(window, QStringLiteral("Salvar")));
        QTRY_VERIFY_WITH_TIMEOUT(findByText(window, QStringLiteral("Exception: Nome recusado")) &&
                                     findByObjectName(window, QStringLiteral("errorBanner")),
                                 patience);
        QTRY_VERIFY((name = findByAccessibleName(window, QStringLiteral("Nome do contrato"))));
        QCOMPARE(text(name), QStringLiteral("Consultar estoque"));
        proxy.stopFailing();
        click(findByText(window, QStringLiteral("Salvar")));
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("Consultar estoque")), patience);
        QTRY_VERIFY(!findByAccessibleName(window, QStringLiteral("Nome do contrato")));

        settle();
        QTRY_VERIFY_WITH_TIMEOUT(findByAccessibleName(window, QStringLiteral("Novo Alvo")), patience);
        click(findByAccessibleName(window, QStringLiteral("Novo Alvo")));
        QQuickItem *targetName = nullptr;
        QTRY_VERIFY((targetName = findByAccessibleName(window, QStringLiteral("Nome (ex: korrimo_bff)"))));
        typeInto(targetName, QStringLiteral("korrimo_bff"));
        QCOMPARE(text(targetName), QStringLiteral("korrimo_bff"));
        pageState->loadContracts();
        QVERIFY(pageState->loadingContracts());
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        QTRY_VERIFY(findByText(window, QStringLiteral("Novo Alvo de Sincronização")));
        QCOMPARE(text(findByAccessibleName(window, QStringLiteral("Nome (ex: korrimo_bff)"))),
                 QStringLiteral("korrimo_bff"));
        click(findByText(window, QStringLiteral("Cancelar")));
        QTRY_VERIFY(!findByText(window, QStringLiteral("Novo Alvo de Sincronização")));
    }

    void choosingAProjectLoadsItsTargetsOnce()
    {
        DevBackend backend;
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        ScriptedServer proxy(backend.baseUrl());
        QVERIFY(proxy.start());
        const vek::VekClient client = signInTo(backend, proxy.baseUrl());
        vek::VekEditorPageState *pageState = showPage(client);
        QVERIFY(pageState);
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);

        // Each choice of a project shows its section once and loads its targets once; the
        // common scope has none.
        const auto targetLoads = ScriptedServer::field(QStringLiteral("syncTargets"));
        QQuickItem *picker = findByAccessibleName(window, QStringLiteral("Projeto"));
        const auto choose = [&](int key) {
            picker->forceActiveFocus();
            pressKey(window, key);
            QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        };
        choose(Qt::Key_Down); // the common scope
        choose(Qt::Key_Down); // Loja Online
        QVERIFY(waitForAccessibleName(window, QStringLiteral("Sincronizar"), patience));
        QCOMPARE(proxy.countOf(targetLoads), 1);
        choose(Qt::Key_Up); // the common scope
        QTRY_VERIFY(!findByAccessibleName(window, QStringLiteral("Sincronizar")));
        choose(Qt::Key_Down); // Loja Online again
        QVERIFY(waitForAccessibleName(window, QStringLiteral("Sincronizar"), patience));
        QCOMPARE(proxy.countOf(targetLoads), 2);
    }

    // Ctrl+F, typing, Escape: the list narrows to what holds every word, accents and case aside,
    // says how many it shows, and keeps the selected contract selected.
    void filterNarrowsTheListAndKeepsTheSelection()
    {
        DevBackend backend;
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        const vek::VekClient client = signInTo(backend, backend.baseUrl());
        vek::VekEditorPageState *pageState = showPage(client);
        QVERIFY(pageState);
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        QTRY_VERIFY(row(QStringLiteral("Buscar pedido")));
        const int total = int(pageState->contracts().size());
        vek::ContractFilterModel *filtered = pageState->filteredContracts();
        settle();

        pressKey(window, Qt::Key_F, Qt::ControlModifier);
        QQuickItem *field = findByAccessibleName(window, QStringLiteral("Filtrar contratos"));
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        typeInto(field, QStringLiteral("PEDIDO"));
        QTRY_VERIFY(!row(QStringLiteral("Emitir token de acesso")));
        QVERIFY(row(QStringLiteral("Buscar pedido")) && row(QStringLiteral("Criar pedido")));
        QVERIFY(filtered->count() > 0 && filtered->count() < total);
        const QString shown = QStringLiteral("%1 de %2").arg(filtered->count()).arg(total);
        QVERIFY(findByText(window, shown));
        QCOMPARE(reportedAccessibles(window, shown).size(), 1);

        // Selected, then narrowed further while its row stays: still selected.
        clickLaidOut(row(QStringLiteral("Buscar pedido")));
        QTRY_VERIFY(row(QStringLiteral("Buscar pedido"))->property("selected").toBool());
        typeInto(field, QStringLiteral(" get"));
        QTRY_VERIFY(!row(QStringLiteral("Criar pedido")));
        QVERIFY(row(QStringLiteral("Buscar pedido"))->property("selected").toBool());

        // Filtered out, the contract stays selected and on show beside the list.
        typeInto(field, QStringLiteral(" zz"));
        QTRY_VERIFY(!row(QStringLiteral("Buscar pedido")));
        QVERIFY(findByText(window, QStringLiteral("Nenhum contrato corresponde ao filtro.")));
        QVERIFY(findByText(window, QStringLiteral("0 de %1").arg(total)));
        QCOMPARE(pageState->selectedContract()->name, QStringLiteral("Buscar pedido"));
        QVERIFY(findByAccessibleName(window, QStringLiteral("Excluir contrato")));

        // Escape empties the filter; the row comes back selected, the count goes.
        pressKey(window, Qt::Key_Escape);
        QTRY_VERIFY(row(QStringLiteral("Emitir token de acesso")));
        QCOMPARE(filtered->filterText(), QString());
        QCOMPARE(filtered->count(), total);
        QVERIFY(row(QStringLiteral("Buscar pedido"))->property("selected").toBool());
        QVERIFY(!findByText(window, QStringLiteral("%1 de %1").arg(total)));
        QVERIFY(field->hasActiveFocus());

        // Accents ignored in the text as in the words.
        typeInto(field, QStringLiteral("saude"));
        QTRY_VERIFY(!row(QStringLiteral("Buscar pedido")));
        QVERIFY(row(QStringLiteral("Saúde do serviço")));

        // Another scope starts unfiltered.
        QQuickItem *picker = findByAccessibleName(window, QStringLiteral("Projeto"));
        picker->forceActiveFocus();
        pressKey(window, Qt::Key_Down); // the common scope
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        QCOMPARE(filtered->filterText(), QString());
        QCOMPARE(filtered->count(), int(pageState->contracts().size()));
        QCOMPARE(text(findByAccessibleName(window, QStringLiteral("Filtrar contratos"))), QString());
    }

    // Ctrl+K, a part of the name, the arrows, Enter: the contract is selected and scrolled to in
    // a long list, through a filter that hid it.
    void quickOpenSelectsAndScrollsToTheContractPicked()
    {
        DevBackend::Options options;
        options.extraContracts = 400;
        DevBackend backend(options);
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        const vek::VekClient client = signInTo(backend, backend.baseUrl());
        vek::VekEditorPageState *pageState = showPage(client);
        QVERIFY(pageState);
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        QTRY_VERIFY(row(QStringLiteral("Buscar pedido")));
        pageState->filteredContracts()->setFilterText(QStringLiteral("pedido"));
        settle();

        const QString paletteName = QStringLiteral("Abrir contrato");
        const QString queryLabel = QStringLiteral("Nome ou caminho do contrato");
        pressKey(window, Qt::Key_K, Qt::ControlModifier);
        QQuickItem *query = nullptr;
        QTRY_VERIFY((query = findByAccessibleName(window, queryLabel)));
        QVERIFY(findByAccessibleName(window, paletteName));
        QTRY_VERIFY(query->hasActiveFocus());
        // A second Ctrl+K opens no second palette.
        pressKey(window, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(allByAccessibleName(paletteName).size(), 1);

        typeInto(query, QStringLiteral("gerada 0039"));
        QTRY_VERIFY(findByAccessibleName(window, QStringLiteral("Operação gerada 00390")));
        // The unbroken matches first, in the list's order: 00390 to 00399. Up on the first
        // result stays there.
        pressKey(window, Qt::Key_Up);
        for (int i = 0; i < 9; ++i)
            pressKey(window, Qt::Key_Down);
        pressKey(window, Qt::Key_Up);
        // The current result is the one a screen reader hears as selected.
        const auto selectedResult = [this](const QString &name) {
            for (QAccessibleInterface *node : reportedAccessibles(window, name)) {
                if (node->role() == QAccessible::ListItem && node->state().selected)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(selectedResult(QStringLiteral("Operação gerada 00398")));
        QVERIFY(!selectedResult(QStringLiteral("Operação gerada 00399")));
        pressKey(window, Qt::Key_Return);

        QTRY_VERIFY(!findByAccessibleName(window, queryLabel));
        QTRY_VERIFY(pageState->hasSelectedContract());
        QCOMPARE(pageState->selectedContract()->name, QStringLiteral("Operação gerada 00398"));
        QCOMPARE(pageState->filteredContracts()->filterText(), QString());
        // Its row is drawn selected, inside the list's visible part.
        QQuickItem *list = findByObjectName(window, QStringLiteral("contractList"));
        QQuickItem *picked = nullptr;
        QTRY_VERIFY((picked = row(QStringLiteral("Operação gerada 00398"))));
        settle();
        const QRectF inList = picked->mapRectToItem(list, QRectF(0, 0, picked->width(), picked->height()));
        QVERIFY2(inList.top() >= 0 && inList.bottom() <= list->height(),
                 qPrintable(QStringLiteral("row at %1..%2 of %3").arg(inList.top()).arg(inList.bottom()).arg(list->height())));
        QVERIFY(picked->property("selected").toBool());

        // Escape, and Enter on no result, leave the selection as it was.
        pressKey(window, Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY((query = findByAccessibleName(window, queryLabel)));
        QTRY_VERIFY(query->hasActiveFocus());
        typeInto(query, QStringLiteral("zzzz"));
        QTRY_VERIFY(findByText(window, QStringLiteral("Nenhum contrato encontrado.")));
        pressKey(window, Qt::Key_Return);
        QVERIFY(findByAccessibleName(window, queryLabel));
        pressKey(window, Qt::Key_Escape);
        QTRY_VERIFY(!findByAccessibleName(window, queryLabel));
        QCOMPARE(pageState->selectedContract()->name, QStringLiteral("Operação gerada 00398"));
    }

    // The editor's shortcuts: each does what its button does, none reaches past an open form, and
    // Ctrl+Enter saves the form (in a line of its own or in a shape's many lines).
    void keyboardShortcutsDriveThePage()
    {
        DevBackend backend;
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        ScriptedServer proxy(backend.baseUrl());
        QVERIFY(proxy.start());
        const vek::VekClient client = signInTo(backend, proxy.baseUrl());
        vek::VekEditorPageState *pageState = showPage(client);
        QVERIFY(pageState);
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        // Forms open: inputs with this name in the accessibility tree.
        const auto formCount = [this](const QString &label) {
            QList<QAccessibleInterface *> inputs = reportedAccessibles(window, label);
            inputs.removeIf([](QAccessibleInterface *node) { return node->role() != QAccessible::EditableText; });
            return inputs.size();
        };

        // Ctrl+N opens one form however often it is pressed; Ctrl+Enter in a shape saves it.
        pressKey(window, Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(formCount(QStringLiteral("Nome do contrato")), 1);
        pressKey(window, Qt::Key_N, Qt::ControlModifier);
        QTest::qWait(100);
        QCOMPARE(formCount(QStringLiteral("Nome do contrato")), 1);
        typeInto(findByAccessibleName(window, QStringLiteral("Nome do contrato")), QStringLiteral("Atalho"));
        findByAccessibleName(window, QStringLiteral("Request shape (JSON livre)"))->forceActiveFocus();
        pressKey(window, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("Atalho")), patience);
        QTRY_COMPARE(formCount(QStringLiteral("Nome do contrato")), 0);
        QTRY_VERIFY(row(QStringLiteral("Atalho"))->property("selected").toBool());

        // Ctrl+E edits the selected contract, Ctrl+Shift+N adds an example to it; Escape leaves both.
        pressKey(window, Qt::Key_E, Qt::ControlModifier);
        QQuickItem *name = waitForAccessibleName(window, QStringLiteral("Nome do contrato"), patience);
        QVERIFY(name);
        QCOMPARE(name->property("text").toString(), QStringLiteral("Atalho"));
        pressKey(window, Qt::Key_Escape);
        QTRY_COMPARE(formCount(QStringLiteral("Nome do contrato")), 0);
        QTRY_VERIFY(popupsAtRest(window));
        pressKey(window, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(waitForAccessibleName(window, QStringLiteral("Nome do exemplo"), patience));
        pressKey(window, Qt::Key_Escape);
        QTRY_COMPARE(formCount(QStringLiteral("Nome do exemplo")), 0);
        QTRY_VERIFY(popupsAtRest(window));

        // F5 reloads the scope's contracts.
        const auto loads = ScriptedServer::field(QStringLiteral("contracts"));
        const int before = proxy.countOf(loads);
        pressKey(window, Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(proxy.countOf(loads), before + 1, patience);
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);

        // Up and Down move the selection through the list, from a tapped row or from the filter.
        const QList<Contract> listed = pageState->contracts();
        QVERIFY(listed.size() >= 2);
        clickLaidOut(row(listed.at(0).name));
        QTRY_COMPARE(pageState->property("selectedContractId"), QVariant(listed.at(0).id));
        pressKey(window, Qt::Key_Down);
        QTRY_COMPARE(pageState->property("selectedContractId"), QVariant(listed.at(1).id));
        pressKey(window, Qt::Key_F, Qt::ControlModifier);
        pressKey(window, Qt::Key_Up);
        QTRY_COMPARE(pageState->property("selectedContractId"), QVariant(listed.at(0).id));
        pressKey(window, Qt::Key_Up); // already the first
        QCOMPARE(pageState->property("selectedContractId"), QVariant(listed.at(0).id));

        // F1 lists every shortcut; the buttons' tooltips name theirs.
        pressKey(window, Qt::Key_F1);
        QVERIFY(waitForAccessibleName(window, QStringLiteral("Atalhos de teclado"), patience));
        QVERIFY(findByText(window, QStringLiteral("Editar o contrato selecionado")));
        QVERIFY(findByText(window, QStringLiteral("Ctrl+Shift+N")));
        pressKey(window, Qt::Key_Escape);
        QTRY_VERIFY(popupsAtRest(window));
        for (const auto &[button, tip] : {std::pair{QStringLiteral("Novo Contrato"), QStringLiteral("Novo Contrato (Ctrl+N)")},
                                          std::pair{QStringLiteral("Editar contrato"), QStringLiteral("Editar contrato (Ctrl+E)")},
                                          std::pair{QStringLiteral("Adicionar"), QStringLiteral("Novo exemplo (Ctrl+Shift+N)")}}) {
            QQuickItem *item = findByAccessibleName(window, button);
            QVERIFY2(item, qPrintable(button));
            // Moved again on every try: one move can land before the window takes hover events
            // on a busy machine, and the tooltip waits for one.
            int nudge = 0;
            const auto hoverShows = [&] {
                const QPointF centre(item->width() / 2 + (nudge++ % 2), item->height() / 2);
                QTest::mouseMove(window, item->mapToScene(centre).toPoint());
                return findByText(window, tip) != nullptr;
            };
            QTRY_VERIFY2_WITH_TIMEOUT(hoverShows(), qPrintable(tip), patience);
        }
    }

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
        const vek::VekClient client = signInTo(backend, backend.baseUrl());
        vektest::await(client.createSyncTarget(openapiTarget(QStringLiteral("proj-2"), service), {}, {}));
        vek::VekEditorPageState *pageState = showPage(client, true);
        QVERIFY(pageState);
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
        runOnce(QStringLiteral("Cobranças: 1 criados, 2 atualizados, 1 desativados."));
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
        const vek::VekClient client = signInTo(backend, proxy.baseUrl());
        vektest::await(client.createSyncTarget(openapiTarget(QStringLiteral("proj-2"), service), {}, {}));
        vek::VekEditorPageState *pageState = showPage(client, true);
        QVERIFY(pageState);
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
        runAndReload(QStringLiteral("Cobranças: 1 criados, 0 atualizados, 0 desativados."));
        QVERIFY(waitForAccessibleName(window, QStringLiteral("Exception: Indisponível"), patience));
        QVERIFY(!offered());
        proxy.stopFailing();

        pageState->loadContracts(); // the list as the failed reload left it on the backend
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("Listar cobranças")), patience);

        // A run that changes nothing: its summary counts the operations it read, nothing to see.
        runAndReload(QStringLiteral("Cobranças: 0 criados, 1 atualizados, 0 desativados."));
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

    // Names, paths, shapes, project names, target names and errors come from the backend: all
    // drawn as plain text, so markup in them is shown as typed and fetches nothing.
    void textFromTheBackendIsNeverMarkup()
    {
        ScriptedServer images; // counts what a rich-text label would fetch
        QVERIFY(images.start());
        const QString tag = QStringLiteral("<img src=\"%1/x.png\">").arg(images.baseUrl());

        DevBackend backend;
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        const vek::VekClient signedIn = signInTo(backend, backend.baseUrl());
        Contract hostile = contract(QString(), tag + QStringLiteral("Pedido"), QStringLiteral("proj-1"),
                                    ContractKind::Rest, ContractSource::Manual, tag);
        hostile.requestShape = tag;
        hostile.responseShape = QStringLiteral("<b>negrito</b>");
        const Contract created = vektest::await(signedIn.createContract(hostile));
        ContractExample example;
        example.name = tag + QStringLiteral("Exemplo");
        vektest::await(signedIn.createExample(created.id, example));

        // What the local backend cannot be made to say: a project, a target and its last error.
        ScriptedServer proxy(backend.baseUrl());
        QVERIFY(proxy.start());
        const vek::VekClient client = signInTo(backend, proxy.baseUrl());
        const auto dataAnswer = [](const char *field, const QJsonArray &list) {
            const QJsonObject data{{QLatin1String(field), list}};
            return ScriptedServer::Answer{
                200, "application/json",
                QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact), {}};
        };
        proxy.failWhere(ScriptedServer::field(QStringLiteral("projects")),
                        dataAnswer("projects", {QJsonObject{{QStringLiteral("id"), QStringLiteral("proj-1")},
                                                            {QStringLiteral("name"), tag + QStringLiteral("Loja")}}}));
        vek::VekEditorPageState *pageState = showPage(client);
        QVERIFY(pageState);
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        proxy.failWhere(ScriptedServer::field(QStringLiteral("syncTargets")),
                        dataAnswer("syncTargets", {QJsonObject{{QStringLiteral("id"), QStringLiteral("t-1")},
                                                               {QStringLiteral("projectId"), QStringLiteral("proj-1")},
                                                               {QStringLiteral("name"), tag + QStringLiteral("Alvo")},
                                                               {QStringLiteral("baseUrl"), tag},
                                                               {QStringLiteral("lastSyncStatus"), QStringLiteral("FAILED")},
                                                               {QStringLiteral("lastSyncError"), tag}}}));

        // The project list open, the project chosen, the contract and its example shown.
        QQuickItem *picker = findByAccessibleName(window, QStringLiteral("Projeto"));
        QObject *popup = picker->property("popup").value<QObject *>();
        settle();
        click(picker);
        QTRY_VERIFY(popup->property("opened").toBool());
        QVERIFY(textsReadAsMarkup(window).isEmpty());
        pressKey(window, Qt::Key_Escape);
        QTRY_VERIFY(!popup->property("visible").toBool());
        picker->forceActiveFocus();
        pressKey(window, Qt::Key_Down); // the common scope
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        pressKey(window, Qt::Key_Down); // the project
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        QVERIFY(waitForAccessibleName(window, tag + QStringLiteral("Alvo"), patience));
        QTRY_VERIFY_WITH_TIMEOUT(row(tag + QStringLiteral("Pedido")), patience);
        clickLaidOut(row(tag + QStringLiteral("Pedido")));
        QVERIFY(waitForAccessibleName(window, tag + QStringLiteral("Exemplo"), patience));
        QVERIFY(findByText(window, QStringLiteral("<b>negrito</b>")));
        QVERIFY(findByText(window, QStringLiteral("Falhou: ") + tag));
        settle();
        QCOMPARE(textsReadAsMarkup(window), QStringList());

        // A failure whose text is markup, in the page's banner.
        proxy.failWhere(ScriptedServer::field(QStringLiteral("contracts")), ScriptedServer::graphqlError(tag));
        pageState->loadContracts();
        QVERIFY(waitForAccessibleName(window, QStringLiteral("Exception: ") + tag, patience));

        settle();
        QCOMPARE(textsReadAsMarkup(window), QStringList());
        QTest::qWait(200); // time for a fetch to arrive, were one under way
        QCOMPARE(images.requests.size(), 0);
    }
};

QTEST_MAIN(EditorViewsTest)
#include "tst_contract_views.moc"

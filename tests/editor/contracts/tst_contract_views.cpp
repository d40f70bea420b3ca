#include "common/await.h"
#include "common/dev_backend.h"
#include "common/quick_helpers.h"
#include "common/scripted_server.h"
#include "editor/editor_page_window.h"

#include "backend/client/vek_client.h"
#include "editor/contracts/contract_filter_model.h"
#include "editor/contracts/contract_list_model.h"
#include "editor/contracts/vek_editor_page_state.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

using namespace vek::test;
using vek::Contract;
using vek::ContractExample;
using vek::ContractKind;
using vek::ContractSource;

namespace {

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

} // namespace

// The contract list, its filter and the detail beside it, alone and on the page signed in to the
// local backend, drawn in a real window and driven by mouse and keyboard.
class ContractViewsTest : public QObject, public EditorPageWindow
{
    Q_OBJECT

private slots:
    void initTestCase() { configureForWindowTests(); }
    void cleanup() { close(); }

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

    void pageShowsTheScopeTheBannerAndTheSyncSlot()
    {
        DevBackend backend;
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        ScriptedServer proxy(backend.baseUrl());
        QVERIFY(proxy.start());
        proxy.failWhere(ScriptedServer::fieldWith(QStringLiteral("contracts"), QStringLiteral("projectId"),
                                                QStringLiteral("proj-2")),
                        ScriptedServer::graphqlError(QStringLiteral("Projeto indisponível")));

        proxy.holdWhere(ScriptedServer::field(QStringLiteral("contracts")));
        QVERIFY(show(backend, &proxy));
        vek::VekEditorPageState *pageState = this->pageState();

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

    // A deletion asks nothing; its message offers "Desfazer", which a screen reader reaches by
    // name and press action, and which brings the contract back selected, examples and all.
    void aDeletedContractComesBackFromTheSnackBar()
    {
        DevBackend backend;
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        vek::VekEditorPageState *pageState = showPage(signedInClient(backend), true);
        QVERIFY(pageState);
        QObject *snackBar = window->property("snackBarHost").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        pageState->selectProject(std::optional<QString>(QStringLiteral("proj-1")));
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("Buscar pedido")), patience);
        // Chosen through the page: how a row is clicked is other tests' business, and a click
        // while the list still settles under load could miss the row.
        for (const vek::Contract &contract : pageState->contracts()) {
            if (contract.name == QStringLiteral("Buscar pedido"))
                pageState->selectContract(contract);
        }
        QTRY_VERIFY(row(QStringLiteral("Buscar pedido"))->property("selected").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(findByText(window, QStringLiteral("Pedido inexistente")), patience);
        const QString deletedId = pageState->selectedContract()->id;

        settle();
        click(findByAccessibleName(window, QStringLiteral("Excluir contrato")));
        QTRY_COMPARE_WITH_TIMEOUT(snackBar->property("text").toString(),
                                  QStringLiteral("Contrato \"Buscar pedido\" excluído."), patience);
        QVERIFY(!row(QStringLiteral("Buscar pedido")));
        QCOMPARE(snackBar->property("actionLabel").toString(), QStringLiteral("Desfazer"));
        QQuickItem *undo = waitForAccessibleName(window, QStringLiteral("Desfazer"), patience);
        QVERIFY(undo);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(undo);
        QVERIFY(node && node->actionInterface());
        QVERIFY(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("Buscar pedido")), patience);
        QTRY_VERIFY(row(QStringLiteral("Buscar pedido"))->property("selected").toBool());
        QVERIFY(pageState->selectedContract()->id != deletedId);
        QTRY_VERIFY_WITH_TIMEOUT(findByText(window, QStringLiteral("Pedido inexistente")), patience);
        QVERIFY(findByText(window, QStringLiteral("Pedido encontrado")));
        QVERIFY(!snackBar->property("showing").toBool());
    }

    void choosingAProjectLoadsItsTargetsOnce()
    {
        DevBackend backend;
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        ScriptedServer proxy(backend.baseUrl());
        QVERIFY(proxy.start());
        QVERIFY(show(backend, &proxy));
        vek::VekEditorPageState *pageState = this->pageState();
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
        QVERIFY(show(backend));
        vek::VekEditorPageState *pageState = this->pageState();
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

    // The editor's shortcuts: each does what its button does, none reaches past an open form, and
    // Ctrl+Enter saves the form (in a line of its own or in a shape's many lines).
    void keyboardShortcutsDriveThePage()
    {
        DevBackend backend;
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        ScriptedServer proxy(backend.baseUrl());
        QVERIFY(proxy.start());
        QVERIFY(show(backend, &proxy));
        vek::VekEditorPageState *pageState = this->pageState();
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

    // Names, paths, shapes, project names, target names and errors come from the backend: all
    // drawn as plain text, so markup in them is shown as typed and fetches nothing.
    void textFromTheBackendIsNeverMarkup()
    {
        ScriptedServer images; // counts what a rich-text label would fetch
        QVERIFY(images.start());
        const QString tag = QStringLiteral("<img src=\"%1/x.png\">").arg(images.baseUrl());

        DevBackend backend;
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        const vek::VekClient signedIn = signedInClient(backend);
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
        const auto dataAnswer = [](const char *field, const QJsonArray &list) {
            const QJsonObject data{{QLatin1String(field), list}};
            return ScriptedServer::Answer{
                200, "application/json",
                QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact), {}};
        };
        proxy.failWhere(ScriptedServer::field(QStringLiteral("projects")),
                        dataAnswer("projects", {QJsonObject{{QStringLiteral("id"), QStringLiteral("proj-1")},
                                                            {QStringLiteral("name"), tag + QStringLiteral("Loja")}}}));
        QVERIFY(show(backend, &proxy));
        vek::VekEditorPageState *pageState = this->pageState();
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

QTEST_MAIN(ContractViewsTest)
#include "tst_contract_views.moc"

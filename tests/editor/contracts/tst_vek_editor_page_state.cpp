/*
 * Drives the contract editor page's state object against a running local backend and checks its
 * lists, selection, error text and the requests it sends. Before a test, init() resets the
 * backend, puts a new proxy in front of it and signs in through that proxy; the page and the
 * direct check calls share the resulting client. The helpers start the page, choose a scope or
 * select a contract, and wait on the page's busy flags. A test then scripts the proxy to hold, cut
 * or fail answers, acts on the page, and compares what it shows with what the backend returns.
 * Direct client calls pass through the proxy too, so they are counted there and meet whatever is
 * scripted at that moment.
 */
#include "common/dev_backend.h"
#include "common/scripted_server.h"
#include "tests/common/client_test_support.h"

#include "backend/client/vek_client.h"
#include "core/shown_text.h"
#include "editor/contracts/forms/contract_form_state.h"
#include "editor/contracts/forms/example_form_state.h"
#include "editor/contracts/vek_editor_page_state.h"
#include "editor/sync/sync_target_section_state.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using vek::Contract;
using vek::ContractExample;
using vek::VekEditorPageState;

namespace {

// Backend answers can take long on a busy machine; the limit only stops a hung run.
constexpr int patience = 30000;

// Takes a list of any record type with a name field: projects, contracts and examples alike. The
// order is kept, so comparing the result also checks the order of the records.
QStringList namesOf(const auto &records)
{
    QStringList names;
    for (const auto &record : records)
        names.append(record.name);
    return names;
}

} // namespace

// The editor page's state against the local backend, reached through a proxy that can hold an
// answer back or replace it by a failure.
class VekEditorPageStateTest : public QObject
{
    Q_OBJECT

    DevBackend backend; // one for the whole run, reset before each test
    // Made anew by init() for each test and data row, so request counts and scripted answers do
    // not carry over.
    std::unique_ptr<ScriptedServer> proxy;
    // Signed in and bound to the proxy's address, so it has to be rebuilt whenever the proxy is.
    vek::VekClient client;
    // Empty until startPage() or the test itself creates it; the helpers below use it without a
    // check, so one of the two must come first.
    std::unique_ptr<VekEditorPageState> page;

    // A page that has loaded its projects and its first contracts.
    void startPage()
    {
        // The client has to be set before start(), because start() sends the project and contract
        // requests with it.
        page = std::make_unique<VekEditorPageState>();
        page->setClient(client);
        page->start();
        // Both conditions are needed: projects and contracts are two separate requests, either may
        // be answered first, and loadingContracts() says nothing about the projects.
        QTRY_VERIFY_WITH_TIMEOUT(!page->loadingContracts() && !page->projects().isEmpty(), patience);
        QVERIFY(!page->hasError());
    }

    // Takes a project id such as "proj-1", or "__global__" for the common scope, and returns once
    // that scope's load has ended. A failed load ends the wait as well, so tests that script a
    // failure can use it.
    void chooseScope(const QString &value)
    {
        page->selectProject(std::optional<QString>(value));
        // The flag must be up as soon as selectProject() returns; without that the wait below
        // would pass at once and the test would look at the previous scope's list.
        QVERIFY(page->loadingContracts());
        QTRY_VERIFY_WITH_TIMEOUT(!page->loadingContracts(), patience);
    }

    // Returns a copy of the first contract with this name, which stays usable when the page
    // replaces its list. The name has to be on show in the present scope.
    Contract listed(const QString &name) const
    {
        for (const Contract &contract : page->contracts()) {
            if (contract.name == name)
                return contract;
        }
        // Ends the whole run: there is no contract to return, and going on with an empty one would
        // only blur the failure.
        qFatal("no contract named %s on the page", qPrintable(name));
    }

    // Selects a listed contract and waits until its examples load has ended, be it with examples
    // or with an error.
    void selectAndLoad(const QString &name)
    {
        page->selectContract(listed(name));
        // As in chooseScope(), the busy flag is checked before the wait so that the wait cannot
        // pass on the state before the selection.
        QVERIFY(page->loadingExamples());
        QTRY_VERIFY_WITH_TIMEOUT(!page->loadingExamples(), patience);
    }

    // What "Salvar" of the contract form would close with.
    QVariant contractRecord(const std::optional<Contract> &existing, const QString &name,
                            const QString &scope = vek::ContractFormState::commonScope)
    {
        // Goes through the real form state, so the record has the shape the page receives from the
        // form. With an existing contract, begin() also carries over what the form does not show,
        // such as its id and source. The scope falls back to the common one even for a contract of
        // a project, so a caller that wants to keep the project has to pass it.
        vek::ContractFormState form;
        // The form gets the page's projects, so the page must have been started before this helper
        // is called.
        form.begin(page->projects(), existing);
        form.setName(name);
        form.setScope(scope);
        return form.submit();
    }

    // The counterpart for examples. The status is given as text, as typed in the form, and comes
    // out as a number: "201" becomes statusCode 201.
    QVariant exampleRecord(const QString &contractId, const std::optional<ContractExample> &existing,
                           const QString &name, const QString &status = QStringLiteral("200"))
    {
        vek::ExampleFormState form;
        form.begin(contractId, existing);
        form.setName(name);
        form.setStatus(status);
        return form.submit();
    }

private slots:
    // Runs once, before the first test. When it fails, Qt Test skips the test functions instead of
    // letting each run into its own timeout.
    void initTestCase() { QVERIFY2(backend.start(), qPrintable(backend.errorString())); }

    // Runs before each test function and before each row of a data-driven one, so a row does not
    // see the changes the previous row made on the backend.
    void init()
    {
        QVERIFY2(backend.reset(), qPrintable(backend.errorString()));
        // The proxy forwards to the backend, and its own address is read only after start() has
        // succeeded.
        proxy = std::make_unique<ScriptedServer>(backend.baseUrl());
        QVERIFY(proxy->start());
        // Signing in needs a client without a session; withSession() then gives the client that
        // the page and the direct checks use.
        const vek::VekClient signedOut(proxy->baseUrl(), backend.key());
        client =
            signedOut.withSession(vektest::await(signedOut.login(backend.email(), backend.password())));
    }

    // Runs after a failed test too. The page goes first, so that it is no longer there when the
    // proxy drops the connections it may still be holding.
    void cleanup()
    {
        page.reset();
        proxy.reset();
    }

    void startLoadsProjectsAndContractsSideBySide()
    {
        // Holds whatever arrives from here on. The sign-in was answered in init(), so the two held
        // calls counted below are the page's own.
        proxy->holdWhere([](const ScriptedServer::Request &) { return true; });
        page = std::make_unique<VekEditorPageState>();
        page->setClient(client);
        // The page counts as loading even before start(), so its empty list is not yet to be read
        // as a result.
        QVERIFY(page->loadingContracts());
        page->start();

        // Both requests are out before either answer is in.
        QTRY_COMPARE_WITH_TIMEOUT(proxy->heldCount(), 2, patience);
        QCOMPARE(proxy->heldCount(ScriptedServer::field(QStringLiteral("projects"))), 1);
        // With nothing chosen, both variables are still sent: projectId as an explicit JSON null
        // and global as false. The objects are compared whole, so an extra or left-out variable
        // would fail the count.
        const QJsonObject noScope{{QStringLiteral("projectId"), QJsonValue()},
                                  {QStringLiteral("global"), false}};
        QCOMPARE(proxy->heldCount([&](const ScriptedServer::Request &call) {
            return call.field == QStringLiteral("contracts") && call.variables == noScope;
        }),
                 1);
        // With both answers held the page must still be busy and empty, which shows that neither
        // request waited for the other one's result.
        QVERIFY(page->loadingContracts());
        QVERIFY(page->projects().isEmpty());

        // Holding is ended before the held answers are let go, because the direct getContracts()
        // call further down goes through the same proxy and would otherwise be held as well.
        proxy->stopHolding();
        proxy->release();
        QTRY_VERIFY_WITH_TIMEOUT(!page->loadingContracts() && !page->projects().isEmpty(), patience);
        QCOMPARE(namesOf(page->projects()),
                 QStringList({QStringLiteral("Loja Online"), QStringLiteral("Pagamentos"),
                              QStringLiteral("Logística")}));
        // Loading the projects must not choose one: the page starts without a scope and without a
        // selected contract.
        QVERIFY(!page->selectedProjectId());
        QCOMPARE(page->contracts(), vektest::await(client.getContracts()));
        QVERIFY(!page->selectedContract());
        QVERIFY(!page->hasError());
    }

    // The columns pair a choice with the two variables it must send. The common scope and "nothing
    // chosen" both have a null projectId and differ only in global.
    void contractsFollowTheScope_data()
    {
        QTest::addColumn<QString>("choice"); // empty: no choice made yet
        QTest::addColumn<QJsonValue>("projectId");
        QTest::addColumn<bool>("global");
        QTest::addColumn<bool>("projectChosen");

        QTest::newRow("nothing chosen") << QString() << QJsonValue() << false << false;
        QTest::newRow("common scope") << QStringLiteral("__global__") << QJsonValue() << true << false;
        QTest::newRow("a project") << QStringLiteral("proj-2") << QJsonValue(QStringLiteral("proj-2"))
                                   << false << true;
    }

    void contractsFollowTheScope()
    {
        QFETCH(QString, choice);
        QFETCH(QJsonValue, projectId);
        QFETCH(bool, global);
        QFETCH(bool, projectChosen);

        startPage();
        if (!choice.isEmpty())
            chooseScope(choice);

        // The proxy has also recorded other calls, such as the one for the projects, so the
        // contract loads are picked out first.
        const auto isContracts = ScriptedServer::field(QStringLiteral("contracts"));
        QList<ScriptedServer::Request> loads;
        for (const auto &call : proxy->requests) {
            if (isContracts(call))
                loads.append(call);
        }
        const QJsonObject expected{{QStringLiteral("projectId"), projectId},
                                   {QStringLiteral("global"), global}};
        // The last load belongs to the choice. For "a project" there are two: the one from start()
        // with null and false, then the one with "proj-2" and false. Without a choice, the load
        // from start() is the last.
        QCOMPARE(loads.last().variables, expected);

        // Turns the JSON value into the client's argument: "proj-2" stays an id, null becomes no
        // id at all. This direct call comes after the loads were collected, so it cannot pass for
        // one of them.
        const std::optional<QString> id =
            projectId.isString() ? std::optional(projectId.toString()) : std::nullopt;
        const QList<Contract> fromBackend = vektest::await(client.getContracts(id, global));
        // Two empty lists would compare equal and prove nothing, so the backend must have
        // contracts for the scope.
        QVERIFY(!fromBackend.isEmpty());
        QCOMPARE(page->contracts(), fromBackend);
        // The common scope is a choice in the picker but not a project, so projectChosen() stays
        // false for it.
        QCOMPARE(page->projectChosen(), projectChosen);
    }

    void choosingTheSameEntryAgainClearsTheSelectionAndReloads()
    {
        startPage();
        chooseScope(QStringLiteral("proj-1"));
        const QList<Contract> before = page->contracts();
        selectAndLoad(QStringLiteral("Buscar pedido"));
        // Makes sure there is something to clear before the scope is chosen again.
        QCOMPARE(page->examples().size(), 3);
        // Two loads so far, one from start() and one from the choice; choosing the same entry
        // again must bring the count to three.
        const int loadsBefore = proxy->countOf(ScriptedServer::field(QStringLiteral("contracts")));

        // Calls the page directly rather than through chooseScope(), so that the cleared selection
        // can be checked before the answer arrives.
        page->selectProject(std::optional<QString>(QStringLiteral("proj-1")));
        QVERIFY(!page->selectedContract());
        QVERIFY(page->examples().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!page->loadingContracts(), patience);
        QCOMPARE(proxy->countOf(ScriptedServer::field(QStringLiteral("contracts"))), loadsBefore + 1);
        QCOMPARE(page->contracts(), before);
        QCOMPARE(page->selectedProjectId(), std::optional<QString>(QStringLiteral("proj-1")));
    }

    void aReloadKeepsTheSelectionAndItsExamples()
    {
        // What the synchronisation section's reload relies on.
        startPage();
        // The scope is chosen before the contract, since choosing a scope clears the selection.
        chooseScope(QStringLiteral("proj-1"));
        selectAndLoad(QStringLiteral("Buscar pedido"));
        // Copies are taken, so the comparison after the reload is with the values from before it.
        const Contract selected = *page->selectedContract();
        const QList<ContractExample> examples = page->examples();

        // Loads the present scope again. Unlike selectProject(), it must leave the selected
        // contract and its examples alone.
        page->loadContracts();
        QVERIFY(page->loadingContracts());
        QTRY_VERIFY_WITH_TIMEOUT(!page->loadingContracts(), patience);
        QCOMPARE(page->selectedContract(), std::optional(selected));
        QCOMPARE(page->examples(), examples);
    }

    void aRunThatSucceedsAfterItsSectionIsGoneStillReloadsTheContracts()
    {
        startPage();
        chooseScope(QStringLiteral("proj-1"));
        const QList<Contract> before = page->contracts();
        auto section = std::make_unique<vek::SyncTargetSectionState>();
        // The spy is set up before the section gets its client, so the reset that brings the
        // targets cannot be missed.
        QSignalSpy targetsLoaded(section->targets(), &QAbstractItemModel::modelReset);
        section->setClient(client);
        section->setProjectId(QStringLiteral("proj-1"));
        // The tracker belongs to the page and is shared with the section. This is how the end of a
        // run can still reach the page after the section has been destroyed.
        section->setSyncTracker(page->syncTracker());
        // Follows the order of the QML engine: the properties are set first, then the component is
        // told that it is complete.
        section->componentComplete();
        QVERIFY(targetsLoaded.wait(patience));
        QCOMPARE(section->targets()->count(), 1); // the backend's own schema

        // The run is started, then the user chooses another scope and comes back before it
        // answers: the section that started it is gone.
        proxy->holdWhere(ScriptedServer::field(QStringLiteral("runSync")));
        section->sync(section->targets()->targets().first());
        // The request must have reached the proxy before the section is destroyed; otherwise the
        // test might destroy it before the run was under way.
        QTRY_COMPARE_WITH_TIMEOUT(proxy->heldCount(), 1, patience);
        section.reset();
        // The hold applies to runSync alone, so these two scope loads are answered as usual while
        // the run is still open.
        chooseScope(VekEditorPageState::globalScope);
        chooseScope(QStringLiteral("proj-1"));

        // The answer is the page's cue to reload: the backend ran the synchronisation as soon as
        // the proxy passed the call on, so only a load after the answer is what the test looks for.
        const int loads = proxy->countOf(ScriptedServer::field(QStringLiteral("contracts")));
        proxy->stopHolding();
        proxy->release();
        QTRY_COMPARE_WITH_TIMEOUT(proxy->countOf(ScriptedServer::field(QStringLiteral("contracts"))), loads + 1,
                                  patience);
        // The count above rises when the request reaches the proxy, which is before its answer is
        // in, so the list is read only after this second wait.
        QTRY_VERIFY_WITH_TIMEOUT(!page->loadingContracts(), patience);
        QVERIFY(!page->hasError());
        // The contracts the run made are listed.
        QVERIFY(page->contracts().size() > before.size());
        QCOMPARE(page->contracts(),
                 vektest::await(client.getContracts(std::optional<QString>(QStringLiteral("proj-1")))));
    }

    void aContractCreatedInAnotherScopeIsAppendedAndSelected()
    {
        // Shows a project, creates a contract that does not belong to it, and checks that the page
        // still lists and selects it until the next load.
        startPage();
        chooseScope(QStringLiteral("proj-1"));
        const QList<Contract> before = page->contracts();
        // The page does not open a form itself but asks for one by this signal; the test plays the
        // form and hands its record back through finishContractForm().
        QSignalSpy asked(page.get(), &VekEditorPageState::contractFormRequested);

        page->createContract();
        QCOMPARE(asked.count(), 1);
        QVERIFY(!asked.first().first().value<QVariant>().isValid()); // a new contract: no existing one
        // No scope is passed, so contractRecord() uses the common one, although "proj-1" is on
        // show.
        page->finishContractForm(contractRecord(std::nullopt, QStringLiteral("Consultar estoque")));

        QTRY_COMPARE_WITH_TIMEOUT(page->contracts().size(), before.size() + 1, patience);
        const Contract created = page->contracts().last();
        QCOMPARE(created.name, QStringLiteral("Consultar estoque"));
        QVERIFY(!created.id.isEmpty());
        QVERIFY(!created.projectId); // common to all projects, while a project is on show
        // The new contract is added at the end, and the ones before it keep their values and their
        // order.
        QCOMPARE(page->contracts().mid(0, before.size()), before);
        QCOMPARE(page->selectedContract(), std::optional(created));
        // The wait comes first so that the empty list is a finished result and not the state in
        // the middle of a load.
        QTRY_VERIFY_WITH_TIMEOUT(!page->loadingExamples(), patience);
        QVERIFY(page->examples().isEmpty());
        QVERIFY(!page->hasError());

        // It belongs to the common scope, so the next load of the project leaves it out.
        chooseScope(QStringLiteral("proj-1"));
        QCOMPARE(page->contracts(), before);
    }

    void editingReplacesTheContractInPlaceAndKeepsItsExamples()
    {
        startPage();
        chooseScope(QStringLiteral("proj-1"));
        selectAndLoad(QStringLiteral("Buscar pedido"));
        const Contract original = *page->selectedContract();
        // The row is remembered because the edited contract must stay in it. A page that removed
        // the contract and appended it again would fail the wait on this row's name.
        const qsizetype position = page->contracts().indexOf(original);
        const QList<ContractExample> examples = page->examples();
        // Editing a contract does not touch its examples, so this count must be the same at the
        // end.
        const int exampleLoads = proxy->countOf(ScriptedServer::field(QStringLiteral("contractExamples")));
        QSignalSpy asked(page.get(), &VekEditorPageState::contractFormRequested);

        page->editContract();
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().first().value<QVariant>().value<Contract>(), original);
        // The project is passed on purpose: with the helper's default the edit would also move the
        // contract to the common scope.
        page->finishContractForm(
            contractRecord(original, QStringLiteral("Buscar pedido por número"), QStringLiteral("proj-1")));

        QTRY_COMPARE_WITH_TIMEOUT(page->contracts().at(position).name,
                                  QStringLiteral("Buscar pedido por número"), patience);
        const Contract updated = page->contracts().at(position);
        QCOMPARE(updated.id, original.id);
        // What the form does not show survives the edit.
        QVERIFY(updated.source == vek::ContractSource::Openapi);
        QCOMPARE(updated.repositoryId, original.repositoryId);
        // An equal size shows that the edited contract was not listed twice. This is a contracts
        // call, so it does not disturb the count of example loads.
        QCOMPARE(page->contracts().size(),
                 vektest::await(client.getContracts(QStringLiteral("proj-1"))).size());
        // The selection must hold the updated record, not the copy from before the edit.
        QCOMPARE(page->selectedContract(), std::optional(updated));
        QCOMPARE(page->examples(), examples);
        QCOMPARE(proxy->countOf(ScriptedServer::field(QStringLiteral("contractExamples"))), exampleLoads);
    }

    void deletingTheSelectedContractClearsTheDetail()
    {
        startPage();
        chooseScope(QStringLiteral("proj-1"));
        selectAndLoad(QStringLiteral("Buscar pedido"));
        // Copied before the deletion, because afterwards the page has no selected contract to ask.
        const Contract doomed = *page->selectedContract();
        QSignalSpy asked(page.get(), &VekEditorPageState::contractFormRequested);

        page->deleteContract();
        // The contract leaves the list some time after the call: the page reads its examples, then
        // has it deleted, and both answers have to come in.
        QTRY_VERIFY_WITH_TIMEOUT(!page->contracts().contains(doomed), patience);
        QVERIFY(!page->selectedContract());
        QVERIFY(page->examples().isEmpty());
        QCOMPARE(asked.count(), 0);
        // Asks the backend as well, since a contract could vanish from the page without having
        // been deleted there.
        QVERIFY(
            !namesOf(vektest::await(client.getContracts(QStringLiteral("proj-1")))).contains(doomed.name));
    }

    // "Desfazer" of a deleted contract: a new one with the same fields (the backend gives it a new
    // id) and every example it had, selected; the number of an earlier deletion, or the same one
    // twice, sends nothing.
    void aDeletedContractComesBackWithItsExamples()
    {
        startPage();
        chooseScope(QStringLiteral("proj-1"));
        // Deleted at once, before its examples are shown: they are read for the undo anyway.
        page->selectContract(listed(QStringLiteral("Buscar pedido")));
        const Contract doomed = *page->selectedContract();
        // Read from the backend before the deletion, as the contract's id no longer leads to them
        // afterwards.
        const QList<ContractExample> examples = vektest::await(client.getExamples(doomed.id));
        QCOMPARE(examples.size(), 3);
        // The signal carries the text to show and the number by which undoDeletion() knows the
        // deletion.
        QSignalSpy undoable(page.get(), &VekEditorPageState::deletionUndoable);

        page->deleteContract();
        QTRY_COMPARE_WITH_TIMEOUT(undoable.count(), 1, patience);
        QCOMPARE(undoable.last().at(0).toString(), QStringLiteral("Contrato \"Buscar pedido\" excluído."));
        QVERIFY(!page->contracts().contains(doomed));
        const int deletion = undoable.last().at(1).toInt();

        // The number before the current one must be ignored and must not use up the pending
        // deletion: the next call still has to bring the contract back.
        page->undoDeletion(deletion - 1);
        page->undoDeletion(deletion);
        // The deletion cleared the selection, so a selected contract here can only be the restored
        // one; its examples must have finished loading too.
        QTRY_VERIFY_WITH_TIMEOUT(page->selectedContract() && !page->loadingExamples(), patience);
        const Contract restored = *page->selectedContract();
        QVERIFY(restored.id != doomed.id);
        // Starts from the deleted contract and replaces just the id and the source, the two fields
        // the backend decides, so that a loss in one of the other compared fields fails the test.
        Contract expected = doomed;
        expected.id = restored.id;
        // Where a contract came from is the backend's to say: one created by the user is manual.
        QVERIFY(restored.source == vek::ContractSource::Manual);
        expected.source = restored.source;
        QCOMPARE(restored, expected);
        QCOMPARE(page->contracts().last(), restored);
        // The restored examples are new records under a new contract, so both ids differ. With
        // them emptied, the comparison covers the remaining fields and the order.
        const auto withoutIds = [](QList<ContractExample> list) {
            for (ContractExample &example : list)
                example.id.clear(), example.contractId.clear();
            return list;
        };
        QCOMPARE(withoutIds(page->examples()), withoutIds(examples));
        // The first comparison was with the examples before the deletion; this one includes the
        // ids and shows that the page lists what the backend stored.
        QCOMPARE(page->examples(), vektest::await(client.getExamples(restored.id)));
        QVERIFY(!page->hasError());

        const qsizetype requests = proxy->requests.size();
        page->undoDeletion(deletion);
        // Gives the event loop a turn, so that a request set off by the second undo has a chance
        // to show in the count.
        QTest::qWait(0);
        QCOMPARE(proxy->requests.size(), requests);
        // Exactly one copy is stored: neither the stale number nor the repeated undo created
        // another contract.
        QCOMPARE(vektest::await(client.getContracts(QStringLiteral("proj-1"))).count(restored), 1);
    }

    // Undoing an example's deletion creates it again under its contract, shown while that
    // contract is on show; another contract selected meanwhile keeps its own list.
    void aDeletedExampleComesBack_data()
    {
        QTest::addColumn<bool>("selectAnother");
        QTest::newRow("contract still shown") << false;
        QTest::newRow("another contract shown") << true;
    }

    void aDeletedExampleComesBack()
    {
        QFETCH(bool, selectAnother);
        startPage();
        chooseScope(QStringLiteral("proj-1"));
        selectAndLoad(QStringLiteral("Buscar pedido"));
        const QString contractId = page->selectedContract()->id;
        // The middle one of three, so an example restored at the end is told apart from one that
        // was never removed.
        const ContractExample doomed = page->examples().at(1);
        QSignalSpy undoable(page.get(), &VekEditorPageState::deletionUndoable);

        page->deleteExample(doomed);
        QTRY_COMPARE_WITH_TIMEOUT(undoable.count(), 1, patience);
        QCOMPARE(undoable.last().at(0).toString(), QStringLiteral("Exemplo \"Pedido inexistente\" excluído."));
        QCOMPARE(page->examples().size(), 2);
        if (selectAnother)
            selectAndLoad(QStringLiteral("Criar pedido"));
        // With another contract selected this is the list of "Criar pedido", which starts out
        // empty, so an example restored into the wrong list would show at once.
        const QList<ContractExample> shown = page->examples();

        page->undoDeletion(undoable.last().at(1).toInt());
        QList<ContractExample> stored;
        // Each poll asks the backend again and keeps the answer in stored. The count goes from two
        // after the deletion back to three once the example has been created again.
        QTRY_VERIFY_WITH_TIMEOUT((stored = vektest::await(client.getExamples(contractId))).size() == 3, patience);
        // A created example comes last in the backend's list, so the restored one is at the end
        // and not in its old middle place.
        ContractExample restored = stored.last();
        QVERIFY(restored.id != doomed.id);
        QCOMPARE(restored.name, doomed.name);
        QCOMPARE(restored.responseExample, doomed.responseExample);
        QCOMPARE(restored.statusCode, doomed.statusCode);
        if (selectAnother) {
            // The other contract's list must not change, and there is nothing to wait for in that
            // case, so the event loop gets a turn before the comparison.
            QTest::qWait(0);
            QCOMPARE(page->examples(), shown);
        } else {
            // The backend may have the example before its answer reaches the page, hence a wait
            // rather than a plain comparison.
            QTRY_COMPARE_WITH_TIMEOUT(page->examples(), stored, patience);
        }
        QVERIFY(!page->hasError());
    }

    // A contract whose examples cannot be read is not deleted: it could not be brought back.
    void aContractIsKeptWhenItsExamplesCannotBeRead()
    {
        startPage();
        chooseScope(QStringLiteral("proj-1"));
        selectAndLoad(QStringLiteral("Buscar pedido"));
        const QList<Contract> contracts = page->contracts();
        // Scripted after the examples were loaded and shown. The deletion still fails, because the
        // page reads them afresh for the undo and does not rely on the ones on show.
        proxy->failWhere(ScriptedServer::field(QStringLiteral("contractExamples")),
                         ScriptedServer::graphqlError(QStringLiteral("Indisponível")));
        QSignalSpy undoable(page.get(), &VekEditorPageState::deletionUndoable);

        page->deleteContract();
        QTRY_VERIFY_WITH_TIMEOUT(page->hasError(), patience);
        QCOMPARE(page->errorText(), QStringLiteral("Exception: Indisponível"));
        // The examples are read before the deletion is sent, so with that read failing, no
        // deleteContract call may have gone out.
        QCOMPARE(proxy->countOf(ScriptedServer::field(QStringLiteral("deleteContract"))), 0);
        QCOMPARE(page->contracts(), contracts);
        QCOMPARE(undoable.count(), 0);
    }

    // Keyboard moves go by position: two contracts under one id (as a faulty answer may list them)
    // are passed one after the other, and Down goes on past them, as Up does.
    void keyboardMovesPassContractsThatShareAnId()
    {
        // The page is not started: its contracts are put straight into the model, since the test
        // needs two with the same id.
        page = std::make_unique<VekEditorPageState>();
        page->setClient(client);
        const auto make = [](const QString &id, const QString &name) {
            Contract contract;
            contract.id = id;
            contract.name = name;
            return contract;
        };
        page->contractsModel()->setContracts({make(u"a"_qs, u"A"_qs), make(u"dup"_qs, u"Dup 1"_qs),
                                              make(u"dup"_qs, u"Dup 2"_qs), make(u"z"_qs, u"Z"_qs)});
        // The direction of each move with the name it must land on: down through the four rows,
        // then back up.
        const QList<std::pair<int, QString>> moves = {{1, u"A"_qs},     {1, u"Dup 1"_qs}, {1, u"Dup 2"_qs},
                                                      {1, u"Z"_qs},     {-1, u"Dup 2"_qs}, {-1, u"Dup 1"_qs},
                                                      {-1, u"A"_qs}};
        // Traced by row: with nothing selected, the first move down lands on 0, then 1, 2 and 3. A
        // page that looked up its place by id would find "dup" at row 1 again after reaching row
        // 2, so Down would be stuck on row 2 and Up would jump from row 2 to row 0.
        int expectedRow[] = {0, 1, 2, 3, 2, 1, 0};
        for (qsizetype i = 0; i < moves.size(); ++i) {
            QCOMPARE(page->selectAdjacent(moves[i].first), expectedRow[i]);
            QCOMPARE(page->selectedContract()->name, moves[i].second);
        }
        // Moving past an end returns -1 instead of a row and does not wrap around to the other
        // end.
        QCOMPARE(page->selectAdjacent(-1), -1); // the top: nothing changes
    }

    // A save the backend refuses, or whose connection drops, reports its failure in the banner and
    // opens the same form again with what was typed and the failure under its fields.
    void aFailedSaveOpensTheFormAgainWithWhatWasTyped_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("dropped"); // the connection drops; otherwise the backend refuses
        // Four operations, each refused and dropped, make eight rows.
        for (const QString &operation : {u"createContract"_qs, u"updateContract"_qs, u"createExample"_qs,
                                          u"updateExample"_qs}) {
            QTest::addRow("%s, refused", qPrintable(operation)) << operation << false;
            QTest::addRow("%s, dropped", qPrintable(operation)) << operation << true;
        }
    }

    void aFailedSaveOpensTheFormAgainWithWhatWasTyped()
    {
        QFETCH(QString, operation);
        QFETCH(bool, dropped);
        startPage();
        chooseScope(QStringLiteral("proj-1"));
        selectAndLoad(QStringLiteral("Buscar pedido"));
        const Contract original = *page->selectedContract();
        QVERIFY(!page->examples().isEmpty());
        const ContractExample firstExample = page->examples().first();
        // The operation's name sets both switches: "updateExample" gives contract false and
        // editing true.
        const bool contract = operation.endsWith(u"Contract"_qs);
        const bool editing = operation.startsWith(u"update"_qs);
        // The backend's Int cannot hold this status: it refuses the example, and the contract
        // mutations fail through the proxy.
        const QString status = dropped ? u"201"_qs : u"3000000000"_qs;
        // The request's field names an example in full, so "createExample" becomes
        // "createContractExample". The replacement works on a copy because replace() changes the
        // string it is called on.
        const QString field = contract ? operation : QString(operation).replace(u"Example"_qs, u"ContractExample"_qs);
        if (dropped)
            proxy->cutWhere(ScriptedServer::field(field));
        else if (contract)
            proxy->failWhere(ScriptedServer::field(field), ScriptedServer::graphqlError(u"Nome recusado"_qs));

        // Both spies are set up before the first form is asked for, so the count of two further
        // down covers the first opening and the one after the failure.
        QSignalSpy contractForms(page.get(), &VekEditorPageState::contractFormRequested);
        QSignalSpy exampleForms(page.get(), &VekEditorPageState::exampleFormRequested);
        QVariant typed;
        if (contract) {
            editing ? page->editContract() : page->createContract();
            // Kept for later: the form that opens again has to be given this same record.
            typed = contractRecord(editing ? std::optional(original) : std::nullopt, u"Nome digitado"_qs,
                                   QStringLiteral("proj-1"));
            page->finishContractForm(typed);
        } else {
            editing ? page->editExample(firstExample) : page->createExample();
            typed = exampleRecord(original.id, editing ? std::optional(firstExample) : std::nullopt,
                                  u"Exemplo digitado"_qs, status);
            page->finishExampleForm(typed);
        }
        QSignalSpy &forms = contract ? contractForms : exampleForms;
        // The first signal came from opening the form, the second must come from the failed save.
        QTRY_COMPARE_WITH_TIMEOUT(forms.count(), 2, patience);
        QTRY_VERIFY_WITH_TIMEOUT(page->hasError(), patience);
        const QList<QVariant> again = forms.last();
        // The contract form's arguments are the existing record, the typed record and the error
        // text; the example form has the contract's id before them, which moves the typed record
        // from index 1 to 2.
        const int base = contract ? 0 : 1; // the example form's first argument is the contract's id
        if (!contract)
            QCOMPARE(again.at(0).toString(), original.id);
        // The same form: editing the same record, or creating.
        QCOMPARE(again.at(base).value<QVariant>().isValid(), editing);
        QCOMPARE(again.at(base + 1).value<QVariant>(), typed);
        // The form and the banner must give the same text for the same failure.
        QCOMPARE(again.at(base + 2).toString(), page->errorText());
        QVERIFY(!page->errorText().isEmpty());

        // The form opened again with the record shows what was typed, and the failure.
        if (contract) {
            // A fresh form state is begun with what the signal carried, since the first one is
            // gone by the time the failure arrives.
            vek::ContractFormState form;
            form.begin(page->projects(), editing ? std::optional(original) : std::nullopt,
                       typed.value<Contract>(), again.at(base + 2).toString());
            QCOMPARE(form.name(), u"Nome digitado"_qs);
            QCOMPARE(form.scope(), QStringLiteral("proj-1"));
            QCOMPARE(form.editing(), editing);
            QCOMPARE(form.errorText(), page->errorText());
            // Saving it again is the same operation as before.
            proxy->stopFailing();
            // An empty condition ends the cutting, as stopFailing() ends the refusals. Both are
            // called because this code serves the refused and the dropped rows.
            proxy->cutWhere({});
            page->finishContractForm(form.submit());
            QTRY_VERIFY_WITH_TIMEOUT(namesOf(page->contracts()).contains(u"Nome digitado"_qs), patience);
            // Kept by the backend too (a dropped answer may also have kept the first attempt).
            QVERIFY(namesOf(vektest::await(client.getContracts(QStringLiteral("proj-1"))))
                        .contains(u"Nome digitado"_qs));
        } else {
            vek::ExampleFormState form;
            form.begin(original.id, editing ? std::optional(firstExample) : std::nullopt,
                       typed.value<ContractExample>(), again.at(base + 2).toString());
            QCOMPARE(form.name(), u"Exemplo digitado"_qs);
            QCOMPARE(form.status(), status);
            QCOMPARE(form.editing(), editing);
            QCOMPARE(form.errorText(), page->errorText());
        }
    }

    void examplesAreCreatedEditedAndDeleted()
    {
        startPage();
        chooseScope(QStringLiteral("proj-1"));
        // This contract has no examples at the start, so the sizes below count what the test
        // creates.
        selectAndLoad(QStringLiteral("Criar pedido"));
        const QString contractId = page->selectedContract()->id;
        QVERIFY(page->examples().isEmpty());
        QSignalSpy asked(page.get(), &VekEditorPageState::exampleFormRequested);

        page->createExample();
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.last().at(0).toString(), contractId);
        QVERIFY(!asked.last().at(1).value<QVariant>().isValid());
        page->finishExampleForm(
            exampleRecord(contractId, std::nullopt, QStringLiteral("Pedido criado"), "201"));
        // Waits for the first example before creating the second, which fixes their order in the
        // list.
        QTRY_COMPARE_WITH_TIMEOUT(page->examples().size(), 1, patience);
        page->createExample();
        page->finishExampleForm(
            exampleRecord(contractId, std::nullopt, QStringLiteral("Itens vazios"), "422"));
        QTRY_COMPARE_WITH_TIMEOUT(page->examples().size(), 2, patience);
        const ContractExample first = page->examples().at(0);
        QCOMPARE(first.name, QStringLiteral("Pedido criado"));
        QCOMPARE(first.statusCode, std::optional<qint64>(201));
        QVERIFY(!first.id.isEmpty());

        page->editExample(first);
        QCOMPARE(asked.last().at(1).value<QVariant>().value<ContractExample>(), first);
        page->finishExampleForm(
            exampleRecord(contractId, first, QStringLiteral("Pedido criado com sucesso"), "201"));
        QTRY_COMPARE_WITH_TIMEOUT(page->examples().at(0).name, QStringLiteral("Pedido criado com sucesso"),
                                  patience);
        // The edit keeps the example's id and its place; the other example stays behind it.
        QCOMPARE(page->examples().at(0).id, first.id);
        QCOMPARE(page->examples().at(1).name, QStringLiteral("Itens vazios"));

        page->deleteExample(page->examples().at(0));
        QTRY_COMPARE_WITH_TIMEOUT(page->examples().size(), 1, patience);
        QCOMPARE(page->examples().at(0).name, QStringLiteral("Itens vazios"));
        // The three requests are two for creating and one for editing.
        QCOMPARE(asked.count(), 3); // the deletion asked nothing
        QCOMPARE(page->examples(), vektest::await(client.getExamples(contractId)));
        QVERIFY(!page->hasError());
    }

    void cancelledFormsSendNothing()
    {
        startPage();
        // Needs a contract with examples, since one of them is opened for editing below. No scope
        // is chosen, so the list is the one from start().
        selectAndLoad(QStringLiteral("Emitir token de acesso"));
        const QList<Contract> contracts = page->contracts();
        const QList<ContractExample> examples = page->examples();
        const qsizetype callsBefore = proxy->requests.size();

        page->createContract();
        // An invalid value is one way a form reports that it was cancelled; it also closes the
        // request, so the next form starts afresh.
        page->finishContractForm(QVariant());
        page->editContract();
        // A null from JavaScript arrives as a valid QVariant that holds a null pointer. A check
        // for validity alone would take it for a record, so the page has to refuse it too.
        page->finishContractForm(QVariant::fromValue(nullptr));
        page->createExample();
        page->finishExampleForm(QVariant());
        page->editExample(examples.first());
        page->finishExampleForm(QVariant());
        // An answer nobody asked for is ignored as well.
        page->finishContractForm(contractRecord(std::nullopt, QStringLiteral("Sem formulário")));

        // Lets the event loop run first, so that a request a cancelled form had set off could be
        // counted.
        QTest::qWait(0);
        QCOMPARE(proxy->requests.size(), callsBefore);
        QCOMPARE(page->contracts(), contracts);
        QCOMPARE(page->examples(), examples);
    }

    void failedChangesLeaveListsAndSelectionAsTheyWere_data()
    {
        // The column holds the request's field, which serves both to script the failure and to
        // choose the action.
        QTest::addColumn<QString>("field");
        QTest::newRow("create contract") << QStringLiteral("createContract");
        QTest::newRow("update contract") << QStringLiteral("updateContract");
        QTest::newRow("delete contract") << QStringLiteral("deleteContract");
        QTest::newRow("create example") << QStringLiteral("createContractExample");
        QTest::newRow("update example") << QStringLiteral("updateContractExample");
        QTest::newRow("delete example") << QStringLiteral("deleteContractExample");
    }

    void failedChangesLeaveListsAndSelectionAsTheyWere()
    {
        QFETCH(QString, field);
        startPage();
        selectAndLoad(QStringLiteral("Emitir token de acesso"));
        const QList<Contract> contracts = page->contracts();
        const Contract selected = *page->selectedContract();
        const QList<ContractExample> examples = page->examples();
        // Scripted after the page is loaded, so the lists copied above are genuine answers.
        proxy->failWhere(ScriptedServer::field(field), ScriptedServer::graphqlError(QStringLiteral("Recusado")));

        // Creating and updating go through a form, while the two deletions act at once.
        if (field == QStringLiteral("createContract")) {
            page->createContract();
            page->finishContractForm(contractRecord(std::nullopt, QStringLiteral("Novo")));
        } else if (field == QStringLiteral("updateContract")) {
            page->editContract();
            page->finishContractForm(contractRecord(selected, QStringLiteral("Outro nome")));
        } else if (field == QStringLiteral("deleteContract")) {
            page->deleteContract();
        } else if (field == QStringLiteral("createContractExample")) {
            page->createExample();
            page->finishExampleForm(exampleRecord(selected.id, std::nullopt, QStringLiteral("Novo")));
        } else if (field == QStringLiteral("updateContractExample")) {
            page->editExample(examples.first());
            page->finishExampleForm(exampleRecord(selected.id, examples.first(), QStringLiteral("Outro")));
        } else {
            page->deleteExample(examples.first());
        }

        // The error marks the end of the operation; only then does it mean something that the
        // lists and the selection are unchanged.
        QTRY_VERIFY_WITH_TIMEOUT(page->hasError(), patience);
        QCOMPARE(page->errorText(), QStringLiteral("Exception: Recusado"));
        QCOMPARE(page->contracts(), contracts);
        QCOMPARE(page->selectedContract(), std::optional(selected));
        QCOMPARE(page->examples(), examples);
    }

    void failedLoadsKeepWhatWasShown()
    {
        startPage();
        chooseScope(QStringLiteral("proj-1"));
        const QList<Contract> projectOne = page->contracts();
        // Only the load for "proj-2" fails; contract loads for other scopes pass as before.
        proxy->failWhere(ScriptedServer::fieldWith(QStringLiteral("contracts"), QStringLiteral("projectId"),
                                                 QStringLiteral("proj-2")),
                         ScriptedServer::graphqlError(QStringLiteral("Projeto indisponível")));

        // The wait inside ends because the failed load clears the busy flag. If it stayed up, the
        // helper would run into its timeout.
        chooseScope(QStringLiteral("proj-2"));
        QCOMPARE(page->errorText(), QStringLiteral("Exception: Projeto indisponível"));
        // The picker shows the new choice, the list still the contracts of the earlier one.
        QCOMPARE(page->selectedProjectId(), std::optional<QString>(QStringLiteral("proj-2")));
        QCOMPARE(page->contracts(), projectOne);

        proxy->failWhere(ScriptedServer::field(QStringLiteral("contractExamples")),
                         ScriptedServer::graphqlError(QStringLiteral("Exemplos indisponíveis")));
        page->selectContract(projectOne.first());
        QTRY_VERIFY_WITH_TIMEOUT(!page->loadingExamples(), patience);
        // Examples differ from contracts here: a failed contract load keeps the old list, but a
        // new selection starts without examples, so those of another contract are not shown under
        // it.
        QVERIFY(page->examples().isEmpty());
        QCOMPARE(page->errorText(), QStringLiteral("Exception: Exemplos indisponíveis"));
    }

    // A failure's text is shown cut to what a label lays out at once: a 5 MB error body would
    // otherwise freeze the window for many seconds.
    void aHugeFailureIsShownCut()
    {
        startPage();
        // 5 * 1024 * 1024 gives 5242880 characters of plain text, which arrives as an HTTP error
        // and not as a GraphQL one.
        const QByteArray body(5 * 1024 * 1024, 'x');
        proxy->failWhere(ScriptedServer::field(QStringLiteral("contracts")), {500, "text/plain", body, {}});
        page->loadContracts();
        QTRY_VERIFY_WITH_TIMEOUT(page->hasError(), patience);
        // The whole text is 37 characters of prefix and the body, 5242917 together. The page shows
        // its first maxShownChars characters, then "… (5242917 bytes)", so the number tells the
        // full size and not the size of the part left out.
        const QString whole = QStringLiteral("Exception: varnholt_bff error (500): ") + QString::fromLatin1(body);
        QCOMPARE(page->errorText(), whole.left(vek::maxShownChars) + QStringLiteral("… (%1 bytes)").arg(whole.size()));
    }

    // The backend dies halfway through an answer: the page shows the transport failure, its busy
    // flag clears, and what it showed before stays.
    void aBackendDyingMidAnswerIsShownAndEndsTheLoad_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("contracts") << QStringLiteral("contracts");
        QTest::newRow("examples") << QStringLiteral("contractExamples");
    }

    void aBackendDyingMidAnswerIsShownAndEndsTheLoad()
    {
        QFETCH(QString, field);
        startPage();
        selectAndLoad(QStringLiteral("Emitir token de acesso"));
        const QList<Contract> contracts = page->contracts();
        // The cut starts after the first load, so there is something on show that the failure
        // could wrongly clear.
        proxy->cutWhere(ScriptedServer::field(field));

        if (field == QLatin1String("contracts")) {
            page->selectProject(std::optional<QString>(QStringLiteral("proj-1")));
            QVERIFY(page->loadingContracts());
            QTRY_VERIFY_WITH_TIMEOUT(!page->loadingContracts(), patience);
            QCOMPARE(page->contracts(), contracts);
        } else {
            // Selecting the contract that is already selected loads its examples again, which
            // gives the cut an answer to hit.
            page->selectContract(listed(QStringLiteral("Emitir token de acesso")));
            QVERIFY(page->loadingExamples());
            QTRY_VERIFY_WITH_TIMEOUT(!page->loadingExamples(), patience);
            QVERIFY(page->examples().isEmpty()); // a new selection starts with none
        }
        QVERIFY(page->hasError());
        // Qt's words for a connection closed before the promised length arrived.
        QVERIFY2(page->errorText().contains(QLatin1String("closed")), qPrintable(page->errorText()));
    }

    void failedProjectLoadLeavesOnlyTheCommonEntry()
    {
        // Set before the page is started, because start() sends the projects request straight
        // away.
        proxy->failWhere(ScriptedServer::field(QStringLiteral("projects")),
                         ScriptedServer::graphqlError(QStringLiteral("Sem projetos")));
        page = std::make_unique<VekEditorPageState>();
        page->setClient(client);
        page->start();
        // Waits for both, as the contracts' answer and the projects' failure may come in either
        // order.
        QTRY_VERIFY_WITH_TIMEOUT(!page->loadingContracts() && page->hasError(), patience);
        QCOMPARE(page->errorText(), QStringLiteral("Exception: Sem projetos"));
        QVERIFY(page->projects().isEmpty());
        // A failed project load does not keep the contracts from being shown.
        QVERIFY(!page->contracts().isEmpty());
    }

    void theBannerIsReplacedByLaterFailuresAndOnlyItsButtonClosesIt()
    {
        startPage();
        // Counts the changes of the banner; the total at the end shows that the successful loads
        // in between caused none.
        QSignalSpy changed(page.get(), &VekEditorPageState::errorChanged);
        proxy->failWhere(ScriptedServer::field(QStringLiteral("contractExamples")),
                         ScriptedServer::graphqlError(QStringLiteral("primeira")));
        selectAndLoad(QStringLiteral("Emitir token de acesso"));
        QCOMPARE(page->errorText(), QStringLiteral("Exception: primeira"));

        // A deletion first reads the contract's examples, so its own request is reached only
        // because contractExamples answers normally again under this new rule.
        proxy->failWhere(ScriptedServer::field(QStringLiteral("deleteContract")),
                         ScriptedServer::graphqlError(QStringLiteral("segunda")));
        page->deleteContract();
        QTRY_COMPARE_WITH_TIMEOUT(page->errorText(), QStringLiteral("Exception: segunda"), patience);

        proxy->stopFailing();
        // The failed deletion left the contract in place, so it can be selected again. This load
        // and the scope change succeed, yet the banner must stay.
        selectAndLoad(QStringLiteral("Emitir token de acesso"));
        QCOMPARE(page->examples().size(), 2);
        chooseScope(QStringLiteral("__global__"));
        QCOMPARE(page->errorText(), QStringLiteral("Exception: segunda"));

        page->dismissError();
        QVERIFY(!page->hasError());
        // One change for each of the two failures and one for the dismissal.
        QCOMPARE(changed.count(), 3);
    }

    void anExamplesLoadForAnEarlierSelectionIsDropped_data()
    {
        QTest::addColumn<bool>("earlierAnswerFirst");
        QTest::newRow("earlier answer arrives first") << true;
        QTest::newRow("earlier answer arrives last") << false;
    }

    void anExamplesLoadForAnEarlierSelectionIsDropped()
    {
        QFETCH(bool, earlierAnswerFirst);
        startPage();
        const Contract earlier = listed(QStringLiteral("Buscar pedido"));        // three examples
        const Contract later = listed(QStringLiteral("Emitir token de acesso")); // two examples
        // Both held requests have the same field, so they are told apart by the contract id in
        // their variables.
        const auto forEarlier = ScriptedServer::fieldWith(QStringLiteral("contractExamples"),
                                                        QStringLiteral("contractId"), earlier.id);
        const auto forLater = ScriptedServer::fieldWith(QStringLiteral("contractExamples"),
                                                      QStringLiteral("contractId"), later.id);
        proxy->holdWhere(ScriptedServer::field(QStringLiteral("contractExamples")));

        // No wait between the two selections: the first load is still open when the second starts,
        // and the proxy ends up holding both.
        page->selectContract(earlier);
        page->selectContract(later);
        QTRY_COMPARE_WITH_TIMEOUT(proxy->heldCount(), 2, patience);

        if (earlierAnswerFirst) {
            proxy->release(forEarlier);
            // Goes from two to one when the earlier answer has been sent on.
            QTRY_COMPARE_WITH_TIMEOUT(proxy->unanswered(), 1, patience);
            QTest::qWait(0); // let the client take the answer in, if it were to
            // The three examples of the earlier contract must not appear, and its answer must not
            // clear the busy flag of the later load.
            QVERIFY(page->examples().isEmpty());
            QVERIFY(page->loadingExamples()); // the later load is still under way
            proxy->release(forLater);
            QTRY_VERIFY_WITH_TIMEOUT(!page->loadingExamples(), patience);
        } else {
            proxy->release(forLater);
            QTRY_VERIFY_WITH_TIMEOUT(!page->loadingExamples(), patience);
            // Here the page is already finished when the outdated answer arrives, so it must not
            // overwrite the list on show.
            proxy->release(forEarlier);
            QTRY_COMPARE_WITH_TIMEOUT(proxy->unanswered(), 0, patience);
        }
        // Two names, not three: the list belongs to the later contract whichever answer came
        // first.
        QTRY_COMPARE_WITH_TIMEOUT(
            namesOf(page->examples()),
            QStringList({QStringLiteral("Token emitido"), QStringLiteral("Segredo inválido")}), patience);
        QCOMPARE(page->selectedContract(), std::optional(later));
        QVERIFY(!page->loadingExamples());
    }

    void selectingTheSameContractAgainDropsTheEarlierLoad()
    {
        startPage();
        const Contract contract = listed(QStringLiteral("Buscar pedido"));
        proxy->holdWhere(ScriptedServer::field(QStringLiteral("contractExamples")));
        // One after the other, so the proxy holds them in the order they were sent.
        page->selectContract(contract);
        QTRY_COMPARE_WITH_TIMEOUT(proxy->heldCount(), 1, patience);
        page->selectContract(contract);
        QTRY_COMPARE_WITH_TIMEOUT(proxy->heldCount(), 2, patience);

        // Only the second load's answer may end the busy state.
        proxy->releaseEarliest();
        QTRY_COMPARE_WITH_TIMEOUT(proxy->unanswered(), 1, patience);
        QTest::qWait(0);
        // The page has to know its loads apart by more than the contract's id, which is the same
        // for both.
        QVERIFY(page->loadingExamples());
        proxy->release();
        QTRY_VERIFY_WITH_TIMEOUT(!page->loadingExamples(), patience);
        QCOMPARE(page->examples().size(), 3);
    }

    void exampleChangesForAnEarlierSelectionAreDropped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("create") << QStringLiteral("createContractExample");
        QTest::newRow("update") << QStringLiteral("updateContractExample");
        QTest::newRow("delete") << QStringLiteral("deleteContractExample");
    }

    void exampleChangesForAnEarlierSelectionAreDropped()
    {
        QFETCH(QString, field);
        startPage();
        selectAndLoad(QStringLiteral("Buscar pedido"));
        const Contract earlier = *page->selectedContract();
        const ContractExample first = page->examples().first();
        // Holds the change alone, so the examples of the next contract can load while it is open.
        proxy->holdWhere(ScriptedServer::field(field));

        if (field == QStringLiteral("createContractExample")) {
            page->createExample();
            page->finishExampleForm(exampleRecord(earlier.id, std::nullopt, QStringLiteral("Intruso")));
        } else if (field == QStringLiteral("updateContractExample")) {
            page->editExample(first);
            page->finishExampleForm(exampleRecord(earlier.id, first, QStringLiteral("Intruso")));
        } else {
            page->deleteExample(first);
        }
        QTRY_COMPARE_WITH_TIMEOUT(proxy->heldCount(), 1, patience);

        // Moves on to another contract before the change has been answered.
        selectAndLoad(QStringLiteral("Emitir token de acesso"));
        const QList<ContractExample> shown = page->examples();
        QCOMPARE(shown.size(), 2);

        proxy->release();
        QTRY_COMPARE_WITH_TIMEOUT(proxy->unanswered(), 0, patience);
        // The proxy is done with the answer before the page has necessarily handled it, so the
        // event loop gets a turn before the list is compared.
        QTest::qWait(0);
        QCOMPARE(page->examples(), shown);
        QVERIFY(!page->hasError());

        // The change itself went through: the earlier contract shows it when selected again.
        selectAndLoad(earlier.name);
        QCOMPARE(page->examples(), vektest::await(client.getExamples(earlier.id)));
        // The name must be there after a create or an update. The delete row never uses it; there
        // the comparison with the backend above shows the change.
        QCOMPARE(namesOf(page->examples()).contains(QStringLiteral("Intruso")),
                 field != QStringLiteral("deleteContractExample"));
    }

    void aContractLoadForAnEarlierScopeIsDropped()
    {
        startPage();
        // Holds the load for "proj-1" only, so the common scope chosen next is answered at once.
        proxy->holdWhere(ScriptedServer::fieldWith(QStringLiteral("contracts"), QStringLiteral("projectId"),
                                                 QStringLiteral("proj-1")));
        // chooseScope() would wait here for an answer that is being held, so the page is called
        // directly.
        page->selectProject(std::optional<QString>(QStringLiteral("proj-1")));
        QTRY_COMPARE_WITH_TIMEOUT(proxy->heldCount(), 1, patience);
        chooseScope(QStringLiteral("__global__"));
        const QList<Contract> common = page->contracts();

        proxy->release();
        QTRY_COMPARE_WITH_TIMEOUT(proxy->unanswered(), 0, patience);
        QTest::qWait(0);
        QCOMPARE(page->contracts(), common);
        QVERIFY(!page->loadingContracts());
        // The common scope's contracts have no project, so one that has would have come from the
        // outdated answer.
        for (const Contract &contract : common)
            QVERIFY(!contract.projectId);
    }

    void answersAfterThePageIsGoneChangeNothing()
    {
        startPage();
        selectAndLoad(QStringLiteral("Emitir token de acesso"));
        const ContractExample example = page->examples().first();
        proxy->holdWhere([](const ScriptedServer::Request &) { return true; });
        // The network manager outlives the page: its finished signal says the client has the answers.
        QSignalSpy finished(client.httpClient(), &QNetworkAccessManager::finished);

        // Leaves six requests open at once: the contract's update, the example's creation and its
        // deletion, the examples of the newly selected contract, the read of examples that comes
        // before a contract's deletion, and the contracts of "proj-1". The deletion itself is not
        // sent yet, as it waits for that read.
        page->editContract();
        page->finishContractForm(contractRecord(*page->selectedContract(), QStringLiteral("Renomeado")));
        page->createExample();
        page->finishExampleForm(
            exampleRecord(page->selectedContract()->id, std::nullopt, QStringLiteral("Novo")));
        page->deleteExample(example);
        page->selectContract(page->contracts().first());
        page->deleteContract();
        page->selectProject(std::optional<QString>(QStringLiteral("proj-1")));
        // Six: as many as the network manager sends to one host at a time.
        QTRY_COMPARE_WITH_TIMEOUT(proxy->heldCount(), 6, patience);

        // The page is destroyed while the six answers are held and only then are they let go, so
        // each of them comes back to a page that no longer exists.
        page.reset();
        proxy->release();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 6, patience);
        QTest::qWait(0); // the coroutines resume from the event loop
        QCOMPARE(proxy->unanswered(), 0);
    }
};

// Runs the tests under a QCoreApplication, without a display: the page's state needs an event loop
// and the network, but no window. The moc output is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(VekEditorPageStateTest)
#include "tst_vek_editor_page_state.moc"

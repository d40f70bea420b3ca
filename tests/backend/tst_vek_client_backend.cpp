// Every operation of the client against the local backend, whose reference GraphQL server
// validates each document and variable exactly as sent.
#include "common/dev_backend.h"
#include "tests/common/client_test_support.h"

#include "backend/client/vek_client.h"

#include <QSet>
#include <QTest>

#include <algorithm>

// GCC 12 warns about members left to their defaults even in designated initialisers.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace vek;
using vektest::await;
using vektest::failureOf;

namespace {

// Reduces a list to its set of ids, so that comparisons ignore the order in which the backend
// lists contracts.
QSet<QString> idsOf(const QList<Contract> &contracts)
{
    QSet<QString> ids;
    for (const Contract &c : contracts)
        ids.insert(c.id);
    return ids;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, all against the one backend,
// session and bound client that initTestCase() sets up. The create, update and delete rounds
// remove what they add; the contracts made by runSyncTwice() stay in the backend for the slots
// after it, so a new slot placed there must not count on the initial data alone.
class TstVekClientBackend : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots and runs none of them if it fails, so they can use
    // the members without checking them again.
    void initTestCase()
    {
        // The start comes first because the client below is built from the backend's address and
        // key.
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        const VekClient unbound(backend.baseUrl(), backend.key());
        session = await(unbound.login(backend.email(), backend.password()));
        // withSession() leaves its receiver as it was and returns a bound client; this copy
        // carries the token for the slots that follow.
        client = unbound.withSession(session);
        projects = await(client.getProjects());
        QVERIFY(!projects.isEmpty());
    }

    void login()
    {
        QCOMPARE(session.email, backend.email());
        QVERIFY(!session.token.isEmpty());
        // Checked before the comparison at the end, which two empty optionals would also satisfy.
        QVERIFY(session.corporationId.has_value());
        // QVERIFY reports only the expression when it fails, where QCOMPARE would print both
        // tokens.
        QVERIFY(client.authToken() == session.token);
        QVERIFY(client.corporationId() == session.corporationId);
    }

    // Each case builds its own client or works on a copy of the session, so the shared client
    // stays signed in for later slots.
    void refusals()
    {
        const VekClient unbound(backend.baseUrl(), backend.key());
        // failureOf() awaits the call and turns its exception into a record; a call that succeeds
        // leaves the type empty, so comparing the type also proves that the call was refused.
        const vektest::Caught wrongPassword =
            failureOf(unbound.login(backend.email(), QStringLiteral("not it")));
        QCOMPARE(wrongPassword.type, QStringLiteral("VekException"));
        QVERIFY(wrongPassword.message.has_value() && !wrongPassword.message->isEmpty());

        // The password is compared exactly: blanks around it make it another password.
        const vektest::Caught padded =
            failureOf(unbound.login(backend.email(), QLatin1Char(' ') + backend.password()));
        QCOMPARE(padded.type, QStringLiteral("VekException"));

        const vektest::Caught wrongKey =
            failureOf(VekClient(backend.baseUrl(), QStringLiteral("fake-key")).getProjects());
        QCOMPARE(wrongKey.type, QStringLiteral("VekException"));
        // Only the start is compared, because what follows the status code is the body of the
        // backend's answer.
        QVERIFY2(wrongKey.text.startsWith(QLatin1String("Exception: varnholt_bff error (401): ")),
                 qPrintable(wrongKey.text));

        // Only the token differs from the working session, and the key is the right one, so the
        // refusal can come from nothing but the token.
        VekSession stale = session;
        stale.token = QStringLiteral("fake-stale-token");
        const vektest::Caught staleToken =
            failureOf(VekClient(backend.baseUrl(), backend.key()).withSession(stale).getProjects());
        QCOMPARE(staleToken.type, QStringLiteral("VekException"));
        QVERIFY(staleToken.message.has_value());
    }

    void projects_()
    {
        QStringList names;
        for (const VekProject &p : projects)
            names << p.name;
        // The order matters as much as the names: later slots pick projects by position, with
        // first(), at(1) and at(2), and need at least three of them.
        QCOMPARE(names, (QStringList{QStringLiteral("Loja Online"), QStringLiteral("Pagamentos"),
                                     QStringLiteral("Logística")}));
    }

    // The three shapes the editor sends: common scope, one project, and nothing chosen yet.
    void getContractsShapes()
    {
        const QList<Contract> common = await(client.getContracts(std::nullopt, true));
        // all_of() is true for an empty range, so without this line an empty answer would pass the
        // next check.
        QVERIFY(!common.isEmpty());
        QVERIFY(std::all_of(common.cbegin(), common.cend(), [](const Contract &c) { return c.isCommon(); }));

        const QString first = projects.first().id;
        // With global set a project given alongside is not sent.
        QCOMPARE(idsOf(await(client.getContracts(first, true))), idsOf(common));

        QSet<QString> perProject;
        for (const VekProject &p : projects) {
            // A project's list holds only its own contracts; the common ones are not mixed in,
            // which the check on projectId would catch.
            const QList<Contract> own = await(client.getContracts(p.id));
            QVERIFY(!own.isEmpty());
            QVERIFY(std::all_of(own.cbegin(), own.cend(),
                                [&](const Contract &c) { return c.projectId == p.id; }));
            perProject.unite(idsOf(own));
        }

        const QList<Contract> all = await(client.getContracts());
        // The plus is a set union. With common ids {a, b} and project ids {c} and {d}, the
        // unfiltered call must give exactly {a, b, c, d}: nothing missing, and nothing belonging
        // to a project that getProjects() did not list.
        QCOMPARE(idsOf(all), idsOf(common) + perProject);

        // The demo data holds every kind and source.
        const auto has = [&](auto predicate) { return std::any_of(all.cbegin(), all.cend(), predicate); };
        QVERIFY(has([](const Contract &c) { return c.isGraphql(); }));
        QVERIFY(has([](const Contract &c) { return c.source == ContractSource::Introspected; }));
        QVERIFY(has([](const Contract &c) { return c.source == ContractSource::Openapi; }));
        QVERIFY(has([](const Contract &c) { return !c.active; }));
        QVERIFY(has([](const Contract &c) { return !c.pathOrOperation; }));
    }

    void contractRound()
    {
        const QString project = projects.at(1).id;
        // The fields not named here keep the defaults of Contract, and the comparison after the
        // call includes them.
        const Contract draft{.id = QString(),
                             .projectId = project,
                             .name = QStringLiteral("Consultar saldo"),
                             .kind = ContractKind::Graphql,
                             .pathOrOperation = QStringLiteral("balance"),
                             .responseShape = QStringLiteral("Balance!")};
        const Contract created = await(client.createContract(draft));
        // An id that came as null and was turned into the text "null" would pass the first half of
        // this check.
        QVERIFY(!created.id.isEmpty() && created.id != QLatin1String("null"));
        QCOMPARE(created.corporationId, session.corporationId);
        // The backend may fill in only the id and the corporation; everything else has to come
        // back as it was sent, unset fields included.
        Contract expected = draft;
        expected.id = created.id;
        expected.corporationId = created.corporationId;
        QVERIFY(created == expected);

        // Starting from the created contract keeps its id and its response shape, so the
        // comparison after the update also shows that untouched fields survive.
        Contract changed = created;
        changed.name = QStringLiteral("Consultar saldo (v2)");
        changed.projectId.reset(); // moved to the common scope
        changed.kind = ContractKind::Rest;
        changed.pathOrOperation = QStringLiteral("GET /balance");
        changed.requestShape = QStringLiteral("?conta=string");
        changed.active = false;
        const Contract updated = await(client.updateContract(created.id, changed));
        QVERIFY(updated == changed);
        // The move has to show on both sides: the contract appears in the common list and is gone
        // from its former project's list.
        QVERIFY(idsOf(await(client.getContracts(std::nullopt, true))).contains(created.id));
        QVERIFY(!idsOf(await(client.getContracts(project))).contains(created.id));

        await(client.deleteContract(created.id));
        QVERIFY(!idsOf(await(client.getContracts())).contains(created.id));
    }

    void exampleRound()
    {
        const QList<Contract> common = await(client.getContracts(std::nullopt, true));
        QString contractId;
        QList<ContractExample> before;
        // Stops at the first common contract that has examples, leaving its list in before as the
        // baseline for the count further down. If none has, contractId stays empty and the check
        // after the loop fails.
        for (const Contract &c : common) {
            before = await(client.getExamples(c.id));
            if (!before.isEmpty()) {
                contractId = c.id;
                break;
            }
        }
        QVERIFY2(!contractId.isEmpty(), "the demo data has a common contract with examples");
        QVERIFY(std::all_of(before.cbegin(), before.cend(),
                            [&](const ContractExample &e) { return e.contractId == contractId; }));

        // Only the name is given. The three optional fields must come back unset, not as empty
        // texts or a zero status.
        const ContractExample draft{
            .id = QString(), .contractId = contractId, .name = QStringLiteral("Sem corpo")};
        const ContractExample created = await(client.createExample(contractId, draft));
        QCOMPARE(created.contractId, contractId);
        QCOMPARE(created.name, draft.name);
        QVERIFY(!created.statusCode && !created.requestExample && !created.responseExample);

        ContractExample changed = created;
        changed.requestExample = QStringLiteral(R"({"a": 1})");
        changed.responseExample = QStringLiteral("criado");
        changed.statusCode = 201;
        const ContractExample updated = await(client.updateExample(contractId, created.id, changed));
        QVERIFY(updated == changed);
        // One more than the baseline: the creation added an example, and the update changed it in
        // place instead of adding another.
        QCOMPARE(await(client.getExamples(contractId)).size(), before.size() + 1);

        await(client.deleteExample(contractId, created.id));
        const QList<ContractExample> after = await(client.getExamples(contractId));
        QVERIFY(std::none_of(after.cbegin(), after.cend(),
                             [&](const ContractExample &e) { return e.id == created.id; }));
    }

    // Several contracts' examples in one request: the same lists, in the order asked, as one
    // request each; a contract asked twice, and one without examples, included.
    void examplesOfSeveralContracts()
    {
        // The two lists run in parallel: one[i] holds the examples of the contract ids[i].
        QList<QString> ids;
        QList<QList<ContractExample>> one;
        for (const Contract &c : await(client.getContracts())) {
            ids.append(c.id);
            one.append(await(client.getExamples(c.id)));
        }
        // This check and the next make sure the data holds both an empty list and one with several
        // examples; otherwise the comparison below would prove less.
        QVERIFY(std::any_of(one.cbegin(), one.cend(), [](const auto &l) { return l.isEmpty(); }));
        QVERIFY(std::any_of(one.cbegin(), one.cend(), [](const auto &l) { return l.size() > 1; }));
        // The first contract is asked again at the end, so its list must appear twice, in both
        // places.
        ids.append(ids.first());
        one.append(one.first());
        QCOMPARE(await(client.getExamplesOf(ids)), one);
        QCOMPARE(await(client.getExamplesOf({})), QList<QList<ContractExample>>());
        // An id the backend does not know fails the request, as it fails getExamples.
        QVERIFY_THROWS_EXCEPTION(vek::Failure, await(client.getExamplesOf({ids.first(), QStringLiteral("contract-nenhum")})));
    }

    void syncTargetRound()
    {
        const QString project = projects.at(2).id;
        const SyncTarget draft{.id = QString(),
                               .projectId = project,
                               .name = QStringLiteral("Catálogo"),
                               .kind = SyncTargetKind::RestOpenapi,
                               .baseUrl = QStringLiteral("https://catalogo.example.test"),
                               .openapiPath = QStringLiteral("/openapi.json")};
        const SyncTarget created = await(client.createSyncTarget(draft, QStringLiteral("Authorization"),
                                                                 QStringLiteral("Bearer fake-value")));
        // Only the id is new. The header's name and value travel as separate arguments and must
        // not make the returned target differ from the draft.
        SyncTarget expected = draft;
        expected.id = created.id;
        QVERIFY(created == expected);

        // Neither project nor kind is given: the project must stay unset and the kind must be the
        // default, GraphQL.
        const SyncTarget bare = await(client.createSyncTarget(
            SyncTarget{.name = QStringLiteral("Sem cabeçalho"), .baseUrl = QStringLiteral("http://x.test")},
            std::nullopt, std::nullopt));
        QVERIFY(!bare.projectId && bare.kind == SyncTargetKind::Graphql);

        const QList<SyncTarget> targets = await(client.getSyncTargets(project));
        // contains() compares whole targets, so the listed one must equal the one returned on
        // creation, not merely share its id.
        QVERIFY(targets.contains(created));

        await(client.deleteSyncTarget(created.id));
        await(client.deleteSyncTarget(bare.id));
        QVERIFY(!await(client.getSyncTargets(project)).contains(created));
    }

    // The demo target reads this very backend: the second run finds every contract the first
    // one made and updates it instead.
    void runSyncTwice()
    {
        const QString project = projects.first().id;
        const QList<SyncTarget> targets = await(client.getSyncTargets(project));
        QVERIFY(!targets.isEmpty());
        const SyncTarget target = targets.first();

        const SyncResult first = await(client.runSync(target.id));
        // Shows the run's error if it fails, or its status when it gives no error.
        QVERIFY2(first.isSuccess(), qPrintable(first.error.value_or(first.status)));
        // Without a contract made here, the second run would have nothing new to find again.
        QVERIFY(first.created > 0);

        const SyncResult second = await(client.runSync(target.id));
        QVERIFY2(second.isSuccess(), qPrintable(second.error.value_or(second.status)));
        QCOMPARE(second.created, 0);
        // Whatever the first run created or updated, the second must update: 5 created and 2
        // updated at first would mean 7 updated now, with none created or deactivated.
        QCOMPARE(second.updated, first.created + first.updated);
        QCOMPARE(second.deactivated, 0);

        const QList<Contract> contracts = await(client.getContracts(project));
        // The backend's own schema offers runSync, so a contract of that name shows that its
        // operations were really read.
        QVERIFY(std::any_of(contracts.cbegin(), contracts.cend(), [](const Contract &c) {
            return c.isIntrospected() && c.isGraphql() && c.pathOrOperation == QLatin1String("runSync");
        }));
        // Fetched again because target is a copy taken before the runs and cannot show their
        // outcome.
        const QList<SyncTarget> after = await(client.getSyncTargets(project));
        const auto synced = std::find_if(after.cbegin(), after.cend(),
                                         [&](const SyncTarget &t) { return t.id == target.id; });
        // A failed QVERIFY leaves the slot, so the iterator is not dereferenced when the target is
        // missing.
        QVERIFY(synced != after.cend());
        QCOMPARE(synced->lastSyncStatus, QStringLiteral("SUCCESS"));
        QVERIFY(synced->lastSyncedAt.has_value());
    }

    // An unreachable target is a failed run, answered, not a failure of the call.
    void runSyncOfUnreachableTarget()
    {
        const SyncTarget target =
            await(client.createSyncTarget(SyncTarget{.projectId = projects.at(1).id,
                                                     .name = QStringLiteral("Fora do ar"),
                                                     .baseUrl = QStringLiteral("http://127.0.0.1:1"),
                                                     .graphqlPath = QStringLiteral("/graphql")},
                                          std::nullopt, std::nullopt));
        // A failure of the call would throw here; the connection error has to arrive inside the
        // result instead.
        const SyncResult result = await(client.runSync(target.id));
        QVERIFY(!result.isSuccess());
        QCOMPARE(result.status, QStringLiteral("FAILED"));
        QVERIFY(result.error.has_value() && !result.error->isEmpty());
        await(client.deleteSyncTarget(target.id));
    }

private:
    // Declared first and so destroyed last: the backend outlives the client that talks to it.
    DevBackend backend;
    VekSession session;
    VekClient client;
    QList<VekProject> projects;
};

// Creates a QCoreApplication without any GUI, which gives the network calls their event loop and
// needs no display.
QTEST_GUILESS_MAIN(TstVekClientBackend)
#include "tst_vek_client_backend.moc"

// Export, import and export again through the local backend: the files are the same but for ids
// and `info`, the contracts equal field by field; a standard validator accepts every export; an
// import into a scope that has the contracts previews and sends only the differences; failures
// of one contract and a cancel leave the rest as the summary says.
#include "common/await.h"
#include "common/dev_backend.h"
#include "common/scripted_server.h"
#include "openapi_compare.h"
#include "openapi_fixture.h"

#include "openapi/import_plan.h"
#include "openapi/import_run.h"
#include "openapi/openapi_document_reader.h"
#include "openapi/openapi_exporter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vek;
using namespace vek::openapi;
using vektest::await;

// Drives export, import and re-export through a real local backend and checks the results with an
// external validator. The backend starts once and is reset before each test and data row, after
// which the shared client logs in anew. The project list is fetched only once, before the first
// reset, so the tests count on project ids staying the same across resets. Most tests then follow
// one path: contracts are fetched from a scope, exported to bytes, read back, planned against a
// target scope and run, and the plan, the summary and the backend's own state are compared.
Q_DECLARE_METATYPE(vek::openapi::DocumentFormat)

namespace {

// The tests import into this project and expect each contract of the file to be a creation, so it
// has to hold no contracts after a reset.
DevBackend::Options backendOptions()
{
    DevBackend::Options options;
    options.emptyProject = QStringLiteral("Importação");
    return options;
}

// Sets the name alone; the other fields keep their defaults, which is enough where a test only
// counts examples.
ContractExample namedExample(const QString &name)
{
    ContractExample example;
    example.name = name;
    return example;
}

} // namespace

// The backend is declared before the client, so it is destroyed after it. Constructing the class
// starts nothing: initTestCase does, where a failure can still be reported as a test failure.
class TstOpenapiRoundTrip : public QObject
{
    Q_OBJECT

    DevBackend backend{backendOptions()};
    // Holds no session until initTestCase, and is replaced by init after each reset.
    VekClient client;
    QList<VekProject> projects;
    QTemporaryDir dir;

    // An unknown name gives an empty string, not a failure. Names must match exactly, accents
    // included.
    QString projectId(const QString &name) const
    {
        for (const VekProject &p : projects) {
            if (p.name == name)
                return p.id;
        }
        return {};
    }

    // With nullopt the contracts go to the common scope, otherwise to the given project. Examples
    // are attached by the id the backend returned, since the fixture's own contracts are not the
    // stored ones, and each request is awaited in turn, so creation follows the fixture's order.
    void addFixture(const std::optional<QString> &projectId)
    {
        for (const ContractWithExamples &entry : openapiFixture()) {
            Contract c = entry.contract;
            c.projectId = projectId;
            const Contract created = await(client.createContract(c));
            for (const ContractExample &e : entry.examples)
                await(client.createExample(created.id, e));
        }
    }

    // What both kinds of sync write, into a project: the operations of the backend's own
    // OpenAPI document and of its GraphQL schema.
    void runSyncs(const QString &projectId)
    {
        SyncTarget rest;
        rest.projectId = projectId;
        rest.name = QStringLiteral("Catálogo");
        rest.kind = SyncTargetKind::RestOpenapi;
        rest.baseUrl = backend.baseUrl();
        rest.openapiPath = QStringLiteral("/openapi.json");
        const SyncTarget created = await(client.createSyncTarget(rest, std::nullopt, std::nullopt));
        QCOMPARE(await(client.runSync(created.id)).status, QStringLiteral("SUCCESS"));
        // The GraphQL targets are those the project already has. The list also holds the REST
        // target made above, which the check on kind passes over so that it does not run twice.
        for (const SyncTarget &target : await(client.getSyncTargets(projectId))) {
            if (target.kind == SyncTargetKind::Graphql)
                QCOMPARE(await(client.runSync(target.id)).status, QStringLiteral("SUCCESS"));
        }
    }

    // Stops the whole program on failure, because QVERIFY contains a plain return and cannot be
    // used in a method that returns a value. The file is closed when it goes out of scope, so
    // buffered bytes are written out before a validator process opens the path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The standard validator's word on a file: empty when it is valid.
    static QString validatorComplaint(const QString &file)
    {
        const QString validator = QStringLiteral(VEK_SOURCE_DIR "/tests/openapi/validator");
        // A missing package comes back as a complaint, so the tests fail with the way to install
        // it instead of passing without a check.
        if (!QFile::exists(validator + QStringLiteral("/node_modules/@apidevtools/swagger-parser")))
            return QStringLiteral("the validator is not installed: run tools/ensure-deps.sh");
        QProcess node;
        node.start(QStandardPaths::findExecutable(QStringLiteral("node")),
                   {validator + QStringLiteral("/validate.js"), file});
        // Waits up to two minutes. A node that could not be started also ends here, since
        // waitForFinished returns false for it too.
        if (!node.waitForFinished(120000))
            return QStringLiteral("the validator did not finish");
        const QString output = QString::fromUtf8(node.readAllStandardOutput() + node.readAllStandardError());
        // Both signs are needed: output that starts with "ok " but comes with exit code 1 is still
        // returned as a complaint.
        return node.exitCode() == 0 && output.startsWith(QStringLiteral("ok ")) ? QString() : output;
    }

    // Reads the bytes, fetches what the target scope holds now, plans the difference and sends it.
    // Each call fetches the target again, so a second import of the same file is planned against
    // the result of the first.
    ImportSummary import(const QByteArray &bytes, const std::optional<QString> &into,
                         ImportPlan *planOut = nullptr)
    {
        const OpenapiDocumentReader::Result read = OpenapiDocumentReader::read(bytes);
        if (!read.document)
            qFatal("unreadable export: %s", qPrintable(read.failure));
        const ScopeContracts target = await(ScopeContracts::fetch(client, into, QString()));
        const ImportPlan plan = ImportPlan::make(*read.document, target);
        // Copied out before the run, so the caller sees the plan as it was previewed.
        if (planOut)
            *planOut = plan;
        ImportRun run(client, plan);
        return await(run.run());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        const VekClient unbound(backend.baseUrl(), backend.key());
        client = unbound.withSession(await(unbound.login(backend.email(), backend.password())));
        projects = await(client.getProjects());
        QVERIFY(!projectId(QStringLiteral("Importação")).isEmpty());
    }

    // Runs before each data row as well, so the rows of roundTrip do not see each other's
    // contracts. The login comes after the reset, so no test relies on a session from before it.
    void init()
    {
        QVERIFY2(backend.reset(), qPrintable(backend.errorString()));
        const VekClient unbound(backend.baseUrl(), backend.key());
        client = unbound.withSession(await(unbound.login(backend.email(), backend.password())));
    }

    // The validator is the judge of the exports: it must refuse what they must not contain.
    void validatorRefusesUndeclaredPathParameter()
    {
        // The path has {id} but no parameter declares it; this is the mistake the test is about.
        const QString file =
            write(u"undeclared.yaml"_qs, "openapi: 3.1.0\ninfo: {title: x, version: '1'}\npaths:\n"
                                         "  /a/{id}:\n    get:\n      responses:\n"
                                         "        '200': {description: ok}\n");
        // Looks for the rule's name, not just for any complaint, so a validator that is not
        // installed or did not finish cannot pass for a refusal.
        QVERIFY2(validatorComplaint(file).contains(u"path-parameters-defined"_qs),
                 qPrintable(validatorComplaint(file)));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("project"); // empty: the common contracts
        QTest::addColumn<bool>("withFixture");
        QTest::addColumn<bool>("withSyncs");
        QTest::addColumn<DocumentFormat>("format");
        QTest::newRow("project, syncs and fixture, yaml")
            << u"Loja Online"_qs << true << true << DocumentFormat::Yaml;
        QTest::newRow("project, syncs and fixture, json")
            << u"Loja Online"_qs << true << true << DocumentFormat::Json;
        // A row with an empty project must leave withSyncs false, because roundTrip dereferences
        // the project id for the syncs.
        QTest::newRow("common with fixture, yaml") << QString() << true << false << DocumentFormat::Yaml;
        // The demo rows add nothing, so they export what the reset left in the project.
        QTest::newRow("demo project, json") << u"Pagamentos"_qs << false << false << DocumentFormat::Json;
        QTest::newRow("demo project, yaml") << u"Logística"_qs << false << false << DocumentFormat::Yaml;
    }

    void roundTrip()
    {
        QFETCH(QString, project);
        QFETCH(bool, withFixture);
        QFETCH(bool, withSyncs);
        QFETCH(DocumentFormat, format);
        // An empty column becomes nullopt, the common scope, and not a project with an empty id.
        const std::optional<QString> source =
            project.isEmpty() ? std::nullopt : std::optional(projectId(project));
        if (withSyncs)
            runSyncs(*source);
        if (withFixture)
            addFixture(source);

        const ScopeContracts first =
            await(ScopeContracts::fetch(client, source, project.isEmpty() ? commonScopeTitle() : project));
        const ExportedDocument exported = OpenapiExporter::exportDocument(first, format);
        const QString file =
            write(format == DocumentFormat::Json ? u"first.json"_qs : u"first.yaml"_qs, exported.bytes);
        const QString complaint = validatorComplaint(file);
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));

        const QString emptyId = projectId(QStringLiteral("Importação"));
        ImportPlan plan;
        const ImportSummary summary = import(exported.bytes, emptyId, &plan);
        QCOMPARE(plan.creations.size(), first.contracts.size());
        QVERIFY(plan.updates.isEmpty() && plan.skipped.isEmpty());
        QCOMPARE(summary.failures, QStringList());
        QCOMPARE(summary.created, first.contracts.size());
        QVERIFY(!summary.cancelled);

        const ScopeContracts second =
            await(ScopeContracts::fetch(client, emptyId, QStringLiteral("Importação")));
        // Comparing the contracts catches a field the exporter drops: both files would lack it and
        // still be equal, but the second scope would have lost it.
        QCOMPARE(contentsOf(second.contracts), contentsOf(first.contracts));
        const QByteArray again = OpenapiExporter::exportDocument(second, format).bytes;
        QCOMPARE(QString::fromUtf8(withoutIdsAndInfo(again)),
                 QString::fromUtf8(withoutIdsAndInfo(exported.bytes)));
        QVERIFY(again != exported.bytes); // the ids and the title did differ

        // The same file once more: every contract is found again, GraphQL ones by their
        // operation, since the file's ids are those of the first scope; nothing is created.
        ImportPlan repeated;
        const ImportSummary repeatedSummary = import(exported.bytes, emptyId, &repeated);
        QCOMPARE(repeated.creations.size(), 0);
        QCOMPARE(repeated.updates.size(), 0);
        QCOMPARE(repeated.unchanged, first.contracts.size());
        QCOMPARE(repeatedSummary.created, 0);
    }

    // Importing a file into the scope it came from, after changes there: the preview names the
    // changes, the run undoes them, and the scope exports as the file again.
    void importIntoChangedScope()
    {
        const QString loja = projectId(QStringLiteral("Loja Online"));
        addFixture(loja);
        const QByteArray original =
            OpenapiExporter::exportDocument(await(ScopeContracts::fetch(client, loja, u"Loja Online"_qs)),
                                            DocumentFormat::Yaml)
                .bytes;

        const QList<Contract> contracts = await(client.getContracts(loja));
        // Returns a copy, so a caller can change it without touching the list. qFatal does not
        // return, which is why no value follows it.
        const auto find = [&](const QString &name) {
            for (const Contract &c : contracts) {
                if (c.name == name)
                    return c;
            }
            qFatal("no contract %s", qPrintable(name));
        };
        // Both the name and the active flag change, yet the plan has to see one update and not a
        // creation under the old name.
        Contract renamed = find(u"Autorizar pagamento"_qs);
        renamed.name = u"Autorizar pagamento (v2)"_qs;
        renamed.active = false;
        await(client.updateContract(renamed.id, renamed));
        const Contract withExamples = find(u"Emitir token de acesso"_qs);
        // The second example has to be the one named "Segredo inválido" with status 401, as the
        // preview is checked for that name and number below.
        ContractExample changed = await(client.getExamples(withExamples.id)).at(1);
        changed.statusCode = 403;
        await(client.updateExample(withExamples.id, changed.id, changed));
        await(client.deleteContract(find(u"Método em minúsculas"_qs).id));

        ImportPlan plan;
        const ImportSummary summary = import(original, loja, &plan);
        QCOMPARE(plan.creations.size(), 1);
        QCOMPARE(plan.creations.first().contract.name, u"Método em minúsculas"_qs);
        QCOMPARE(plan.updates.size(), 2);
        // The list was taken before the changes, so three are subtracted: the renamed contract,
        // the one with the changed example and the deleted one. With 20 contracts, 17 would be
        // unchanged.
        QCOMPARE(plan.unchanged, contracts.size() - 3);
        const QString preview = plan.previewLines().join(u'\n');
        QVERIFY2(
            preview.startsWith(
                QStringLiteral("1 contrato a criar, 2 a atualizar, %1 sem alterações, 0 itens ignorados.")
                    .arg(plan.unchanged)),
            qPrintable(preview));
        QVERIFY2(preview.contains(u"nome: \"Autorizar pagamento (v2)\" → \"Autorizar pagamento\""_qs),
                 qPrintable(preview));
        QVERIFY2(preview.contains(u"passa a ativo"_qs), qPrintable(preview));
        QVERIFY2(preview.contains(u"exemplo \"Segredo inválido\": status 403 → 401"_qs), qPrintable(preview));
        QCOMPARE(summary.failures, QStringList());
        QCOMPARE(summary.created, 1);
        // A contract whose only difference is in an example counts as updated too, hence two here
        // and one updated example.
        QCOMPARE(summary.updated, 2);
        QCOMPARE(summary.examplesUpdated, 1);

        const QByteArray after =
            OpenapiExporter::exportDocument(await(ScopeContracts::fetch(client, loja, u"Loja Online"_qs)),
                                            DocumentFormat::Yaml)
                .bytes;
        // The deleted contract was created anew, so ids are left out of the comparison.
        QCOMPARE(QString::fromUtf8(withoutIdsAndInfo(after)), QString::fromUtf8(withoutIdsAndInfo(original)));
    }

    // A contract the backend refuses is listed; the others are created with their examples.
    void failureOfOneContract()
    {
        // Built in memory and exported directly, so the blank name gets into the file without the
        // backend having to accept it first.
        ScopeContracts scope{u"x"_qs, std::nullopt, openapiFixture()};
        scope.contracts[1].contract.name = u"   "_qs; // the backend wants a name that is not blank
        const QString emptyId = projectId(QStringLiteral("Importação"));
        const ImportSummary summary =
            import(OpenapiExporter::exportDocument(scope, DocumentFormat::Yaml).bytes, emptyId);
        QCOMPARE(summary.failures.size(), 1);
        QVERIFY2(summary.failures.first().contains(u"O nome do contrato é obrigatório"_qs),
                 qPrintable(summary.failures.first()));
        QCOMPARE(summary.created, scope.contracts.size() - 1);
        // The refused contract counts as done but not as created.
        QCOMPARE(summary.contractsDone, scope.contracts.size());
        QVERIFY(summary.text().contains(u"1 falhas"_qs));
        const ScopeContracts imported = await(ScopeContracts::fetch(client, emptyId, QString()));
        QCOMPARE(imported.contracts.size(), scope.contracts.size() - 1);
    }

    // Through a proxy that holds every answer until the test lets it go: four requests arrive,
    // and never more than four wait at once while the run goes on to its end.
    void atMostFourRequestsInFlight()
    {
        ScriptedServer proxy(backend.baseUrl());
        QVERIFY(proxy.start());
        // Logs in through the direct client, so the login is neither held nor counted among the
        // proxy's 20 requests.
        const VekSession session = await(client.login(backend.email(), backend.password()));
        const VekClient held = VekClient(proxy.baseUrl(), backend.key()).withSession(session);
        ParsedDocument document;
        for (int i = 0; i < 10; ++i) {
            ImportedContract item;
            item.contract.name = QStringLiteral("Paralelo %1").arg(i);
            item.examples = {namedExample(u"a"_qs)};
            document.contracts.append(item);
        }
        const QString emptyId = projectId(QStringLiteral("Importação"));
        // The plan is made against an empty scope written here, so it needs no fetch and all ten
        // contracts are creations.
        ImportRun run(held, ImportPlan::make(document, ScopeContracts{QString(), emptyId, {}}));
        // Must come before the run starts, or the first requests could be answered at once.
        proxy.setHolding(true);
        QCoro::Task<ImportSummary> running = run.run();
        QTRY_COMPARE(proxy.heldCount(), 4);
        int answered = 0;
        while (answered < 20) { // ten contracts and ten examples
            // After a release the next request needs some turns of the event loop to arrive, so
            // this waits instead of checking once.
            QTRY_VERIFY(proxy.heldCount() > 0);
            QVERIFY2(proxy.heldCount() <= 4, qPrintable(QString::number(proxy.heldCount())));
            proxy.releaseEarliest();
            ++answered;
        }
        const ImportSummary summary = await(std::move(running));
        QCOMPARE(summary.created, 10);
        QCOMPARE(summary.examplesCreated, 10);
        // Exactly one request for each contract and example: 10 + 10 × 1 = 20.
        QCOMPARE(proxy.requests.size(), 20);
    }

    // A cancel stops before the next request; what was sent stays and the summary says so.
    void cancel()
    {
        ParsedDocument document;
        for (int i = 0; i < 40; ++i) {
            ImportedContract item;
            item.contract.name = QStringLiteral("Gerado %1").arg(i);
            item.contract.pathOrOperation = QStringLiteral("GET /gerado/%1").arg(i);
            item.examples = {namedExample(u"a"_qs), namedExample(u"b"_qs)};
            document.contracts.append(item);
        }
        const QString emptyId = projectId(QStringLiteral("Importação"));
        const ImportPlan plan = ImportPlan::make(document, ScopeContracts{QString(), emptyId, {}});
        ImportRun run(client, plan);
        QList<int> progress;
        // The cancel comes from inside the progress signal, while the run is under way. Contracts
        // already in progress may still finish, so the test asks for fewer than 40 done and not
        // for exactly 3.
        connect(&run, &ImportRun::progressChanged, this, [&](int done, int total) {
            progress << done;
            QCOMPARE(total, 40);
            if (done == 3)
                run.cancel();
        });
        const ImportSummary summary = await(run.run());
        QVERIFY(summary.cancelled);
        QVERIFY2(summary.contractsDone < 40, qPrintable(summary.text()));
        // The last progress reported has to agree with the summary, including contracts that
        // finished after the cancel.
        QCOMPARE(progress.last(), summary.contractsDone);
        QVERIFY2(
            summary.text().startsWith(
                QStringLiteral("Importação cancelada após %1 de 40 contratos").arg(summary.contractsDone)),
            qPrintable(summary.text()));
        const ScopeContracts imported = await(ScopeContracts::fetch(client, emptyId, QString()));
        QCOMPARE(imported.contracts.size(), summary.created);
        int examples = 0;
        // Counts the stored examples one by one instead of assuming two for each contract, as a
        // cancel can fall between a contract and its examples.
        for (const ContractWithExamples &c : imported.contracts)
            examples += int(c.examples.size());
        QCOMPARE(examples, summary.examplesCreated);
    }
};

// A core application is enough here: the tests need an event loop for network and processes, but
// no window system.
QTEST_GUILESS_MAIN(TstOpenapiRoundTrip)
#include "tst_openapi_round_trip.moc"

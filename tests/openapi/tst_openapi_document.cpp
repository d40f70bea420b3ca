// Export and reading of OpenAPI documents without a backend: what shapes mean, where contracts
// and examples land, the exact read-back of an export, and hostile or foreign documents.
#include "openapi_compare.h"
#include "openapi_fixture.h"
#include "sample_documents.h"

#include "openapi/import_plan.h"
#include "openapi/openapi_document_reader.h"
#include "openapi/openapi_exporter.h"
#include "openapi/shape_schema.h"

#include "core/yaml/yaml_tree_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// GCC 12 warns about members left to their defaults even in designated initialisers.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace vek;
using namespace vek::openapi;
using Json = nlohmann::ordered_json;

// Makes Kind known to the metatype system, through which QTest stores a data column and checks its
// type in QFETCH.
Q_DECLARE_METATYPE(vek::openapi::ShapeSchema::Kind)

// QCOMPARE cannot take JSON values: they compare as their text.
#define JCOMPARE(actual, expected)                                                                           \
    QCOMPARE(QString::fromStdString(Json(actual).dump()), QString::fromStdString(Json(expected).dump()))

namespace {

// The fixture has no ids, so they are numbered by position: contract-1, contract-2 and so on. Each
// call gives the same scope, which the tests rely on when they write a file from one call and
// compare it with an export of another.
ScopeContracts fixtureScope()
{
    ScopeContracts scope{u"Loja Online"_qs, u"proj-1"_qs, openapiFixture()};
    int n = 0;
    for (ContractWithExamples &c : scope.contracts) {
        c.contract.id = QStringLiteral("contract-%1").arg(++n);
        c.contract.projectId = scope.projectId;
    }
    return scope;
}

// A text that does not parse gives a null value, which no exported document equals, so the
// caller's comparison fails. The warning carries the parser's reason.
Json parsedYaml(const QByteArray &bytes)
{
    YamlFailure failure;
    const std::optional<Json> value = YamlTreeReader::read(bytes, &failure);
    if (!value)
        qWarning("%s", qPrintable(failure.text));
    return value.value_or(Json());
}

// A file that cannot be opened gives a text no test expects, so the comparison fails and shows
// why, where empty bytes could pass for an empty file.
QByteArray contentOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// A file system of 64 KiB of our own at folder, filled up but for the file `keep` holding
// `content`: a tmpfs in a mount namespace of this thread, private so that nothing of it reaches
// the machine's, and gone with the process if not unmounted before. False without the rights.
bool fullDiskAt(const QString &folder, const QString &keep, const QByteArray &content)
{
    const QByteArray path = QFile::encodeName(folder);
    // The order matters. A new mount namespace can still pass mounts on to the one it was copied
    // from, so everything is made private before the tmpfs is mounted. The || chain stops at the
    // first call that is refused, and nothing has been mounted by then.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
        return false;
    // The kept file is written first, while there is room. flush() hands Qt's buffer to the file
    // system, so a short write is noticed here and not after the disk is full.
    QFile kept(keep);
    if (!kept.open(QIODevice::WriteOnly) || kept.write(content) != content.size() || !kept.flush())
        return false;
    const int fd = ::open(QFile::encodeName(folder + u"/cheio"_qs).constData(), O_WRONLY | O_CREAT, 0600);
    const QByteArray block(4096, 'x');
    // Writes blocks until the file system refuses one. With 64 KiB in all, that takes at most 16
    // blocks of 4096 bytes.
    while (fd >= 0 && ::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // errno is read before close(), which may overwrite it. ENOSPC tells a full disk from a write
    // that failed for another reason.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

// Gives an empty text when the document was refused, so it can be used in a failure message
// without checking the result first.
QString skippedText(const OpenapiDocumentReader::Result &result)
{
    return result.document ? result.document->skipped.join(u'\n') : QString();
}

} // namespace

// QTest runs each private slot as a test. A slot named like another with `_data` added runs before
// it and fills a table, and the test then runs once per row. The slots share no members, so each
// sets up what it needs and can run alone. The moc include at the end of the file is needed
// because Q_OBJECT stands in a source file.
class TstOpenapiDocument : public QObject
{
    Q_OBJECT

private slots:
    // The expected schema is compared as text, so the order of its members counts: `type` comes
    // before `properties`, and `required` comes last.
    void shapes_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<ShapeSchema::Kind>("kind");
        QTest::addColumn<QString>("schema");
        using K = ShapeSchema::Kind;
        // Members without a question mark are required, so both names are in the list.
        QTest::newRow("light object")
            << QString::fromUtf8("{ \"clientId\": string, \"expiresIn\": int }") << K::Light
            << QString::fromUtf8(
                   "{\"type\":\"object\",\"properties\":{\"clientId\":{\"type\":\"string\"},\"expiresIn\":{"
                   "\"type\":\"integer\"}},\"required\":[\"clientId\",\"expiresIn\"]}");
        // A union of nothing but string literals becomes one string type with an enum, not an
        // anyOf.
        QTest::newRow("enum") << QString::fromUtf8("{ \"status\": \"UP\" | \"DOWN\" }") << K::Light
                              << QString::fromUtf8(
                                     "{\"type\":\"object\",\"properties\":{\"status\":{\"type\":\"string\","
                                     "\"enum\":[\"UP\",\"DOWN\"]}},\"required\":[\"status\"]}");
        // The name of an unknown type is kept as a title. A $ref would lead nowhere, as the shape
        // brings no definition of Item.
        QTest::newRow("array of named")
            << u"[ Item ]"_qs << K::Light
            << QString::fromUtf8("{\"type\":\"array\",\"items\":{\"title\":\"Item\"}}");
        // A question mark after the name or after the type takes the member out of `required`,
        // which leaves just c. The row also covers a name without quotes and a trailing comma,
        // both accepted.
        QTest::newRow("optional both ways")
            << QString::fromUtf8("{ \"a\"?: string, b: int?, \"c\": boolean, }") << K::Light
            << QString::fromUtf8("{\"type\":\"object\",\"properties\":{\"a\":{\"type\":\"string\"},\"b\":{"
                                 "\"type\":\"integer\"},\"c\":{\"type\":\"boolean\"}},\"required\":[\"c\"]}");
        // Alternatives of different types become an anyOf in the order they were written, with
        // null as a type of its own.
        QTest::newRow("mixed union") << u"string | [number] | null"_qs << K::Light
                                     << QString::fromUtf8(
                                            "{\"anyOf\":[{\"type\":\"string\"},{\"type\":\"array\",\"items\":"
                                            "{\"type\":\"number\"}},{\"type\":\"null\"}]}");
        // Text that is JSON and reads as a schema is taken over as it is, apart from the spaces.
        QTest::newRow("json schema") << QString::fromUtf8("{\"$ref\": \"#/x\", \"description\": \"d\"}")
                                     << K::JsonSchema
                                     << QString::fromUtf8("{\"$ref\":\"#/x\",\"description\":\"d\"}");
        // The schema is derived from the values: 1 gives integer, 20.5 gives number and the list
        // takes the type of its item. There is no `required`, since one sample cannot tell which
        // members may be missing.
        QTest::newRow("sample value")
            << QString::fromUtf8("{ \"pagina\": 1, \"tamanho\": 20.5, \"tags\": [\"a\"] }") << K::Example
            << QString::fromUtf8(
                   "{\"type\":\"object\",\"properties\":{\"pagina\":{\"type\":\"integer\"},\"tamanho\":{"
                   "\"type\":\"number\"},\"tags\":{\"type\":\"array\",\"items\":{\"type\":\"string\"}}}}");
        // The exclamation marks are not part of the light notation, so the whole text is kept as a
        // description.
        QTest::newRow("graphql type")
            << u"[Contract!]!"_qs << K::Text << QString::fromUtf8("{\"description\":\"[Contract!]!\"}");
        QTest::newRow("prose") << u"id (path, obrigatório): string"_qs << K::Text
                               << QString::fromUtf8("{\"description\":\"id (path, obrigatório): string\"}");
        // One mistake turns the whole shape into text; the members before it are not kept as half
        // a schema.
        QTest::newRow("missing comma")
            << QString::fromUtf8("{ \"a\": string \"b\": int }") << K::Text
            << QString::fromUtf8("{\"description\":\"{ \\\"a\\\": string \\\"b\\\": int }\"}");
        // A JSON object can hold just one member of a name, so the repeated one makes the shape
        // text instead of dropping a type.
        QTest::newRow("repeated member") << u"{ a: string, a: int }"_qs << K::Text
                                         << QString::fromUtf8("{\"description\":\"{ a: string, a: int }\"}");
        // A hundred nested arrays around int are well formed in the light notation but nested too
        // deep, so the row expects text and no error.
        const QString deep = QString(100, u'[') + u"int"_qs + QString(100, u']');
        QTest::newRow("too deep for a schema")
            << deep << K::Text << QString::fromStdString(Json{{"description", deep.toStdString()}}.dump());
    }

    void shapes()
    {
        QFETCH(QString, shape);
        QFETCH(ShapeSchema::Kind, kind);
        QFETCH(QString, schema);
        const ShapeSchema meaning = ShapeSchema::of(shape);
        QCOMPARE(meaning.kind, kind);
        QCOMPARE(QString::fromStdString(meaning.schema.dump()), schema);
        // A sample value is kept as an example beside its schema, and the other kinds must not
        // have one.
        QCOMPARE(meaning.example.has_value(), kind == ShapeSchema::Kind::Example);
    }

    // Where each contract and example of the fixture lands, in both formats.
    void exportLayout()
    {
        // One scope is exported twice, and the checks then look at the JSON document. They hold
        // for YAML too, because both documents are first compared as values.
        const ScopeContracts scope = fixtureScope();
        const ExportedDocument yaml = OpenapiExporter::exportDocument(scope, DocumentFormat::Yaml);
        const ExportedDocument json = OpenapiExporter::exportDocument(scope, DocumentFormat::Json);
        QCOMPARE(yaml.summary, json.summary);
        QCOMPARE(yaml.summary.contracts, scope.contracts.size());
        // A contract is either an operation under `paths` or an entry of `x-vek-contracts`, so the
        // two counts have to add up to the total with none lost or counted twice.
        QCOMPARE(yaml.summary.operations + yaml.summary.listed, yaml.summary.contracts);
        // 3 GraphQL, 1 without path, 1 path OpenAPI cannot hold, the second GET /health
        QCOMPARE(yaml.summary.listed, 6);
        // The sum takes in the contracts that are listed outside `paths`, so their examples count
        // as exported too.
        int examples = 0;
        for (const ContractWithExamples &c : scope.contracts)
            examples += int(c.examples.size());
        QCOMPARE(yaml.summary.examples, examples);

        const Json doc = Json::parse(json.bytes.toStdString());
        JCOMPARE(parsedYaml(yaml.bytes), doc); // the two formats hold the same value
        JCOMPARE(doc["openapi"], "3.1.0");
        JCOMPARE(doc["info"]["title"], "Loja Online");

        const Json &order = doc["paths"]["/orders/{id}"]["get"];
        JCOMPARE(order["summary"], "Buscar pedido");
        JCOMPARE(order["x-vek-repository-id"], "repo-loja-api");
        JCOMPARE(order["parameters"][0]["name"], "id");
        JCOMPARE(order["parameters"][0]["in"], "path");
        JCOMPARE(order["parameters"][0]["required"], true);
        QCOMPARE(order["x-vek-examples"].size(), 8u);
        // Keys of a JSON object must differ, so the second example called `Pedido encontrado` gets
        // the suffix (2). Its own name stays in `x-vek-name`, checked below, from which a reader
        // can restore it.
        JCOMPARE(order["x-vek-examples"][3], "Pedido encontrado (2)");
        const Json &ok = order["responses"]["200"]["content"]["application/json"];
        QVERIFY(ok.contains("x-vek-shape"));
        JCOMPARE(ok["schema"]["properties"]["status"]["enum"], Json({"ABERTO", "PAGO", "ENVIADO"}));
        JCOMPARE(ok["examples"]["Pedido encontrado"]["value"]["total"], 59.8);
        JCOMPARE(order["responses"]["404"]["content"]["application/json"]["examples"]["Pedido inexistente"]
                      ["value"]["erro"],
                 "pedido não encontrado");
        // An example whose status is missing or cannot be a response key goes under `default`, and
        // the number 42 is kept in `x-vek-status`.
        const Json &fallback = order["responses"]["default"]["content"]["application/json"]["examples"];
        JCOMPARE(fallback["Pedido encontrado (2)"]["x-vek-status"], 42);
        JCOMPARE(fallback["Pedido encontrado (2)"]["x-vek-name"], "Pedido encontrado");
        // The example without request, response or status still gets an entry. The missing `value`
        // tells it from one whose text is empty.
        QVERIFY(fallback.contains("Vazio") && !fallback["Vazio"].contains("value"));
        QVERIFY(!fallback.contains("Rascunho sem status")); // a request alone stays with the request
        const Json &request = order["requestBody"]["content"]["application/json"];
        // A request that is not JSON is kept as a string value.
        JCOMPARE(request["examples"]["Rascunho sem status"]["value"], "GET /orders/PED-0000");
        JCOMPARE(request["schema"]["description"], "id (path, obrigatório): string");

        // A sample shape beside named examples moves into the schema.
        const Json &cadastro = doc["paths"]["/clientes/{clienteId}/cadastro"]["put"];
        const Json &sample = cadastro["responses"]["200"]["content"]["application/json"];
        // OpenAPI does not allow `example` and `examples` in the same media type, and the named
        // example already takes the second.
        QVERIFY(!sample.contains("example"));
        JCOMPARE(sample["schema"]["examples"][0]["pagina"], 1);
        JCOMPARE(cadastro["requestBody"]["content"]["application/json"]["schema"]["required"][0], "nome");

        JCOMPARE(doc["paths"]["/orders/{id}"]["delete"]["x-vek-active"], false);
        QVERIFY(!order.contains("x-vek-route")); // written as OpenAPI names it

        // Routes the mock serves in another spelling are operations, their exact text beside.
        const Json &items = doc["paths"]["/orders/{id}/items"]["get"];
        // The path in the document has `{id}` for `:id`, which also gives the operation its path
        // parameter. The original text would be lost without `x-vek-route`.
        JCOMPARE(items["x-vek-route"], "get /orders/:id/items");
        JCOMPARE(items["parameters"][0]["name"], "id");
        JCOMPARE(items["responses"]["200"]["content"]["application/json"]["examples"]["Dois itens"]["value"],
                 Json::array({1, 2}));
        // The query is no part of an OpenAPI path, so `?q=1` survives just in the route text.
        JCOMPARE(doc["paths"]["/busca"]["get"]["x-vek-route"], "GET /busca?q=1");
        JCOMPARE(doc["paths"]["/minusculas"]["get"]["x-vek-route"], "get /minusculas");
        QStringList listed;
        for (const Json &item : doc["x-vek-contracts"])
            listed << QString::fromStdString(item["name"].get<std::string>());
        // This is not the order of the fixture: the GraphQL contracts come first. Of the two GET
        // /health contracts, `Saúde do serviço` is the one listed, though it comes first in the
        // fixture, and the other one gets the operation.
        QCOMPARE(listed, (QStringList{u"Rascunho do checkout"_qs, u"Query.products"_qs, u"Usuário atual"_qs,
                                      u"Convenções de paginação"_qs, u"Parâmetro repetido"_qs,
                                      u"Saúde do serviço"_qs}));
    }

    // Reading an export gives back every contract and example exactly, and exporting what was
    // read gives the same bytes.
    void exportReadsBack_data()
    {
        QTest::addColumn<DocumentFormat>("format");
        QTest::newRow("yaml") << DocumentFormat::Yaml;
        QTest::newRow("json") << DocumentFormat::Json;
    }

    void exportReadsBack()
    {
        QFETCH(DocumentFormat, format);
        const ScopeContracts scope = fixtureScope();
        const ExportedDocument exported = OpenapiExporter::exportDocument(scope, format);
        const OpenapiDocumentReader::Result read = OpenapiDocumentReader::read(exported.bytes);
        QVERIFY2(read.document, qPrintable(read.failure));
        // Nothing may be skipped: a skipped line would mean that the exporter wrote something its
        // own reader refuses.
        QCOMPARE(read.document->skipped, QStringList());
        // The contents are compared sorted, because the document does not keep the contracts in
        // the order of the scope.
        QCOMPARE(contentsOf(read.document->contracts), contentsOf(scope.contracts));

        ScopeContracts again{scope.title, scope.projectId, {}};
        // The second scope is built in reading order and its contracts get no project id. Equal
        // bytes therefore also show that neither the order of the list nor that field changes the
        // export.
        for (const ImportedContract &item : read.document->contracts) {
            // The id sits beside the imported contract, not in it, and the export writes it, so it
            // has to be put back before the bytes can match.
            QVERIFY(item.vekId.has_value());
            Contract c = item.contract;
            c.id = *item.vekId;
            again.contracts.append(ContractWithExamples{c, item.examples});
        }
        QCOMPARE(OpenapiExporter::exportDocument(again, format).bytes, exported.bytes);
    }

    // A route's exact text comes back only beside the operation it reads as; anything else in
    // `x-vek-route` leaves the operation's own method and path.
    void exactRouteReadsBackOnlyForItsOperation()
    {
        // Only the first route reads as its operation: `:id` means `{id}` and the query does not
        // count. The others name another method, name another path, are a number, or start with a
        // word that is no HTTP method.
        const QByteArray yaml =
            "openapi: 3.1.0\ninfo: {title: x, version: '1'}\npaths:\n"
            "  /a/{id}:\n"
            "    get: {x-vek-route: 'get /a/:id?x=1', responses: {'200': {description: ok}}}\n"
            "    put: {x-vek-route: 'get /a/:id', responses: {'200': {description: ok}}}\n"
            "  /b:\n"
            "    get: {x-vek-route: 'GET /c', responses: {'200': {description: ok}}}\n"
            "    post: {x-vek-route: 7, responses: {'200': {description: ok}}}\n"
            "    delete: {x-vek-route: 'purge /b', responses: {'200': {description: ok}}}\n";
        const OpenapiDocumentReader::Result read = OpenapiDocumentReader::read(yaml);
        QVERIFY2(read.document, qPrintable(read.failure));
        QStringList routes;
        for (const ImportedContract &item : read.document->contracts)
            routes << item.contract.pathOrOperation.value_or(QString());
        // The sort is case-sensitive and puts capitals first, so the lowercase `get` route comes
        // last in the expected list.
        routes.sort();
        QCOMPARE(routes, (QStringList{u"DELETE /b"_qs, u"GET /b"_qs, u"POST /b"_qs, u"PUT /a/{id}"_qs,
                                      u"get /a/:id?x=1"_qs}));
    }

    void writesWholeFilesOnly()
    {
        // The process id in the name keeps test processes running at the same time out of each
        // other's folder.
        const QString dir =
            QDir::tempPath() + u"/vek-openapi-"_qs + QString::number(QCoreApplication::applicationPid());
        QVERIFY(QDir().mkpath(dir));
        // The capitals in the extension check that JSON is chosen without regard to case.
        const QString file = dir + u"/scope.JSON"_qs;
        ExportSummary summary;
        QString error;
        QVERIFY2(OpenapiExporter::writeFile(file, fixtureScope(), &summary, &error), qPrintable(error));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(),
                 OpenapiExporter::exportDocument(fixtureScope(), DocumentFormat::Json).bytes);
        QVERIFY(summary.text().startsWith(QStringLiteral("%1 contratos exportados").arg(summary.contracts)));

        // A file that cannot be written is a failure naming it, and what was there stays.
        QVERIFY(!OpenapiExporter::writeFile(dir, ScopeContracts{}, &summary, &error));
        // Just the start of the message is compared, as far as the path; the reason after it is
        // left open.
        QVERIFY2(error.startsWith(QStringLiteral("Não foi possível gravar %1: ").arg(dir)), qPrintable(error));
        written.seek(0);
        QCOMPARE(written.readAll(),
                 OpenapiExporter::exportDocument(fixtureScope(), DocumentFormat::Json).bytes);
        // The file alone may be left in the folder, so a temporary file from either write would
        // fail here.
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{u"scope.JSON"_qs});
        QDir(dir).removeRecursively();
    }

    // A write that fails leaves the old file as it was and no temporary file beside it, and says
    // why in Portuguese with the whole path: a disk that is full for real (a small tmpfs of the
    // test's own, where the mount rights allow), and a process's limit on the size of files,
    // which refuses the first byte anywhere. Qt's save file took both for a success, and the old
    // file was left empty.
    void failedWriteKeepsTheOldFile_data()
    {
        // Each row names a way to make the write fail and the reason expected in the message.
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << true << u"o disco está cheio"_qs;
        QTest::newRow("file size limit") << false << u"o arquivo passaria do tamanho que o sistema permite"_qs;
    }

    void failedWriteKeepsTheOldFile()
    {
        QFETCH(bool, fullDisk);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(u"contratos.yaml"_qs);
        const QByteArray before = "openapi: 3.1.0\n# o que havia antes\n";
        // The names expected in the folder at the end. The full disk adds its filler file to them.
        QStringList beside{u"contratos.yaml"_qs};
        // The limit goes back as soon as the write is done; the file system once checked.
        std::function<void()> restoreLimit = [] {};
        std::function<void()> unmount = [] {};
        // QVERIFY, QCOMPARE and QSKIP leave the function with a return, so the cleanup hangs on a
        // guard. It is declared after the temporary folder and so runs before it: the file system
        // is gone when the folder is removed.
        const auto undo = qScopeGuard([&] {
            restoreLimit();
            unmount();
        });
        if (fullDisk) {
            const bool mounted = fullDiskAt(dir.path(), file, before);
            const QByteArray path = QFile::encodeName(dir.path());
            // This is set before the result is looked at, because fullDiskAt can fail after it has
            // mounted. MNT_DETACH takes the mount away even while a file on it is still open, and
            // without a mount the call just fails.
            unmount = [path] { ::umount2(path.constData(), MNT_DETACH); };
            if (!mounted)
                QSKIP("No rights to mount a file system of the test's own here");
            // The filler of fullDiskAt stays on the disk during the write. Removing it would give
            // the space back.
            beside << u"cheio"_qs;
        } else {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write(before) == before.size());
            // The old file has to be complete and closed before the limit is set, since the limit
            // would refuse these bytes as well.
            old.close();
            rlimit limit;
            QVERIFY(::getrlimit(RLIMIT_FSIZE, &limit) == 0);
            // Just the soft limit drops to zero. The hard limit stays, so the process may raise
            // the soft one again without special rights.
            const rlimit noBytes{0, limit.rlim_max};
            // Going over the limit sends SIGXFSZ, which ends the process by default. Ignored, it
            // lets write() fail with EFBIG, and the code under test gets an error it can report.
            const auto signal = std::signal(SIGXFSZ, SIG_IGN);
            QVERIFY(::setrlimit(RLIMIT_FSIZE, &noBytes) == 0);
            // The old limit and the old signal handler are captured by value, since `limit` is
            // local to this branch and gone when the function is called.
            restoreLimit = [limit, signal] {
                ::setrlimit(RLIMIT_FSIZE, &limit);
                std::signal(SIGXFSZ, signal);
            };
        }

        ExportSummary summary;
        QString error;
        const bool written = OpenapiExporter::writeFile(file, fixtureScope(), &summary, &error);
        // Runs the restore at once and leaves an empty function for the guard, so it is not done
        // twice. The limit holds for the whole process, so a test log written to a file would be
        // cut off by it as well.
        std::exchange(restoreLimit, [] {})();

        QVERIFY(!written);
        // The whole message is compared, with the full path and the reason of the row.
        QCOMPARE(error, u"Não foi possível gravar %1: %2."_qs.arg(file, reason));
        QCOMPARE(contentOf(file), before);
        QDir folder(dir.path());
        // QDir::Hidden includes names that start with a dot, so a temporary file of that kind
        // would be found too.
        QStringList listed = folder.entryList(QDir::Files | QDir::Hidden);
        listed.sort();
        // Both lists are sorted the same way, so `cheio` lands before `contratos.yaml` though it
        // was added last.
        beside.sort();
        QCOMPARE(listed, beside);
    }

    // Only a regular file is replaced: a link to one stays a link, and the file it leads to gets
    // the document with the permissions it had. A new file gets those the umask leaves.
    void replacingKeepsTheLinkAndTheMode()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(u"alvo.yaml"_qs);
        const QString link = dir.filePath(u"atalho.yaml"_qs);
        QFile old(target);
        // "antes\n" is six bytes, so anything less means the old content was not written in full.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("antes\n") == 6);
        old.close();
        // With a common umask of 022 a new file would get 0644, so 0640 shows whether the mode was
        // carried over from the old file.
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0640) == 0);
        QVERIFY(QFile::link(target, link));
        ExportSummary summary;
        QString error;

        // The write goes to the link, while the checks below look at the file behind it.
        QVERIFY2(OpenapiExporter::writeFile(link, fixtureScope(), &summary, &error), qPrintable(error));

        const QByteArray expected = OpenapiExporter::exportDocument(fixtureScope(), DocumentFormat::Yaml).bytes;
        // A rename onto the link's own path would put a regular file in its place, and this check
        // would fail.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contentOf(target), expected);
        struct stat status;
        QVERIFY(::stat(QFile::encodeName(target).constData(), &status) == 0);
        // st_mode also holds the file type; the mask leaves the permission bits with setuid,
        // setgid and sticky.
        QCOMPARE(status.st_mode & 07777, mode_t(0640));

        const QString fresh = dir.filePath(u"novo.yaml"_qs);
        QVERIFY2(OpenapiExporter::writeFile(fresh, fixtureScope(), &summary, &error), qPrintable(error));
        // The umask can be read just by setting it, so it is set to 0 and put back at once. With
        // 022, the new file is expected to have 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QVERIFY(::stat(QFile::encodeName(fresh).constData(), &status) == 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0666 & ~mask));
        // Three entries are the target, the link and the new file. Hidden and System widen the
        // listing, so a leftover temporary file or a broken link would be counted.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
    }

    // Documents that cannot be read fail with a clear text; parts that cannot be read are lines.
    void hostileDocuments_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("failure"); // part of the failure; empty: it reads
        QTest::addColumn<QString>("skipped"); // part of a skipped line

        QTest::newRow("not yaml") << QByteArray("openapi: [3.1\n  paths: {") << u"não é YAML nem JSON"_qs
                                  << QString();
        // The bytes 0xFF and 0xFE cannot occur in UTF-8.
        QTest::newRow("not utf-8") << QByteArray("openapi: 3.1.0\ninfo: \xff\xfe\n") << u"UTF-8"_qs
                                   << QString();
        // The length is given because the text holds a NUL: 15 bytes for the first line and 5 for
        // the rest. Without it the array would end at the NUL and the row would test a harmless
        // document.
        QTest::newRow("nul byte") << QByteArray("openapi: 3.1.0\n\0x: 1", 20) << u"UTF-8"_qs << QString();
        QTest::newRow("not openapi") << QByteArray("name: x\n") << u"falta o campo openapi"_qs << QString();
        QTest::newRow("a list") << QByteArray("- 1\n- 2\n") << u"falta o campo openapi"_qs << QString();
        QTest::newRow("swagger 2") << QByteArray("{\"swagger\": \"2.0\", \"paths\": {}}") << u"2.0"_qs
                                   << QString();
        QTest::newRow("openapi 4") << QByteArray("openapi: 4.0.0\npaths: {}\n") << u"não suportada"_qs
                                   << QString();
        // JSON and YAML libraries often let the last of two equal keys win; here the document is
        // refused and the key named.
        QTest::newRow("duplicate key") << QByteArray("openapi: 3.1.0\npaths:\n  /a: {}\n  /a: {}\n")
                                       << u"repete a chave \"/a\""_qs << QString();
        QTest::newRow("two documents")
            << QByteArray("openapi: 3.1.0\n---\nopenapi: 3.0.0\n") << u"mais de um documento"_qs << QString();
        // The path leads to A, A to B and B back to A, so following the references would not end.
        QTest::newRow("ref cycle") << QByteArray(
                                          "{\"openapi\": \"3.1.0\", \"paths\": {\"/a\": {\"$ref\": "
                                          "\"#/components/pathItems/A\"}},\n            \"components\": "
                                          "{\"pathItems\": {\"A\": {\"$ref\": \"#/components/pathItems/B\"}, "
                                          "\"B\": {\"$ref\": \"#/components/pathItems/A\"}}}}")
                                   << u"em ciclo"_qs << QString();
        // No path uses this schema, so the cycle must be found even where no operation leads to
        // it.
        QTest::newRow("self ref")
            << QByteArray(
                   "openapi: 3.0.3\ncomponents:\n  schemas:\n    A: {$ref: '#/components/schemas/A'}\n")
            << u"em ciclo"_qs << QString();
        // The list `a` holds ten items, and the lists b to k each hold ten aliases of the one
        // before. Written out in full, k would have 10^11 items, from a text of a few hundred
        // bytes.
        QByteArray bomb = "openapi: 3.1.0\nx-bomb:\n  a: &a [x, x, x, x, x, x, x, x, x, x]\n";
        for (char c = 'b'; c <= 'k'; ++c)
            bomb += QByteArray("  ") + c + ": &" + c + " [*" + char(c - 1) + ", *" + char(c - 1) + ", *" +
                    char(c - 1) + ", *" + char(c - 1) + ", *" + char(c - 1) + ", *" + char(c - 1) + ", *" +
                    char(c - 1) + ", *" + char(c - 1) + ", *" + char(c - 1) + ", *" + char(c - 1) + "]\n";
        QTest::newRow("alias bomb") << bomb << u"expande além do limite"_qs << QString();
        // The text is valid JSON, since the brackets match, and fails for its depth alone.
        QTest::newRow("deep json") << QByteArray("{\"openapi\": \"3.1.0\", \"x\": ") +
                                          QByteArray(10000, '[') + QByteArray(10000, ']') + "}"
                                   << u"aninha mais de 200 níveis"_qs << QString();
        // The same 10000 levels in a text that is not JSON fail in the YAML parser, so the message
        // is another one.
        QTest::newRow("deep yaml") << QByteArray("openapi: 3.1.0\nx: ") + QByteArray(10000, '[') +
                                          QByteArray(10000, ']') + "\n"
                                   << u"não é YAML nem JSON"_qs << QString();
        // The document still reads, because just the one path is left out. The skipped line shows
        // the control character as an escape, so the message itself holds none.
        QTest::newRow("control in path") << QByteArray("{\"openapi\": \"3.1.0\", \"paths\": {\"/a\\u0007b\": "
                                                       "{\"get\": {}}, \"/ok\": {\"get\": {}}}}")
                                         << QString() << u"GET \"/a\\u0007b\": caminho inválido"_qs;
        // The line gives the length and the maximum, not the name, so it stays short whatever the
        // document holds.
        QTest::newRow("long name")
            << QByteArray("{\"openapi\": \"3.1.0\", \"paths\": {\"/a\": {\"get\": {\"summary\": \"") +
                   QByteArray(100000, 'n') + "\"}}}}"
            << QString() << u"nome com 100000 caracteres (máximo 1000); contrato ignorado"_qs;
        // In a JSON pointer `~1` stands for a slash. The message quotes the reference as it was
        // written, with the escape.
        QTest::newRow("external ref")
            << QByteArray("openapi: 3.0.3\npaths:\n  /a:\n    $ref: 'outro.yaml#/paths/~1a'\n") << QString()
            << u"referência externa \"outro.yaml#/paths/~1a\" ignorada"_qs;
        QTest::newRow("dangling ref")
            << QByteArray("openapi: 3.1.0\npaths:\n  /a:\n    get:\n      requestBody: {$ref: '#/nada'}\n")
            << QString() << u"referência \"#/nada\" não encontrada"_qs;
    }

    void hostileDocuments()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, failure);
        QFETCH(QString, skipped);
        const OpenapiDocumentReader::Result result = OpenapiDocumentReader::read(bytes);
        // An empty failure means that the document has to read and that `skipped` is what to look
        // for.
        if (!failure.isEmpty()) {
            // If a document that should fail reads after all, the lines it skipped are printed to
            // show what became of it.
            QVERIFY2(!result.document, qPrintable(skippedText(result)));
            QVERIFY2(result.failure.contains(failure), qPrintable(result.failure));
        } else {
            QVERIFY2(result.document, qPrintable(result.failure));
            QVERIFY2(skippedText(result).contains(skipped), qPrintable(skippedText(result)));
        }
    }

    // A schema whose member refers to the schema imports, with its definition kept in the shape.
    void recursiveSchema()
    {
        const QByteArray yaml = recursiveDocument();
        const OpenapiDocumentReader::Result result = OpenapiDocumentReader::read(yaml);
        QVERIFY2(result.document, qPrintable(result.failure));
        QCOMPARE(result.document->contracts.size(), 1);
        const Contract &c = result.document->contracts.first().contract;
        // The document has neither a summary nor an operationId, so the name falls back to the
        // method and path.
        QCOMPARE(c.name, u"POST /nos"_qs);
        const Json request = Json::parse(c.requestShape.value().toStdString());
        // The reference has moved from components/schemas to $defs, with the definition beside it.
        // The shape is stored apart from its document and must make sense alone.
        JCOMPARE(request["$ref"], "#/$defs/No");
        JCOMPARE(request["$defs"]["No"]["properties"]["filhos"]["items"]["$ref"], "#/$defs/No");
        const Json response = Json::parse(c.responseShape.value().toStdString());
        // The definition goes with each shape that needs it, so the response has its own copy.
        JCOMPARE(response["items"]["$ref"], "#/$defs/No");
        QVERIFY(response["$defs"].contains("No"));
    }

    // A document of another tool: names from summary or operationId, schemas as shapes, examples
    // from `examples`, `example` and per status, paired by name.
    void foreignDocuments()
    {
        // VEK_SOURCE_DIR has to be a string literal set by the build, as it is joined to the rest
        // of the path when compiling. A change to that demo file can break the expectations below.
        QFile demo(QStringLiteral(VEK_SOURCE_DIR "/tools/dev-backend/src/openapi-demo.json"));
        QVERIFY(demo.open(QIODevice::ReadOnly));
        const OpenapiDocumentReader::Result catalog = OpenapiDocumentReader::read(demo.readAll());
        QVERIFY2(catalog.document, qPrintable(catalog.failure));
        QCOMPARE(catalog.document->openapiVersion, u"3.0.3"_qs);
        QStringList names;
        for (const ImportedContract &item : catalog.document->contracts)
            names << item.contract.name + u" = "_qs + item.contract.pathOrOperation.value();
        // The first three names come from summaries, and `deleteItem` is the operationId of an
        // operation without one. The contracts are expected in exactly this order.
        QCOMPARE(names, (QStringList{u"Listar itens do catálogo = GET /catalog/items"_qs,
                                     u"Cadastrar item = POST /catalog/items"_qs,
                                     u"Buscar item por SKU = GET /catalog/items/{sku}"_qs,
                                     u"deleteItem = DELETE /catalog/items/{sku}"_qs}));
        const Contract &create = catalog.document->contracts[1].contract;
        JCOMPARE(Json::parse(create.requestShape.value().toStdString())["$defs"]["NewItem"]["required"][0],
                 "sku");
        JCOMPARE(Json::parse(create.responseShape.value().toStdString())["$ref"], "#/$defs/Item");

        const QByteArray yaml = paymentsDocument();
        const OpenapiDocumentReader::Result paid = OpenapiDocumentReader::read(yaml);
        QVERIFY2(paid.document, qPrintable(paid.failure));
        // value(0) gives an empty contract when the list has none, so a failed import shows up as
        // a mismatch and not as an index out of range. The reference keeps the returned temporary
        // alive.
        const ImportedContract &pay = paid.document->contracts.value(0);
        QCOMPARE(pay.contract.name, u"pagar"_qs);
        // The order of the examples is compared too: first the two pairs, then the response under
        // `default`, then the request without a partner. `default` is no number, so that example
        // has no status, and it gets the name `Exemplo` because the document gives none. The text
        // of `Sem par` comes back without JSON quotes.
        QCOMPARE(contentOf(pay.contract, pay.examples),
                 contentOf(Contract{.name = u"pagar"_qs, .pathOrOperation = u"POST /pagamentos"_qs},
                           {
                               ContractExample{.name = u"Aprovado"_qs,
                                               .requestExample = QString::fromUtf8("{\"valor\":10}"),
                                               .responseExample = QString::fromUtf8("{\"ok\":true}"),
                                               .statusCode = 200},
                               ContractExample{.name = u"Recusado"_qs,
                                               .requestExample = QString::fromUtf8("{\"valor\":99999}"),
                                               .responseExample = QString::fromUtf8("{\"ok\":false}"),
                                               .statusCode = 402},
                               ContractExample{.name = u"Exemplo"_qs,
                                               .responseExample = QString::fromUtf8("{\"erro\":\"x\"}")},
                               ContractExample{.name = u"Sem par"_qs, .requestExample = u"texto"_qs},
                           }));
    }

    // Contracts that share a route (no method and path, the same GraphQL operation) are paired
    // with the one alike, whatever order the scope lists them in: a file imported again into the
    // scope it made changes nothing.
    void importPairsContractsOnOneRouteByContent()
    {
        const auto graphql = [](const QString &id, const QString &name) {
            Contract c;
            c.id = id;
            c.projectId = QStringLiteral("proj-1");
            c.name = name;
            c.kind = ContractKind::Graphql;
            c.pathOrOperation = QStringLiteral("buscarPedido");
            return c;
        };
        ScopeContracts scope{QStringLiteral("Loja"), QStringLiteral("proj-1"), {}};
        // The scope lists version 2 before version 1, and the document has them the other way
        // round. Pairing by position would report two updates.
        scope.contracts = {{graphql(u"c-2"_qs, u"Versão 2"_qs), {}}, {graphql(u"c-1"_qs, u"Versão 1"_qs), {}}};
        ParsedDocument document;
        for (const QString &name : {u"Versão 1"_qs, u"Versão 2"_qs}) {
            ImportedContract item;
            item.contract = graphql(QString(), name);
            item.contract.projectId.reset();
            // Both items carry the same id, and the scope has no such contract, so the id cannot
            // help with the pairing and the content has to decide.
            item.vekId = QStringLiteral("de-outro-escopo");
            document.contracts.append(item);
        }
        const ImportPlan plan = ImportPlan::make(document, scope);
        QVERIFY(plan.creations.isEmpty());
        // On failure the preview lines say which contract was taken for changed.
        QVERIFY2(plan.updates.isEmpty(), qPrintable(plan.previewLines().join(u'\n')));
        QCOMPARE(plan.unchanged, 2);

        // One of them renamed in the file: that one is the update, the other stays.
        document.contracts[1].contract.name = QStringLiteral("Versão 3");
        const ImportPlan renamed = ImportPlan::make(document, scope);
        // `Versão 1` still matches c-1 exactly, so the renamed one has to take c-2, the contract
        // left on that route. Taking the first of the scope for each item would not show this, as
        // c-2 is first there.
        QCOMPARE(renamed.updates.size(), 1);
        QCOMPARE(renamed.updates.first().existing.id, QStringLiteral("c-2"));
        QCOMPARE(renamed.unchanged, 1);
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TstOpenapiDocument)
#include "tst_openapi_document.moc"

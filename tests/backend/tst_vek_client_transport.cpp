// The client's transport against scripted answers of a real HTTP server on 127.0.0.1: what goes
// on the wire, and what each kind of answer turns into.
#include "common/scripted_server.h"
#include "tests/backend/raw_http_server.h"
#include "tests/common/client_test_support.h"

#include "backend/client/application_network.h"
#include "backend/client/reply_watch.h"
#include "backend/client/vek_client.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>

// GCC 12 warns about members left to their defaults even in designated initialisers.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

Q_DECLARE_METATYPE(RawHttpServer::Reply)

using namespace vek;
using vektest::await;
using vektest::failureOf;

namespace {

// moc 6.4 loses its way in some of these raw strings, and needs none of them.
#ifndef Q_MOC_RUN
const QByteArray loginBody =
    R"({"query":"mutation Login($email: String, $password: String!) { login(email: $email, )"
    R"(password: $password) { id token email corporationId name avatarUrl } }",)"
    R"("variables":{"email":" joão@exemplo.test","password":"  fake pass  "}})";
const QByteArray globalContractsBody =
    R"({"query":"query($projectId: ID, $global: Boolean) { contracts(projectId: $projectId, )"
    R"(global: $global) { id corporationId projectId repositoryId name kind source pathOrOperation )"
    R"(requestShape responseShape active } }","variables":{"projectId":null,"global":true}})";

// One call of each operation, the variables it must send in this order, the answer it gets and
// the failure that answer must give (none when empty).
struct OperationCase
{
    const char *name;
    std::function<vektest::Caught(const VekClient &)> call;
    QByteArray variables;
    QByteArray answer;
    QString failureType;
    QString failureText;
};

QList<OperationCase> operationCases()
{
    using vektest::failureOf;
    const Contract common{.id = QStringLiteral("c-own"),
                          .corporationId = QStringLiteral("corp"),
                          .name = QStringLiteral("Saúde"),
                          .source = ContractSource::Introspected};
    const ContractExample example{.id = QStringLiteral("e-own"),
                                  .contractId = QStringLiteral("c-own"),
                                  .name = QStringLiteral("Ok"),
                                  .statusCode = 200};
    const SyncTarget target{.id = QStringLiteral("t-own"),
                            .projectId = QStringLiteral("p1"),
                            .name = QStringLiteral("Alvo"),
                            .baseUrl = QStringLiteral("http:/x"),
                            .lastSyncStatus = QStringLiteral("FAILED")};
    const QByteArray contractInput =
        R"({"name":"Saúde","kind":"REST","pathOrOperation":null,"requestShape":null,)"
        R"("responseShape":null,"projectId":null,"repositoryId":null,"active":true})";
    const QByteArray exampleInput =
        R"({"name":"Ok","requestExample":null,"responseExample":null,"statusCode":200})";
    const QByteArray contractAnswer = R"({"id":"c1","name":"Saúde"})";
    const QByteArray exampleAnswer = R"({"id":"e1","contractId":"c1","name":"Ok"})";
    const auto data = [](const char *member, const QByteArray &value) {
        return QByteArray(R"({"data":{")") + member + R"(":)" + value + "}}";
    };
    return {
        {"getProjects", [](const VekClient &c) { return failureOf(c.getProjects()); }, "{}",
         data("projects", "[]")},
        {"getContracts, nothing chosen", [](const VekClient &c) { return failureOf(c.getContracts()); },
         R"({"projectId":null,"global":false})", data("contracts", "[]")},
        {"getContracts, one project",
         [](const VekClient &c) { return failureOf(c.getContracts(QStringLiteral("p1"))); },
         R"({"projectId":"p1","global":false})", data("contracts", "[]")},
        {"getContracts, global drops the project",
         [](const VekClient &c) { return failureOf(c.getContracts(QStringLiteral("p1"), true)); },
         R"({"projectId":null,"global":true})", data("contracts", "[]")},
        {"getContracts, a contract of the wrong type",
         [](const VekClient &c) { return failureOf(c.getContracts()); },
         R"({"projectId":null,"global":false})", data("contracts", R"([{"id":"c1","active":"yes"}])"),
         "TypeFailure", R"(Expected "active" to be a boolean)"},
        {"createContract", [=](const VekClient &c) { return failureOf(c.createContract(common)); },
         R"({"input":)" + contractInput + "}", data("createContract", contractAnswer)},
        {"updateContract",
         [=](const VekClient &c) { return failureOf(c.updateContract(QStringLiteral("c1"), common)); },
         R"({"id":"c1","input":)" + contractInput + "}", data("updateContract", contractAnswer)},
        {"deleteContract answered with success false",
         [](const VekClient &c) { return failureOf(c.deleteContract(QStringLiteral("c1"))); },
         R"({"id":"c1"})", data("deleteContract", R"({"success":false})")},
        {"getExamples", [](const VekClient &c) { return failureOf(c.getExamples(QStringLiteral("c1"))); },
         R"({"contractId":"c1"})", data("contractExamples", "[]")},
        {"createExample",
         [=](const VekClient &c) { return failureOf(c.createExample(QStringLiteral("c1"), example)); },
         R"({"contractId":"c1","input":)" + exampleInput + "}", data("createContractExample", exampleAnswer)},
        {"updateExample sends its id only as exampleId",
         [=](const VekClient &c) {
             return failureOf(c.updateExample(QStringLiteral("c1"), QStringLiteral("e1"), example));
         },
         R"({"contractId":"c1","exampleId":"e1","input":)" + exampleInput + "}",
         data("updateContractExample", exampleAnswer)},
        {"deleteExample does not read the answer",
         [](const VekClient &c) {
             return failureOf(c.deleteExample(QStringLiteral("c1"), QStringLiteral("e1")));
         },
         R"({"contractId":"c1","exampleId":"e1"})", R"({"data":{}})"},
        {"getSyncTargets",
         [](const VekClient &c) { return failureOf(c.getSyncTargets(QStringLiteral("p1"))); },
         R"({"projectId":"p1"})", data("syncTargets", "[]")},
        {"createSyncTarget without a header",
         [=](const VekClient &c) {
             return failureOf(c.createSyncTarget(target, std::nullopt, std::nullopt));
         },
         R"({"input":{"projectId":"p1","repositoryId":null,"name":"Alvo","kind":"GRAPHQL","baseUrl":"http:/x",)"
         R"("graphqlPath":null,"openapiPath":null,"authHeaderName":null,"authHeaderValue":null,"active":true}})",
         data("createSyncTarget", R"({"id":"t1"})")},
        {"deleteSyncTarget",
         [](const VekClient &c) { return failureOf(c.deleteSyncTarget(QStringLiteral("t1"))); },
         R"({"id":"t1"})", data("deleteSyncTarget", R"({"success":true})")},
        {"runSync answered with null",
         [](const VekClient &c) { return failureOf(c.runSync(QStringLiteral("t1"))); },
         R"({"syncTargetId":"t1"})", data("runSync", "null"), "TypeFailure",
         R"(Expected "runSync" to be an object)"},
        {"login answered with a text",
         [](const VekClient &c) {
             return failureOf(c.login(QStringLiteral("a@b.test"), QStringLiteral("fake")));
         },
         R"({"email":"a@b.test","password":"fake"})", data("login", R"("u1")"), "TypeFailure",
         R"(Expected "login" to be an object)"},
    };
}
#endif

// As failureOf, for calls that would hang without the client's own limits: they fail here, in
// a while, instead of holding up the whole run.
template <typename T> vektest::Caught boundedFailureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task), 20000);
    } catch (const vek::TransportFailure &e) {
        return {QStringLiteral("TransportFailure"), e.text(), {}};
    } catch (const std::exception &e) {
        return {QStringLiteral("other"), QString::fromUtf8(e.what()), {}};
    }
    return {};
}

const QByteArray projectsAnswer = R"({"data":{"projects":[{"id":"p1","name":"Loja"}]}})";

// The memory this process holds now (VmRSS), in bytes; 0 where the system does not say.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// Our own headers among those received, in the order they arrived.
QList<QByteArray> ownHeaderNames(const ScriptedServer::Request &request)
{
    static const QList<QByteArray> own{"content-type", "x-varnholt-key", "x-corporation-id", "x-auth-token"};
    QList<QByteArray> names;
    for (const auto &header : request.headers) {
        if (own.contains(header.first.toLower()))
            names.append(header.first);
    }
    return names;
}

} // namespace

class TstVekClientTransport : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        server = std::make_unique<ScriptedServer>();
        QVERIFY(server->start());
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text"); // empty: any text

        const QByteArray json = "application/json";
        QTest::newRow("401 with a plain body")
            << 401 << QByteArray("text/plain") << QByteArray("Chave inválida") << "VekException"
            << "Exception: varnholt_bff error (401): Chave inválida";
        QTest::newRow("204 without a body") << 204 << QByteArray() << QByteArray() << "VekException"
                                            << "Exception: varnholt_bff error (204): ";
        QTest::newRow("500 with JSON, body taken as text")
            << 500 << json << QByteArray(R"({"errors":[{"message":"x"}]})") << "VekException"
            << R"(Exception: varnholt_bff error (500): {"errors":[{"message":"x"}]})";
        QTest::newRow("errors together with data")
            << 200 << json
            << QByteArray(
                   R"({"data":{"projects":[]},"errors":[{"message":"Sessão expirada"},{"message":"b"}]})")
            << "VekException"
            << "Exception: Sessão expirada";
        QTest::newRow("error without message")
            << 200 << json << QByteArray(R"({"errors":[{"extensions":{}}],"data":null})") << "VekException"
            << "Exception";
        QTest::newRow("error with null message")
            << 200 << json << QByteArray(R"({"errors":[{"message":null}]})") << "VekException"
            << "Exception";
        QTest::newRow("empty errors array still fails")
            << 200 << json << QByteArray(R"({"errors":[],"data":{"projects":[]}})") << "VekException"
            << "Exception";
        QTest::newRow("errors not an array")
            << 200 << json << QByteArray(R"({"errors":"boom"})") << "VekException"
            << "Exception";
        QTest::newRow("null errors are no errors")
            << 200 << json << QByteArray(R"({"errors":null,"data":{"projects":[]}})") << QString()
            << QString();
        QTest::newRow("no data") << 200 << json << QByteArray("{}") << "VekException"
                                 << "Exception: Invalid response from varnholt_bff";
        QTest::newRow("null data") << 200 << json << QByteArray(R"({"data":null})") << "VekException"
                                   << "Exception: Invalid response from varnholt_bff";
        QTest::newRow("200 body that is not JSON")
            << 200 << QByteArray("text/html") << QByteArray("<html>proxy</html>") << "JsonFailure"
            << "Invalid JSON: parse error at line 1, column 1: syntax error while parsing value - invalid "
               "literal; last read: '<'";
        QTest::newRow("truncated JSON")
            << 200 << json << QByteArray(R"({"data":{"projects":[)") << "JsonFailure" << QString();
        QTest::newRow("invalid UTF-8 without a charset")
            << 200 << json << QByteArray("{\"data\":{\"projects\":[{\"name\":\"\xff\"}]}}") << "JsonFailure"
            << QString();
        // Found by fuzz_graphql_response: nlohmann's writer recursed once per level of a field's
        // value (its text form) until the stack overflowed.
        const auto nested = [](int levels) {
            return QByteArray(R"({"data":{"projects":[{"id":"p1","name":)") + QByteArray(levels, '[') +
                   QByteArray(levels, ']') + QByteArray("}]}}");
        };
        QTest::newRow("nested 100,000 deep")
            << 200 << json << nested(100'000) << "JsonFailure"
            << "Invalid JSON: arrays and objects nested deeper than 512 levels";
        QTest::newRow("nested 513 deep") << 200 << json << nested(513 - 4) << "JsonFailure" << QString();
        QTest::newRow("nested 512 deep reads") << 200 << json << nested(512 - 4) << QString() << QString();
        // An escaped quote does not end the string; an escaped backslash does not escape the quote.
        QTest::newRow("brackets in strings do not count")
            << 200 << json
            << QByteArray("{\"data\":{\"projects\":[{\"id\":\"p1\\\\\",\"name\":\"\\\"") +
                   QByteArray(1000, '[') + QByteArray("\"}]}}")
            << QString() << QString();
        // Found by fuzz_graphql_response: nlohmann throws out_of_range, not parse_error, for it.
        QTest::newRow("number beyond a double")
            << 200 << json << QByteArray(R"({"data":{"projects":[{"id":1e999}]}})") << "JsonFailure"
            << "Invalid JSON: number overflow parsing '1e999'";
        QTest::newRow("data not an object") << 200 << json << QByteArray(R"({"data":[1]})") << "TypeFailure"
                                            << R"(Expected "data" to be an object)";
        QTest::newRow("body not an object") << 200 << json << QByteArray(R"([{"data":{}}])") << "TypeFailure"
                                            << "Expected the response body to be a JSON object";
        QTest::newRow("list member missing") << 200 << json << QByteArray(R"({"data":{}})") << "TypeFailure"
                                             << R"(Expected "projects" to be an array)";
        QTest::newRow("list element not an object")
            << 200 << json << QByteArray(R"({"data":{"projects":[{"id":"p1"},"p2"]}})") << "TypeFailure"
            << R"(Expected "projects[1]" to be an object)";
        QTest::newRow("Latin-1 error message")
            << 200 << QByteArray("application/json; charset=ISO-8859-1")
            << QByteArray("{\"errors\":[{\"message\":\"Sess\xe3o expirada\"}]}") << "VekException"
            << "Exception: Sessão expirada";
        QTest::newRow("Latin-1 plain body of a 403")
            << 403 << QByteArray("text/plain;charset=\"latin1\"") << QByteArray("Proibido: sess\xe3o")
            << "VekException"
            << "Exception: varnholt_bff error (403): Proibido: sessão";
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, type);
        QFETCH(QString, text);

        server->setAnswer({status, contentType, body});
        const VekClient client(server->baseUrl(), QStringLiteral("fake-key"));
        const vektest::Caught caught = failureOf(client.getProjects());
        QCOMPARE(caught.type, type);
        if (!text.isEmpty())
            QCOMPARE(caught.text, text);
    }

    void charsetDecidesDecoding_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");

        const QString name = QStringLiteral("Logística");
        const auto answer = [](const QByteArray &encodedName) {
            return QByteArray("{\"data\":{\"projects\":[{\"id\":\"p1\",\"name\":\"") + encodedName +
                   QByteArray("\"}]}}");
        };
        QTest::newRow("UTF-8 without a charset") << QByteArray("application/json") << answer(name.toUtf8());
        QTest::newRow("UTF-8 quoted")
            << QByteArray("application/json; charset=\"UTF-8\"") << answer(name.toUtf8());
        QTest::newRow("ISO-8859-1") << QByteArray("application/json; charset=iso-8859-1")
                                    << answer(name.toLatin1());
        QTest::newRow("unknown charset read as UTF-8")
            << QByteArray("application/json; charset=x-unknown") << answer(name.toUtf8());
        QStringEncoder utf16(QStringConverter::Utf16LE);
        QTest::newRow("UTF-16LE") << QByteArray("application/json; charset=utf-16le")
                                  << QByteArray(utf16(QString::fromUtf8(answer(name.toUtf8()))));
    }

    void charsetDecidesDecoding()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);

        server->setAnswer({200, contentType, body});
        const VekClient client(server->baseUrl(), QStringLiteral("fake-key"));
        const QList<VekProject> projects = await(client.getProjects());
        QCOMPARE(projects, (QList<VekProject>{{QStringLiteral("p1"), QStringLiteral("Logística")}}));
    }

    // The sign-in of an unbound client: only the content type and the key, and the body byte for
    // byte, with the password exactly as typed.
    void loginWire()
    {
        server->setAnswer({200, "application/json",
                           R"({"data":{"login":{"id":"u1","token":"fake-token","email":"joão@exemplo.test",)"
                           R"("corporationId":"c1","name":"João","avatarUrl":"avatars/j.png"}}})"});
        const VekClient client(server->baseUrl(), QStringLiteral("fake-key-1"));

        const VekSession session =
            await(client.login(QStringLiteral(" joão@exemplo.test"), QStringLiteral("  fake pass  ")));

        QVERIFY(session == (VekSession{QStringLiteral("u1"), QStringLiteral("fake-token"),
                                       QStringLiteral("joão@exemplo.test"), QStringLiteral("c1"),
                                       QStringLiteral("João"), QStringLiteral("avatars/j.png")}));
        QCOMPARE(server->requests.size(), 1);
        const ScriptedServer::Request &request = server->requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/graphql"));
        QCOMPARE(ownHeaderNames(request), (QList<QByteArray>{"Content-Type", "X-Varnholt-Key"}));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(request.header("X-Varnholt-Key") == "fake-key-1");
        QVERIFY(request.body == loginBody);
    }

    // A bound client adds the corporation and the token, in that order, after the key.
    void boundGetContractsWire()
    {
        server->setAnswer({200, "application/json", R"({"data":{"contracts":[]}})"});
        VekSession session;
        session.token = QStringLiteral("fake-token-2");
        session.corporationId = QStringLiteral("corp-1");
        const VekClient client =
            VekClient(server->baseUrl(), QStringLiteral("fake-key-2")).withSession(session);

        QVERIFY(await(client.getContracts(QStringLiteral("proj-1"), true)).isEmpty());

        QCOMPARE(server->requests.size(), 1);
        const ScriptedServer::Request &request = server->requests.first();
        QCOMPARE(ownHeaderNames(request),
                 (QList<QByteArray>{"Content-Type", "X-Varnholt-Key", "X-Corporation-Id", "X-Auth-Token"}));
        QVERIFY(request.header("X-Varnholt-Key") == "fake-key-2");
        QCOMPARE(request.header("X-Corporation-Id"), QByteArray("corp-1"));
        QVERIFY(request.header("X-Auth-Token") == "fake-token-2");
        QVERIFY(!request.hasHeader("Cookie"));
        QCOMPARE(request.body, globalContractsBody);
    }

    void headerPresence_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("sessionJson"); // empty: an unbound client
        QTest::addColumn<QList<QByteArray>>("names");

        QTest::newRow("unbound, empty key")
            << QString() << QByteArray() << QList<QByteArray>{"Content-Type", "X-Varnholt-Key"};
        QTest::newRow("session without corporation")
            << "fake-key" << QByteArray(R"({"id":"u","token":"fake-token","email":"e@x.test"})")
            << QList<QByteArray>{"Content-Type", "X-Varnholt-Key", "X-Auth-Token"};
        QTest::newRow("session without token: empty token header")
            << "fake-key" << QByteArray(R"({"id":"u","corporationId":"c"})")
            << QList<QByteArray>{"Content-Type", "X-Varnholt-Key", "X-Corporation-Id", "X-Auth-Token"};
    }

    void headerPresence()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, sessionJson);
        QFETCH(QList<QByteArray>, names);

        server->setAnswer({200, "application/json", projectsAnswer});
        VekClient client(server->baseUrl(), key);
        std::optional<VekSession> session;
        if (!sessionJson.isEmpty()) {
            session = VekSession::fromJson(nlohmann::ordered_json::parse(sessionJson.toStdString()));
            client = client.withSession(*session);
        }
        await(client.getProjects());

        const ScriptedServer::Request &request = server->requests.last();
        QCOMPARE(ownHeaderNames(request), names);
        QVERIFY(request.header("X-Varnholt-Key") == key.toUtf8());
        if (session)
            QVERIFY(request.header("X-Auth-Token") == session->token.toUtf8());
    }

    void operations_data()
    {
        QTest::addColumn<int>("index");
        const QList<OperationCase> cases = operationCases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(cases[i].name) << i;
    }

    // Every operation's variables, in order, with nulls; and how it reads its answer.
    void operations()
    {
        QFETCH(int, index);
        const OperationCase operation = operationCases().at(index);
        server->setAnswer({200, "application/json", operation.answer});
        VekSession session;
        session.token = QStringLiteral("fake-token");
        const VekClient client =
            VekClient(server->baseUrl(), QStringLiteral("fake-key")).withSession(session);

        const vektest::Caught caught = operation.call(client);

        QCOMPARE(caught.type, operation.failureType);
        QCOMPARE(caught.text, operation.failureText);
        QCOMPARE(server->requests.size(), 1);
        const auto body = nlohmann::ordered_json::parse(server->requests.first().body.toStdString());
        QCOMPARE(QByteArray::fromStdString(body.at("variables").dump()), operation.variables);
    }

    void withSessionKeepsTheReceiverAndTheManager()
    {
        const VekClient unbound(server->baseUrl(), QStringLiteral("fake-key"));
        const VekSession session{QStringLiteral("u"), QStringLiteral("fake-token"),
                                 QString(),           std::nullopt,
                                 std::nullopt,        std::nullopt};
        const VekClient bound = unbound.withSession(session);

        QVERIFY(!unbound.authToken().has_value());
        QVERIFY(!bound.corporationId().has_value());
        QVERIFY(bound.authToken() == session.token);
        QCOMPARE(bound.baseUrl(), unbound.baseUrl());
        QVERIFY(bound.varnholtKey() == unbound.varnholtKey());
        QCOMPARE(bound.httpClient(), unbound.httpClient());
    }

    // One manager for the whole application, whichever screen makes the client; a client given
    // its own keeps it through withSession().
    void clientsShareTheApplicationsManager()
    {
        QNetworkAccessManager *shared = applicationNetwork();
        QVERIFY(shared);
        QCOMPARE(shared->parent(), QCoreApplication::instance());
        QCOMPARE(VekClient(server->baseUrl(), QStringLiteral("a")).httpClient(), shared);
        QCOMPARE(VekClient(QStringLiteral("http://elsewhere.test"), QStringLiteral("b")).httpClient(), shared);

        QNetworkAccessManager own;
        const VekClient client(server->baseUrl(), QStringLiteral("fake-key"), {}, {}, &own);
        QCOMPARE(client.withSession(VekSession{}).httpClient(), &own);
    }

    // A client whose manager is gone fails at once and sends nothing.
    void managerGoneFailsWithoutSending()
    {
        auto own = std::make_unique<QNetworkAccessManager>();
        const VekClient client(server->baseUrl(), QStringLiteral("fake-key"), {}, {}, own.get());
        own.reset();

        const vektest::Caught caught = failureOf(client.getProjects());
        QCOMPARE(caught.type, QStringLiteral("TransportFailure"));
        QCOMPARE(caught.text, QStringLiteral("This client has no HTTP client"));
        QVERIFY(server->requests.isEmpty());
    }

    // The endpoint is the base URL followed by "/graphql", with one slash between them whether or
    // not the base URL ends in one (a double slash reaches another route on many servers); a path
    // prefix stays. Seen in the request line itself, which a parsing server would normalise.
    void endpointInTheRequestLine_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("requestLine");
        QTest::newRow("no path") << QString() << QByteArray("POST /graphql HTTP/1.1");
        QTest::newRow("trailing slash") << "/" << QByteArray("POST /graphql HTTP/1.1");
        QTest::newRow("path prefix") << "/api" << QByteArray("POST /api/graphql HTTP/1.1");
        QTest::newRow("path prefix and trailing slash") << "/api/" << QByteArray("POST /api/graphql HTTP/1.1");
    }

    void endpointInTheRequestLine()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, requestLine);
        RawHttpServer raw;
        QVERIFY(raw.start());

        QVERIFY(await(VekClient(raw.baseUrl() + suffix, QStringLiteral("fake-key")).getProjects()).isEmpty());

        QCOMPARE(raw.requests.size(), 1);
        QCOMPARE(raw.requests.first().requestLine, requestLine);
    }

    // A backend that reads the request and closes the connection without answering may or may
    // not have acted on it: the call fails, and the request is not sent again behind the user's
    // back (a second "Salvar" would create a second contract).
    // A backend that reads the request and closes the connection without answering may or may
    // not have acted on it: the call fails, and the request is not sent again behind the user's
    // back (a second "Salvar" would create a second contract).
    void closedWithoutAnswerIsNotResent()
    {
        RawHttpServer raw(RawHttpServer::Reply::CloseWithoutAnswer);
        QVERIFY(raw.start());
        const Contract contract{.name = QStringLiteral("Uma vez")};

        const vektest::Caught caught =
            failureOf(VekClient(raw.baseUrl(), QStringLiteral("fake-key")).createContract(contract));

        QCOMPARE(caught.type, QStringLiteral("TransportFailure"));
        QCOMPARE(caught.text, QStringLiteral("The connection ended before an answer arrived; the request "
                                             "was not sent again"));
        QTest::qWait(200); // a resend would be on its way by now
        QCOMPARE(raw.requests.size(), 1);
        QVERIFY(raw.requests.first().body.contains("Uma vez"));
    }

    // An answer that never ends is cut once it passes the limit, long before it could use up the
    // memory (without the limit it grows by about 150 MB a second until the allocation fails); the
    // server then sees the client go, not much past the limit.
    void endlessAnswerIsCutAtTheLimit()
    {
        RawHttpServer raw(RawHttpServer::Reply::Endless);
        QVERIFY(raw.start());
        raw.streamLimit = qint64(192) << 20;

        const vektest::Caught caught =
            failureOf(VekClient(raw.baseUrl(), QStringLiteral("fake-key")).getProjects());

        QCOMPARE(caught.type, QStringLiteral("TransportFailure"));
        QCOMPARE(caught.text,
                 QStringLiteral("A resposta do varnholt_bff passou de 128 MiB e foi interrompida"));
        QVERIFY2(raw.streamed < raw.streamLimit, qPrintable(QString::number(raw.streamed.load())));
    }

    // The limit holds however long the UI thread is kept from reading: Qt's HTTP thread waits
    // once the reply holds its share instead of reading on into memory. Here the UI thread is kept
    // busy at every turn of its event loop until the server has written far past the limit or can
    // write nothing more because the client takes nothing; an unbounded reply reaches the former,
    // holding all of it, before the size is ever checked.
    void endlessAnswerStaysBoundedWhileTheUiThreadIsBusy()
    {
        if (residentBytes() == 0)
            QSKIP("This system does not say how much memory a process holds");
        constexpr qint64 farPastTheLimit = maxAnswerBytes * 3;
        RawHttpServerThread raw(RawHttpServer::Reply::EndlessChunked, farPastTheLimit + maxAnswerBytes);
        QVERIFY(raw.start());
        const qint64 before = residentBytes();
        qint64 peak = before;
        QTimer busy;
        busy.setInterval(0);
        connect(&busy, &QTimer::timeout, this, [&] {
            for (qint64 seen = -1; raw.streamed() != seen && raw.streamed() < farPastTheLimit;) {
                seen = raw.streamed();
                QThread::msleep(20);
                peak = std::max(peak, residentBytes());
            }
        });
        busy.start();

        const vektest::Caught caught = failureOf(
            VekClient(raw.baseUrl(), QStringLiteral("fake-key")).login(QStringLiteral("a@b"), QStringLiteral("x")));
        busy.stop();

        QCOMPARE(caught.type, QStringLiteral("TransportFailure"));
        QCOMPARE(caught.text,
                 QStringLiteral("A resposta do varnholt_bff passou de 128 MiB e foi interrompida"));
        // The body of ours up to the limit, the reply's share, what the sockets hold: well under
        // twice the limit.
        QVERIFY2(peak - before < 2 * maxAnswerBytes,
                 qPrintable(QStringLiteral("grew by %1 MiB").arg((peak - before) >> 20)));
    }

    // An answer that stops coming, or never starts, ends the call once nothing arrived for the
    // idle period, so that the screen waiting for it is free again; and the request is not sent
    // again.
    void silentAnswerGivesUp_data()
    {
        QTest::addColumn<RawHttpServer::Reply>("reply");
        QTest::newRow("nothing at all") << RawHttpServer::Reply::Silent;
        QTest::newRow("stalls after a part of the body") << RawHttpServer::Reply::StallMidAnswer;
    }

    void silentAnswerGivesUp()
    {
        QFETCH(RawHttpServer::Reply, reply);
        RawHttpServer raw(reply);
        QVERIFY(raw.start());
        const VekClient client = VekClient(raw.baseUrl(), QStringLiteral("fake-key"))
                                     .withIdleTimeout(std::chrono::milliseconds(300));

        const vektest::Caught caught =
            boundedFailureOf(client.createContract(Contract{.name = QStringLiteral("x")}));

        QCOMPARE(caught.type, QStringLiteral("TransportFailure"));
        QCOMPARE(caught.text,
                 QStringLiteral("O varnholt_bff não enviou nada por 300 ms; a operação foi interrompida"));
        QCOMPARE(raw.requests.size(), 1);
    }

    // The idle period counts from the last byte, not from the request: an answer slower than the
    // period as a whole, whose bytes keep coming, is read.
    void slowAnswerThatKeepsComingIsRead()
    {
        RawHttpServer raw(RawHttpServer::Reply::Trickle);
        QVERIFY(raw.start());
        const VekClient client = VekClient(raw.baseUrl(), QStringLiteral("fake-key"))
                                     .withIdleTimeout(std::chrono::milliseconds(1500));

        QVERIFY(await(client.getProjects()).isEmpty());
    }

    // The idle period a client starts with is the one real use needs, and a bound client keeps it.
    void idleTimeoutTravelsWithTheClient()
    {
        const VekClient client(server->baseUrl(), QStringLiteral("fake-key"));
        QVERIFY(client.idleTimeout() == std::chrono::seconds(120));
        const VekClient shortened = client.withIdleTimeout(std::chrono::milliseconds(300));
        QVERIFY(shortened.withSession(VekSession{}).idleTimeout() == std::chrono::milliseconds(300));
        QVERIFY(client.idleTimeout() == std::chrono::seconds(120));
    }

    // A backend that sends the client round in circles: the failure says so, as the other
    // failures of the connection do. Qt gives up at its limit of redirects or, at times, a few
    // redirects in, and has no words for either.
    void redirectLoop_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("307") << 307;
        QTest::newRow("308") << 308;
    }

    void redirectLoop()
    {
        QFETCH(int, status);
        server->setAnswer(
            {status, "text/plain", "de novo", (server->baseUrl() + QStringLiteral("/graphql")).toUtf8()});

        for (int run = 0; run < 5; ++run) {
            const vektest::Caught caught =
                failureOf(VekClient(server->baseUrl(), QStringLiteral("fake-key")).getProjects());
            QCOMPARE(caught.type, QStringLiteral("TransportFailure"));
            QCOMPARE(caught.text,
                     QStringLiteral(
                         "O varnholt_bff redirecionou a requisição vezes demais; ela foi interrompida"));
        }
    }

    void unusableUrl_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("text"); // empty: Qt's own wording
        QTest::newRow("empty") << QString()
                               << R"(Invalid URL "/graphql": expected an http or https address with a host)";
        QTest::newRow("no scheme")
            << "localhost:4000"
            << R"(Invalid URL "localhost:4000/graphql": expected an http or https address with a host)";
        QTest::newRow("file")
            << "file:///etc"
            << "Invalid URL \"file:///etc/graphql\": expected an http or https address with a host";
        QTest::newRow("bad host") << "http://exa mple.test" << QString();
        QTest::newRow("port out of range") << "http://127.0.0.1:99999" << QString();
    }

    void unusableUrl()
    {
        QFETCH(QString, baseUrl);
        QFETCH(QString, text);
        const vektest::Caught caught =
            failureOf(VekClient(baseUrl, QStringLiteral("fake-key")).getProjects());
        QCOMPARE(caught.type, QStringLiteral("TransportFailure"));
        if (text.isEmpty())
            QVERIFY2(caught.text.startsWith(QLatin1String("Invalid URL: ")), qPrintable(caught.text));
        else
            QCOMPARE(caught.text, text);
    }

    // A line break in a header value would let the value write headers of its own.
    void headerValueWithLineBreakIsRefused()
    {
        const VekClient client(server->baseUrl(), QStringLiteral("fake\r\nX-Injected: 1"));
        const vektest::Caught caught = failureOf(client.getProjects());
        QCOMPARE(caught.type, QStringLiteral("TransportFailure"));
        QCOMPARE(caught.text,
                 QStringLiteral("Invalid value for header X-Varnholt-Key: it contains a line break"));
        QVERIFY(server->requests.isEmpty());
    }

    // The key and the token go to the backend the user typed in, and nowhere else: a redirect to
    // another origin (here another port) ends the request before anything is sent there.
    void redirectElsewhereIsNotFollowed_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("307") << 307;
        QTest::newRow("308") << 308;
    }

    void redirectElsewhereIsNotFollowed()
    {
        QFETCH(int, status);
        ScriptedServer elsewhere;
        QVERIFY(elsewhere.start());
        elsewhere.setAnswer({200, "application/json", "{\"data\":{\"projects\":[]}}", {}});
        server->setAnswer(
            {status, "text/plain", "moved", (elsewhere.baseUrl() + QStringLiteral("/graphql")).toUtf8()});

        vek::VekSession session;
        session.token = QStringLiteral("redirect-token");
        const VekClient client =
            VekClient(server->baseUrl(), QStringLiteral("redirect-key")).withSession(session);
        const vektest::Caught caught = failureOf(client.getProjects());
        QCOMPARE(caught.type, QStringLiteral("TransportFailure"));
        QVERIFY2(!caught.text.isEmpty(), "the failure has a readable text");
        QCOMPARE(server->requests.size(), 1);
        QVERIFY(elsewhere.requests.isEmpty());
    }

    void refusedConnection()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close(); // nothing listens there any more

        const VekClient client(QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("fake-key"));
        const vektest::Caught caught = failureOf(client.getProjects());
        QCOMPARE(caught.type, QStringLiteral("TransportFailure"));
        QCOMPARE(caught.text, QStringLiteral("Connection refused"));
    }

    // A certificate nobody vouches for ends the request; it is never waved through.
    void untrustedCertificateFails()
    {
        QFile certFile(QStringLiteral(VEK_SOURCE_DIR "/tests/backend/fixtures/test-only-cert.pem"));
        QFile keyFile(QStringLiteral(VEK_SOURCE_DIR "/tests/backend/fixtures/test-only-key.pem"));
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        ScriptedServer tlsServer;
        tlsServer.sslSetup(QSslCertificate(&certFile), QSslKey(&keyFile, QSsl::Ec));
        QVERIFY(tlsServer.start());
        tlsServer.setAnswer({200, "application/json", projectsAnswer});

        const VekClient client(QStringLiteral("https://127.0.0.1:%1").arg(tlsServer.port()),
                               QStringLiteral("fake-key"));
        const vektest::Caught caught = failureOf(client.getProjects());
        QCOMPARE(caught.type, QStringLiteral("TransportFailure"));
        QVERIFY2(caught.text.contains(QLatin1String("self-signed")), qPrintable(caught.text));
        QVERIFY(tlsServer.requests.isEmpty());
    }

    // A screen may drop its client while a request is under way: the operation still completes,
    // whether or not anyone awaits it, and the manager is not the client's to take along.
    void clientDroppedInFlight()
    {
        server->setAnswer({200, "application/json", projectsAnswer});
        server->setHolding(true);

        QNetworkAccessManager own;
        QSignalSpy finished(&own, &QNetworkAccessManager::finished);
        std::optional<QCoro::Task<QList<VekProject>>> awaited;
        {
            const VekClient client(server->baseUrl(), QStringLiteral("fake-key"), {}, {}, &own);
            awaited = client.getProjects();
            client.withSession(VekSession{}).getProjects(); // started and never awaited
        }
        QVERIFY(QTest::qWaitFor([&] { return server->heldCount() == 2; }));
        server->release();

        QCOMPARE(await(std::move(*awaited)).size(), 1);
        QVERIFY(QTest::qWaitFor([&] { return finished.count() == 2; }));
    }

    // The operation that asked for a reply deletes it when it ends, however it ends; the
    // application's manager lives on, so a reply left behind would stay for good.
    void replyDeletedWhateverTheOutcome_data()
    {
        QTest::addColumn<int>("status"); // 0: nothing listens
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        QTest::newRow("answer") << 200 << projectsAnswer << QString();
        QTest::newRow("HTTP error") << 500 << QByteArray("falhou") << "VekException";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "JsonFailure";
        QTest::newRow("refused connection") << 0 << QByteArray() << "TransportFailure";
    }

    void replyDeletedWhateverTheOutcome()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, type);
        QString baseUrl = server->baseUrl();
        if (status == 0) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        } else {
            server->setAnswer({status, "application/json", body});
        }
        QNetworkAccessManager own;
        QList<QPointer<QNetworkReply>> replies;
        connect(&own, &QNetworkAccessManager::finished, this,
                [&replies](QNetworkReply *reply) { replies.append(reply); });

        QCOMPARE(failureOf(VekClient(baseUrl, QStringLiteral("fake-key"), {}, {}, &own).getProjects()).type,
                 type);

        QCOMPARE(replies.size(), 1);
        QVERIFY(QTest::qWaitFor([&] { return replies.first().isNull(); }));
        QVERIFY(own.findChildren<QNetworkReply *>().isEmpty());
    }

private:
    std::unique_ptr<ScriptedServer> server;
};

QTEST_GUILESS_MAIN(TstVekClientTransport)
#include "tst_vek_client_transport.moc"

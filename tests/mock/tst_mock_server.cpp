// The mock server over real HTTP on 127.0.0.1: a fixture scope, a table of requests against it,
// and the behaviours that need more than one request (a Prefer that must not carry over, a scope
// replaced while serving, the limits, the log).
#include "http_exchange.h"
#include "mock/mock_route_table.h"
#include "mock/mock_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

// GCC 12 warns about members left to their defaults even in designated initialisers.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace vek;
using namespace vek::mock;
using Reply = HttpExchange::Reply;

namespace {

// The route is one string with the method and the path together, split by the server. The fixtures
// use that to try a method in lower case, both parameter styles ({id} and :cliente) and texts that
// are no route at all.
Contract rest(const QString &id, const QString &name, const QString &route)
{
    return Contract{.id = id, .name = name, .kind = ContractKind::Rest, .pathOrOperation = route};
}

// The operation is either the bare name (g1) or the name after its keyword, as in "query
// listarClientes" (g2). Both forms are asked for by the bare name in the table of requests.
Contract graphql(const QString &id, const QString &name, const QString &operation)
{
    return Contract{.id = id, .name = name, .kind = ContractKind::Graphql, .pathOrOperation = operation};
}

// The id is the contract's id and the name joined, for example "c1Resumo", so names have to differ
// within one contract for the ids to be unique. An unset status or body is not the same as 0 or an
// empty text: c6 leaves both unset to reach the defaults.
ContractExample example(const QString &contractId, const QString &name, std::optional<qint64> status,
                        std::optional<QString> body)
{
    return ContractExample{.id = contractId + name,
                           .contractId = contractId,
                           .name = name,
                           .responseExample = body,
                           .statusCode = status};
}

// The order matters. c1 stands before c8, which has the same route under another parameter name,
// and replacedScopeIsServedWithoutRestart() removes the first entry to let c8 answer. c1 also
// stands before c2, so a literal segment has to win by rule and not by position. c4 has no
// examples, which is the case answered with 501.
QList<Contract> fixtureContracts()
{
    return {
        rest("c1", "Buscar pedido", "GET /pedidos/{id}"),
        rest("c2", "Pedidos recentes", "GET /pedidos/recentes"),
        rest("c3", "Criar pedido do cliente", "post /clientes/:cliente/pedidos"),
        rest("c4", "Apagar pedido", "DELETE /pedidos/{id}"),
        rest("c5", "Erros", "GET /erros"),
        rest("c6", "Vazio", "GET /vazio"),
        rest("c7", "Itens do pedido", "GET /pedidos/{id}/itens?pagina=1"),
        rest("c8", "Outro buscar pedido", "GET /pedidos/{numero}"), // the same route: c1 answers
        rest("c9", "Sem rota", "pedidos sem método"),
        rest("c10", "Lugar", "GET /lugares/são paulo"), // not a path: a space inside
        rest("c11", "Cidade", "GET /cidades/São Paulo"),
        rest("c12", "Cidade exata", "GET /cidades/são"),
        rest("c13", "Estranho", "GET /estranho"),
        rest("c14", "Sem conteúdo", "PUT /pedidos/{id}/estado"),
        graphql("g1", "Buscar cliente", "buscarCliente"),
        graphql("g2", "Listar clientes", "query listarClientes"),
    };
}

// The order matters here too. The first example of c1 is a 404, so choosing the first 2xx differs
// from choosing the first of all, and two examples share status 200 so that a code alone does not
// reach "Resumo". The test that replaces the scope edits entry 1 by its index, so a new entry
// belongs after it.
QList<ContractExample> fixtureExamples()
{
    return {
        example("c1", "Pedido inexistente", 404, R"({"erro":"não existe"})"),
        example("c1", "Pedido encontrado", 200, R"({"id": 1, "nome": "Café"})"),
        example("c1", "Resumo", 200, "pedido 1, café"),
        example("c2", "Recentes", 200, "[]"),
        example("c3", "Criado", 201, R"({"id": 2})"),
        example("c5", "Falha", 500, R"({"erro":"falhou"})"),
        example("c5", "Indisponível", 503, "fora do ar"),
        example("c6", "Nada", std::nullopt, std::nullopt),
        example("c7", "Itens", 200, "[1, 2]"),
        example("c8", "Nunca", 200, "nunca servido"),
        example("c12", "São", 200, "são"),
        example("c13", "Status impossível", 99, "x"),
        example("c14", "Feito", 204, R"({"ignorado": true})"),
        example("g1", "Cliente", 200, R"({"data":{"cliente":{"id":"7"}}})"),
        example("g2", "Lista", 200, R"({"data":{"clientes":[]}})"),
        example("g2", "Sem permissão", 403, R"({"errors":[{"message":"negado"}]})"),
        example("gone", "Órfão", 200, "de um contrato fora do escopo"),
    };
}

// The contracts with the examples whose contractId names them; an example of a contract not among
// them is left out.
QList<ContractWithExamples> scopeOf(const QList<Contract> &contracts, const QList<ContractExample> &examples)
{
    // Both input orders are kept, since the first of two equal routes and the first 2xx example
    // are the ones expected to answer. A contract without examples stays in with an empty list:
    // the server must know the route to answer 501 and not 404.
    QList<ContractWithExamples> scope;
    for (const Contract &contract : contracts) {
        ContractWithExamples entry{contract, {}};
        for (const ContractExample &example : examples)
            if (example.contractId == contract.id)
                entry.examples.append(example);
        scope.append(entry);
    }
    return scope;
}

QByteArray graphqlBody(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A body that is not a JSON object gives an empty object, so a lookup in it finds nothing and the
// caller's check fails with a message.
QJsonObject jsonOf(const Reply &reply)
{
    return QJsonDocument::fromJson(reply.body).object();
}

} // namespace

// Qt Test runs init() before every test function and every data row, and cleanup() after it, so
// each starts with its own server on the fixture scope and no state passes between them. Tests
// that need other options call start() again on the running server, and must then read port()
// afresh.
class TstMockServer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MockServer> m_server;

    // Gives the server a scope and waits until it is the one served.
    bool serve(const QList<Contract> &contracts, const QList<ContractExample> &examples)
    {
        // The spy has to exist before setScope(). QSignalSpy::wait() counts only signals that come
        // in while it runs the event loop, so this relies on scopeServed arriving after setScope()
        // has returned. The result is false when ten seconds pass without one.
        QSignalSpy served(m_server.get(), &MockServer::scopeServed);
        m_server->setScope(scopeOf(contracts, examples));
        return served.wait(10000);
    }

    // Uses a connection of its own for each call and closes it on return, so nothing a connection
    // remembers can affect the next request. Tests about a shared connection hold an HttpExchange
    // themselves.
    std::optional<Reply> ask(const QByteArray &request)
    {
        HttpExchange exchange;
        if (!exchange.open(quint16(m_server->port())))
            return std::nullopt;
        return exchange.ask(request);
    }

private slots:
    void init()
    {
        m_server = std::make_unique<MockServer>();
        // The scope is served before the server starts listening, so the first request of a test
        // already finds its routes.
        QVERIFY(serve(fixtureContracts(), fixtureExamples()));
        MockServerOptions options;
        // With port 0 the system picks a free port, so runs side by side do not collide. The real
        // number is known only after start(), from port().
        options.port = 0;
        QVERIFY2(m_server->start(options), qPrintable(m_server->errorText()));
        QVERIFY(m_server->port() > 0);
    }

    // Qt Test calls this after a failed test as well, so a server does not outlive the test it was
    // made for.
    void cleanup() { m_server.reset(); }

    // Each row is one request on a new connection with the answer it must get. Rows do not depend
    // on one another, so one can be added or moved freely, but a change to the fixtures can alter
    // the expected answer of several.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        // The whole body; or, after a "~", words of the JSON refusal ("erro" and what it lists).
        QTest::addColumn<QByteArray>("body");

        using H = HttpExchange;
        const QByteArray json = "application/json";
        const QByteArray text = "text/plain; charset=utf-8";
        // The second example of c1, with its space after each colon: the comparison is byte for
        // byte, so the server has to send the text as it is stored and not write the JSON anew.
        const QByteArray found = R"({"id": 1, "nome": "Café"})";
        const QByteArray missing = R"({"erro":"não existe"})";

        // Routing.
        QTest::newRow("a parameter matches any segment, first 2xx example")
            << H::request("GET", "/pedidos/42") << 200 << json << found;
        // c2 comes after c1 in the fixtures, and /pedidos/{id} would match this path too, so
        // taking the first match would give the wrong answer.
        QTest::newRow("a literal segment wins over a parameter")
            << H::request("GET", "/pedidos/recentes") << 200 << json << QByteArray("[]");
        // The query holds a slash on purpose. Were the target split into segments before the query
        // is cut off, it would have three segments and miss the two of c2.
        QTest::newRow("the query string takes no part")
            << H::request("GET", "/pedidos/recentes?limite=5&pedidos/1") << 200 << json << QByteArray("[]");
        QTest::newRow("a contract's own query string takes no part either")
            << H::request("GET", "/pedidos/9/itens") << 200 << json << QByteArray("[1, 2]");
        QTest::newRow("a :name segment, a method written in lower case")
            << H::request("POST", "/clientes/7/pedidos", {}, "{}") << 201 << json
            << QByteArray(R"({"id": 2})");
        QTest::newRow("a trailing slash is the same path")
            << H::request("GET", "/pedidos/recentes/") << 200 << json << QByteArray("[]");
        // %C3%A3 is "ã" in UTF-8, while the contract has the letter itself. The body "são" is not
        // JSON, hence the text content type.
        QTest::newRow("segments are compared percent-decoded")
            << H::request("GET", "/cidades/s%C3%A3o") << 200 << text << QByteArray("são");
        // The route of c7 has three segments as well, but its last one is the literal "itens", so
        // nothing matches. The refusal still suggests the shorter route.
        QTest::newRow("a parameter takes one segment, not two")
            << H::request("GET", "/pedidos/1/2") << 404 << json << QByteArray("~GET /pedidos/{id}");
        // GET and DELETE exist for this path. The answer is still 404 and not 405, as the method
        // is part of the route.
        QTest::newRow("another method on a known path")
            << H::request("PUT", "/pedidos/42") << 404 << json
            << QByteArray("~Nenhum contrato responde a PUT /pedidos/42.");
        QTest::newRow("no route: the nearest routes")
            << H::request("GET", "/pedidoz/1") << 404 << json << QByteArray("~GET /pedidos/{id}");
        // c4 is known but has no example to send, which 501 keeps apart from the 404 of an unknown
        // route.
        QTest::newRow("a route without examples")
            << H::request("DELETE", "/pedidos/42") << 501 << json
            << QByteArray("~O contrato “Apagar pedido” não tem exemplos.");

        // The choice of example.
        QTest::newRow("Prefer code") << H::request("GET", "/pedidos/42", "Prefer: code=404\r\n") << 404
                                     << json << missing;
        // The quotes are needed because a bare token in Prefer cannot hold a space.
        QTest::newRow("Prefer example, quoted with a space")
            << H::request("GET", "/pedidos/42", "Prefer: example=\"Pedido inexistente\"\r\n") << 404 << json
            << missing;
        QTest::newRow("Prefer example, a token; a text body is text/plain")
            << H::request("GET", "/pedidos/42", "Prefer: example=Resumo\r\n") << 200 << text
            << QByteArray("pedido 1, café");
        // A comma separates the preferences here and a semicolon joins the example to the code;
        // both must be read, and return=minimal passed over. The code alone would pick "Pedido
        // encontrado", the first example with 200, so getting "Resumo" shows that the two are
        // combined.
        QTest::newRow("Prefer code and example together")
            << H::request("GET", "/pedidos/42", "Prefer: return=minimal, code=200; example=Resumo\r\n") << 200
            << text << QByteArray("pedido 1, café");
        QTest::newRow("x-mock-response-code")
            << H::request("GET", "/pedidos/42", "x-mock-response-code: 404\r\n") << 404 << json << missing;
        // The name comes from one header and the code from the other, and both hold. "Resumo"
        // exists only with status 200, so asking for it with 404 matches nothing and is refused,
        // instead of one of the two being dropped.
        QTest::newRow("x-mock-response-name, over Prefer")
            << H::request("GET", "/pedidos/42", "Prefer: code=404\r\nX-Mock-Response-Name: Resumo\r\n") << 404
            << json << QByteArray("~tem o nome “Resumo” e o status 404");
        // The value of this header is the whole name, so it needs no quotes around the space.
        QTest::newRow("x-mock-response-name with a space")
            << H::request("GET", "/pedidos/42", "x-mock-response-name: Pedido inexistente\r\n") << 404 << json
            << missing;
        // The expected piece is compact JSON, so this row also fixes the spacing and the key order
        // of the listed examples.
        QTest::newRow("Prefer names no example: which exist")
            << H::request("GET", "/pedidos/42", "Prefer: example=Nada\r\n") << 404 << json
            << QByteArray("~"
                          R"({"nome":"Pedido encontrado","status":200})");
        QTest::newRow("Prefer a code no example has")
            << H::request("GET", "/pedidos/42", "Prefer: code=418\r\n") << 404 << json
            << QByteArray("~Nenhum exemplo do contrato “Buscar pedido” tem o status 418.");
        // The refusal repeats the value as it was sent, in quotes, where a numeric code such as
        // 418 appears without them.
        QTest::newRow("Prefer a code that is not a number")
            << H::request("GET", "/pedidos/42", "Prefer: code=abc\r\n") << 404 << json
            << QByteArray("~tem o status “abc”.");
        // c5 has only a 500 and a 503, so the choice falls back to the order of the examples.
        QTest::newRow("no 2xx example: the first")
            << H::request("GET", "/erros") << 500 << json << QByteArray(R"({"erro":"falhou"})");
        QTest::newRow("no status and no body: 200, empty, text")
            << H::request("GET", "/vazio") << 200 << text << QByteArray();

        // HTTP status codes have three digits, so 99 cannot go on the wire. The server answers
        // with its own 500 and names the example at fault.
        QTest::newRow("a status no server can answer")
            << H::request("GET", "/estranho") << 500 << json
            << QByteArray("~O exemplo “Status impossível” tem o status 99, que não se pode responder.");
        // The example does hold a body, {"ignorado": true}. Its content type still comes through,
        // but the text is left out because a 204 has no content.
        QTest::newRow("204 carries no body")
            << H::request("PUT", "/pedidos/1/estado", {}, "{}") << 204 << json << QByteArray();

        // GraphQL.
        QTest::newRow("GraphQL by operationName")
            << H::request(
                   "POST", "/graphql", {},
                   graphqlBody({{"operationName", "buscarCliente"},
                                {"query", "query buscarCliente { cliente { id } } query outra { x }"}}))
            << 200 << json << QByteArray(R"({"data":{"cliente":{"id":"7"}}})");
        // The document would mislead a plain search for words: the name first stands in a comment,
        // a string argument contains "query x", and a fragment follows the operation. The one real
        // operation is listarClientes. The target also has a query string, which must not hide the
        // GraphQL path.
        QTest::newRow("GraphQL by the operation in the document")
            << H::request("POST", "/graphql?x=1", {},
                          graphqlBody({{"query",
                                        "# listarClientes é a única\nquery listarClientes($n: Int = 2) "
                                        "{ clientes(filtro: \"query x\") { id } }\nfragment F on C { id }"}}))
            << 200 << json << QByteArray(R"({"data":{"clientes":[]}})");
        QTest::newRow("GraphQL with Prefer")
            << H::request("POST", "/graphql", "Prefer: code=403\r\n",
                          graphqlBody({{"query", "query listarClientes { clientes { id } }"}}))
            << 403 << json << QByteArray(R"({"errors":[{"message":"negado"}]})");
        // Only the case of the first letter differs. The refusal lists the near match in the form
        // "graphql name", not as a method and path.
        QTest::newRow("GraphQL operation names are exact")
            << H::request("POST", "/graphql", {}, graphqlBody({{"operationName", "BuscarCliente"}})) << 404
            << json << QByteArray("~graphql buscarCliente");
        QTest::newRow("GraphQL anonymous operation")
            << H::request("POST", "/graphql", {}, graphqlBody({{"query", "{ clientes { id } }"}})) << 404
            << json << QByteArray("~Nenhum contrato responde a POST /graphql.");
        // Both operations have a contract, so there is no telling which is meant; the request is
        // refused instead of the first one being taken.
        QTest::newRow("GraphQL two operations and no operationName")
            << H::request("POST", "/graphql", {},
                          graphqlBody({{"query", "query buscarCliente { a } query listarClientes { b }"}}))
            << 404 << json << QByteArray("~rotasProximas");
        // The text is a valid GraphQL document naming a known operation, but the server reads the
        // operation from a JSON object only.
        QTest::newRow("GraphQL body that is not JSON")
            << H::request("POST", "/graphql", {}, "query buscarCliente { a }") << 404 << json
            << QByteArray("~rotasProximas");
        // The operation in the query string is not looked at, because GraphQL contracts answer to
        // POST.
        QTest::newRow("GraphQL on GET") << H::request("GET", "/graphql?operationName=buscarCliente") << 404
                                        << json << QByteArray("~rotasProximas");

        // CORS preflight, and what is not HTTP.
        QTest::newRow("CORS preflight")
            << H::request("OPTIONS", "/qualquer",
                          "Origin: http://localhost:3000\r\nAccess-Control-Request-Method: GET\r\n"
                          "Access-Control-Request-Headers: prefer, x-mock-response-code\r\n")
            << 204 << QByteArray() << QByteArray();
        // The blank line completes the head, so the server refuses the protocol name at once and
        // does not wait for more.
        QTest::newRow("not HTTP") << QByteArray("GET /pedidos/1 HTTZ/1.1\r\n\r\n") << 400 << json
                                  << QByteArray("~não é HTTP válido");
    }

    void answers()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);

        std::optional<Reply> reply = ask(request);
        // Has to come before the reply is used: a failed QVERIFY returns from the test, so an
        // empty optional is not dereferenced below.
        QVERIFY(reply);
        QCOMPARE(reply->status, status);
        // A header that is absent gives an empty value, which is what the preflight row expects.
        QCOMPARE(reply->headers.value("content-type"), contentType);
        // Checked for refusals and the 400 too: without this header a browser would hide the
        // answer from a page of another origin.
        QCOMPARE(reply->headers.value("access-control-allow-origin"), QByteArray("*"));
        // For "~rotasProximas" the body must be JSON with "erro" and contain the word
        // rotasProximas somewhere. An exact body starting with "~" could not be expressed in this
        // table.
        if (body.startsWith('~')) {
            QVERIFY2(jsonOf(*reply).contains("erro"), reply->body.constData());
            QVERIFY2(reply->body.contains(body.mid(1)), reply->body.constData());
        } else {
            QCOMPARE(reply->body, body);
        }
    }

    // Refusals are meant to help the caller find the right request, so their lists are checked as
    // data here and not as pieces of text. "/pedidoz/1" is one letter away from c1's route, which
    // must come first of the three suggested, though the fixtures hold more routes than that. The
    // examples are listed in the order of the scope.
    void refusalsNameWhatExists()
    {
        std::optional<Reply> noRoute = ask(HttpExchange::request("GET", "/pedidoz/1"));
        QVERIFY(noRoute);
        QJsonArray nearest = jsonOf(*noRoute).value("rotasProximas").toArray();
        QCOMPARE(nearest.size(), 3);
        QCOMPARE(nearest.at(0).toString(), QStringLiteral("GET /pedidos/{id}"));

        std::optional<Reply> noExample =
            ask(HttpExchange::request("GET", "/pedidos/1", "Prefer: example=X\r\n"));
        QVERIFY(noExample);
        QJsonArray names;
        for (const QJsonValue &item : jsonOf(*noExample).value("exemplos").toArray())
            names.append(item.toObject().value("nome"));
        QCOMPARE(names, QJsonArray({"Pedido inexistente", "Pedido encontrado", "Resumo"}));
    }

    // The bodies of the requests turned away before routing, word for word, with the headers
    // of every other refusal.
    void refusalBodies_data()
    {
        QTest::addColumn<int>("why");
        // The limit goes into the sentence, in the largest unit that fits it: 16 * 1024 is written
        // as 16 KiB and 1024 * 1024 as 1 MiB.
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("connections") << int(MockRefusal::OverConnectionLimit) << 256 << 503
                                     << u"O servidor de exemplos já tem 256 conexões abertas; tente de novo "
                                        "quando uma fechar."_qs;
        QTest::newRow("head") << int(MockRefusal::HeadersTooLarge) << 16 * 1024 << 431
                              << u"A linha do pedido e os cabeçalhos passam de 16 KiB."_qs;
        QTest::newRow("body") << int(MockRefusal::BodyTooLarge) << 1024 * 1024 << 413
                              << u"O corpo do pedido passa de 1 MiB."_qs;
        // 1500 is not a multiple of 1024, so rounding to 1 KiB would misstate the limit; the text
        // falls back to bytes.
        QTest::newRow("body of odd size")
            << int(MockRefusal::BodyTooLarge) << 1500 << 413 << u"O corpo do pedido passa de 1500 bytes."_qs;
        // This sentence has no limit in it, so the 0 only fills the column.
        QTest::newRow("not HTTP") << int(MockRefusal::NotHttp) << 0 << 400
                                  << u"O pedido não é HTTP válido."_qs;
    }

    void refusalBodies()
    {
        QFETCH(int, why);
        QFETCH(int, limit);
        QFETCH(int, status);
        QFETCH(QString, text);
        // Built straight from the table's code with no server or socket, which lets each reason be
        // tried without provoking it. The enum travels through the data table as an int and is
        // cast back here.
        const MockAnswer refusal = MockRouteTable::refusal(MockRefusal(why), size_t(limit));
        QCOMPARE(refusal.status, status);
        // Whole objects are compared, so a refusal of this kind has "erro" and no other key.
        QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(refusal.body)).object(),
                 (QJsonObject{{u"erro"_qs, text}}));
        // A table with no contracts refuses any route, so its answer supplies the headers that the
        // early refusals have to share.
        const MockAnswer routed = MockRouteTable({}, {}).answer(MockRequest{.method = "GET", .target = "/x"});
        QCOMPARE(refusal.headers, routed.headers);
    }

    // The browser sends the real request only if the preflight allows its headers, so the header
    // asked for has to come back in the answer. Without it a page could not use Prefer.
    void preflightAllowsTheAskedHeaders()
    {
        std::optional<Reply> reply =
            ask(HttpExchange::request("OPTIONS", "/pedidos/1",
                                      "Origin: http://a\r\nAccess-Control-Request-Method: GET\r\n"
                                      "Access-Control-Request-Headers: prefer\r\n"));
        QVERIFY(reply);
        QCOMPARE(reply->headers.value("access-control-allow-headers"), QByteArray("prefer"));
        QVERIFY(reply->headers.value("access-control-allow-methods").contains("GET"));
    }

    void preferDoesNotCarryOver()
    {
        HttpExchange exchange;
        QVERIFY(exchange.open(quint16(m_server->port())));
        const QByteArray asked = HttpExchange::request("GET", "/pedidos/1", "Prefer: code=404\r\n");
        const QByteArray plain = HttpExchange::request("GET", "/pedidos/1");
        // Two rounds give 404, 200, 404, 200 on one connection. That shows a preference is
        // forgotten after its request, and also that a later one is still obeyed.
        for (int round = 0; round < 2; ++round) {
            std::optional<Reply> first = exchange.ask(asked);
            QVERIFY(first);
            QCOMPARE(first->status, 404);
            std::optional<Reply> next = exchange.ask(plain); // the same connection
            QVERIFY(next);
            QCOMPARE(next->status, 200);
            QCOMPARE(next->body, QByteArray(R"({"id": 1, "nome": "Café"})"));
        }
        // The same plain request on a new connection, in case the preference was kept by the
        // server and not by the connection.
        std::optional<Reply> elsewhere = ask(plain);
        QVERIFY(elsewhere);
        QCOMPARE(elsewhere->status, 200);
    }

    // The example carries the contractId "outro" but is placed in the entry of c1, and that
    // placement is what counts. scopeOf() would drop it for its id, so the scope is written out by
    // hand and serve() cannot be used.
    void anExampleAnswersForTheContractItCameWith()
    {
        QSignalSpy served(m_server.get(), &MockServer::scopeServed);
        m_server->setScope({{rest("c1", "Buscar pedido", "GET /pedidos/{id}"),
                             {example("outro", "Encontrado", 200, "pedido de c1")}}});
        QVERIFY(served.wait(10000));
        std::optional<Reply> reply = ask(HttpExchange::request("GET", "/pedidos/1"));
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);
        QCOMPARE(reply->body, QByteArray("pedido de c1"));
    }

    void replacedScopeIsServedWithoutRestart()
    {
        HttpExchange exchange; // kept open across the replacements
        QVERIFY(exchange.open(quint16(m_server->port())));
        int port = m_server->port();
        // Watches for a restart behind the scenes: at the end this must have counted nothing and
        // the port must be unchanged.
        QSignalSpy running(m_server.get(), &MockServer::runningChanged);

        // An edit: the example's body and status change.
        QList<ContractExample> examples = fixtureExamples();
        // Entry 1 is "Pedido encontrado" of c1, the example that a plain request gets.
        examples[1].responseExample = QStringLiteral(R"({"id": 1, "nome": "Chá"})");
        // 202 is still a 2xx, so the edited example stays the first choice ahead of "Resumo".
        examples[1].statusCode = 202;
        QVERIFY(serve(fixtureContracts(), examples));
        std::optional<Reply> edited = exchange.ask(HttpExchange::request("GET", "/pedidos/1"));
        QVERIFY(edited);
        QCOMPARE(edited->status, 202);
        QCOMPARE(edited->body, QByteArray(R"({"id": 1, "nome": "Chá"})"));

        // A deletion: the contract's route is gone, and the duplicate behind it now answers.
        QList<Contract> contracts = fixtureContracts();
        // Removes c1. Its examples go with it, as scopeOf() finds no contract for them, and c8
        // with the equivalent route takes over.
        contracts.removeFirst();
        QVERIFY(serve(contracts, examples));
        std::optional<Reply> deleted = exchange.ask(HttpExchange::request("GET", "/pedidos/1"));
        QVERIFY(deleted);
        QCOMPARE(deleted->body, QByteArray("nunca servido"));

        // Scopes one after another, faster than they are built: the newest is served.
        for (const char *name : {"Primeiro", "Segundo"}) {
            examples[1].responseExample = QString::fromUtf8(name);
            // Called directly, without the wait in serve(), so that the next scope arrives while
            // this one may still be in the making.
            m_server->setScope(scopeOf(fixtureContracts(), examples));
        }
        examples[1].responseExample = QStringLiteral("Terceiro");
        // serve() returns at the first scopeServed it sees, and "Terceiro" has to answer right
        // after that. A signal for a scope that has already been superseded could therefore make
        // this step fail.
        QVERIFY(serve(fixtureContracts(), examples));
        std::optional<Reply> newest = exchange.ask(HttpExchange::request("GET", "/pedidos/1"));
        QVERIFY(newest);
        QCOMPARE(newest->body, QByteArray("Terceiro"));

        // A reload with nothing in it.
        QVERIFY(serve({}, {}));
        std::optional<Reply> empty = exchange.ask(HttpExchange::request("GET", "/pedidos/recentes"));
        QVERIFY(empty);
        QCOMPARE(empty->status, 404);
        // No contracts means no routes to suggest, not suggestions left from the scope before.
        QCOMPARE(jsonOf(*empty).value("rotasProximas").toArray(), QJsonArray());

        QCOMPARE(m_server->port(), port);
        QCOMPARE(running.count(), 0);
    }

    void oversizedRequestsAreRefusedWithoutHarm()
    {
        const QByteArray nearLimit(15 * 1024, 'a');
        const QByteArray overLimit(16 * 1024, 'a');
        struct Case
        {
            QByteArray request;
            int status;
        };
        // Both a long header and a long request line count towards the limit of the head. A body
        // of exactly 1048576 bytes passes and one more byte does not. The last case declares no
        // length: its chunks, 80000 and 80001 in hexadecimal, add up to 1048577, so the server has
        // to count the bytes as they come.
        const std::vector<Case> cases{
            {HttpExchange::request("GET", "/pedidos/1", "X-Grande: " + nearLimit + "\r\n"), 200},
            {HttpExchange::request("GET", "/pedidos/1", "X-Grande: " + overLimit + "\r\n"), 431},
            {HttpExchange::request("GET", "/pedidos/" + overLimit), 431},
            {HttpExchange::request("POST", "/clientes/1/pedidos", {}, QByteArray(1024 * 1024, 'x')), 201},
            {HttpExchange::request("POST", "/clientes/1/pedidos", {}, QByteArray(1024 * 1024 + 1, 'x')), 413},
            {"POST /clientes/1/pedidos HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n" +
                 QByteArray::number(512 * 1024, 16) + "\r\n" + QByteArray(512 * 1024, 'x') + "\r\n" +
                 QByteArray::number(512 * 1024 + 1, 16) + "\r\n" + QByteArray(512 * 1024 + 1, 'x') +
                 "\r\n0\r\n\r\n",
             413},
        };
        HttpExchange bystander; // an open connection beside the refused ones
        QVERIFY(bystander.open(quint16(m_server->port())));
        for (const Case &item : cases) {
            HttpExchange exchange;
            QVERIFY(exchange.open(quint16(m_server->port())));
            // ask() writes the request before it reads, so the refusal has to stay readable for a
            // client that is still sending when the server gives up on it.
            std::optional<Reply> reply = exchange.ask(item.request);
            // Cut to 60 bytes, as some of these requests are over a megabyte long.
            QVERIFY2(reply, item.request.left(60).constData());
            QCOMPARE(reply->status, item.status);
            if (item.status != 200 && item.status != 201) {
                QVERIFY(jsonOf(*reply).contains("erro"));
                // What is left of a refused request must not be taken for the next one, so the
                // connection has to end after the answer.
                QVERIFY(exchange.waitForClose());
            }
            // After each case, both a new connection and the bystander must still get normal
            // answers.
            std::optional<Reply> next = ask(HttpExchange::request("GET", "/pedidos/recentes"));
            QVERIFY(next);
            QCOMPARE(next->status, 200);
            std::optional<Reply> beside = bystander.ask(HttpExchange::request("GET", "/pedidos/recentes"));
            QVERIFY(beside);
            QCOMPARE(beside->status, 200);
        }
    }

    void idleConnectionsAreClosed()
    {
        MockServerOptions options;
        options.port = 0;
        // Far shorter than the five seconds waitForClose() allows, so a close for idleness falls
        // well within its wait.
        options.idleTimeout = std::chrono::milliseconds(300);
        // The server from init() is already running; this applies the new options. The ports below
        // are read after it, since port 0 may give another number.
        QVERIFY(m_server->start(options));

        HttpExchange silent;
        QVERIFY(silent.open(quint16(m_server->port())));
        HttpExchange halfway; // a request that never finishes its head
        QVERIFY(halfway.open(quint16(m_server->port())));
        // The blank line is missing, so the server goes on waiting for the rest of the head. Bytes
        // already received must not save the connection from the timeout.
        halfway.send("GET /pedidos/1 HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        HttpExchange afterAnswer; // idle after an answer on a kept-alive connection
        QVERIFY(afterAnswer.open(quint16(m_server->port())));
        QVERIFY(afterAnswer.ask(HttpExchange::request("GET", "/pedidos/1")));

        // Waited for one after another. A connection closed during an earlier wait still counts,
        // as waitForClose() looks at the state and not at the moment of closing.
        QVERIFY(silent.waitForClose());
        QVERIFY(halfway.waitForClose());
        QVERIFY(afterAnswer.waitForClose());
        std::optional<Reply> next = ask(HttpExchange::request("GET", "/pedidos/1"));
        QVERIFY(next);
        QCOMPARE(next->status, 200);
    }

    void connectionsPastTheLimitAreRefused()
    {
        // init() leaves maxConnections at its default, so the default is the limit in force, and
        // this loop follows it if it changes.
        const int limit = MockServerOptions().maxConnections;
        // Held by pointer because a QTcpSocket can be neither copied nor moved. The vector keeps
        // the connections open; dropping an entry closes it.
        std::vector<std::unique_ptr<HttpExchange>> open;
        for (int i = 0; i < limit; ++i) {
            auto exchange = std::make_unique<HttpExchange>();
            QVERIFY(exchange->open(quint16(m_server->port())));
            // Answered, so the server has counted it.
            std::optional<Reply> reply = exchange->ask(HttpExchange::request("GET", "/pedidos/recentes"));
            QVERIFY(reply);
            QCOMPARE(reply->status, 200);
            open.push_back(std::move(exchange));
        }
        HttpExchange refused;
        QVERIFY(refused.open(quint16(m_server->port())));
        // Nothing has been sent: the refusal comes for the connection itself, so it is read
        // without a request.
        std::optional<Reply> reply = refused.read();
        QVERIFY(reply);
        QCOMPARE(reply->status, 503);
        QVERIFY(jsonOf(*reply).value("erro").toString().contains(QString::number(limit)));
        QVERIFY(refused.waitForClose());

        // The connections already open go on being served.
        std::optional<Reply> served = open.back()->ask(HttpExchange::request("GET", "/pedidos/1"));
        QVERIFY(served);
        QCOMPARE(served->status, 200);

        // One closes; a new connection is served once the server has seen it go.
        open.front()->close();
        // The entry is removed after close(), so open holds only connections that still occupy a
        // place.
        open.erase(open.begin());
        int status = 0;
        // The server learns of the close in its own time, so a refusal is allowed at first. The 50
        // attempts pause 20 ms each, about a second in all, and each attempt gives up its own
        // connection before the next.
        for (int attempt = 0; attempt < 50 && status != 200; ++attempt) {
            HttpExchange again;
            QVERIFY(again.open(quint16(m_server->port())));
            std::optional<Reply> answer = again.ask(HttpExchange::request("GET", "/pedidos/1"));
            // No answer counts as 0 and leads to another attempt, just as a refusal does.
            status = answer ? answer->status : 0;
            if (status != 200)
                QTest::qWait(20);
        }
        QCOMPARE(status, 200);
    }

    void logReachesTheUiThread()
    {
        // Set up before the requests, so that no batch of entries is missed.
        QSignalSpy logged(m_server.get(), &MockServer::logged);
        QVERIFY(ask(HttpExchange::request("GET", "/pedidos/7?token=segredo", "Prefer: code=404\r\n")));
        QVERIFY(ask(HttpExchange::request("GET", "/nada")));
        // An answer can reach the client before its entry is in the log, so the size is polled
        // while events are processed.
        QTRY_COMPARE(m_server->log().size(), 2);

        // Two connections may be served by the two serving threads, which log as each answer goes
        // out: the entries are looked up by path, not by place.
        const QList<MockLogEntry> entries = m_server->log();
        const auto byPath = [&entries](const QString &path) {
            const auto it = std::find_if(entries.begin(), entries.end(),
                                         [&path](const MockLogEntry &entry) { return entry.path == path; });
            // A path that was not logged gives a default entry, so the comparisons below fail with
            // a readable message and end() is not dereferenced.
            return it == entries.end() ? MockLogEntry{} : *it;
        };
        const MockLogEntry first = byPath(QStringLiteral("/pedidos/7")); // never the query string
        QCOMPARE(first.method, QStringLiteral("GET"));
        QCOMPARE(first.contractName, QStringLiteral("Buscar pedido"));
        QCOMPARE(first.exampleName, QStringLiteral("Pedido inexistente"));
        QCOMPARE(first.status, 404);
        QVERIFY(first.microseconds >= 0);
        // Accepts a difference of under a minute either way, enough to catch a local time stored
        // as UTC in a zone with an offset.
        QVERIFY(qAbs(first.time.secsTo(QDateTime::currentDateTimeUtc())) < 60);
        const MockLogEntry second = byPath(QStringLiteral("/nada"));
        QCOMPARE(second.method, QStringLiteral("GET"));
        // No route matched, so there is no contract to name, but the request is logged all the
        // same.
        QCOMPARE(second.contractName, QString());
        QCOMPARE(second.status, 404);
        QVERIFY(!logged.isEmpty());
        bool signalled = false;
        // One signal carries a list that may hold several entries, and the two requests may come
        // in one batch or in two. The entry is therefore looked for in every batch.
        for (const QList<QVariant> &batch : std::as_const(logged))
            signalled = signalled || batch.first().value<QList<MockLogEntry>>().contains(first);
        QVERIFY(signalled);
    }

    void logKeepsTheLast500()
    {
        HttpExchange exchange;
        QVERIFY(exchange.open(quint16(m_server->port())));
        // One connection and one request at a time, so the order of the log is the order of the
        // numbers.
        for (int i = 0; i < 520; ++i)
            QVERIFY(exchange.ask(HttpExchange::request("GET", "/pedidos/" + QByteArray::number(i))));
        // The last entry is awaited first; the size and the oldest entry are settled only once it
        // is in.
        QTRY_VERIFY(!m_server->log().isEmpty() &&
                    m_server->log().last().path == QStringLiteral("/pedidos/519"));
        QCOMPARE(m_server->log().size(), MockServer::logCapacity);
        // Of the 520 entries, 0 to 19 have been pushed out, which leaves 20 to 519, or 500.
        QCOMPARE(m_server->log().first().path, QStringLiteral("/pedidos/20"));
    }

    // Accepted are the loopback addresses, with or without brackets for IPv6, and the name
    // localhost. The wildcard addresses are refused because they would listen on every interface,
    // and an empty host does not fall back to a default.
    void listensOnLoopbackOnly_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
        QTest::newRow("localhost") << "localhost" << true;
        QTest::newRow("::1") << "::1" << true;
        QTest::newRow("[::1]") << "[::1]" << true;
        QTest::newRow("any address") << "0.0.0.0" << false;
        QTest::newRow("any IPv6 address") << "::" << false;
        QTest::newRow("a LAN address") << "192.168.1.10" << false;
        QTest::newRow("a name") << "example.com" << false;
        QTest::newRow("empty") << "" << false;
    }

    void listensOnLoopbackOnly()
    {
        QFETCH(QString, host);
        QFETCH(bool, accepted);
        MockServerOptions options;
        options.host = host;
        options.port = 0;
        // The server is already running from init(), so the refused rows also require that a
        // failed start() leave it stopped and not running on the old address.
        QCOMPARE(m_server->start(options), accepted);
        QCOMPARE(m_server->isRunning(), accepted);
        if (!accepted) {
            QVERIFY(m_server->errorText().contains(QStringLiteral("127.0.0.1 ou ::1")));
            return;
        }
        QVERIFY(m_server->errorText().isEmpty());
        // Among the accepted hosts only the IPv6 ones hold a colon. Both "::1" and "[::1]" must
        // give a URL with brackets, which keep the address apart from the port, and "localhost" is
        // reported as 127.0.0.1.
        bool v6 = host.contains(QLatin1Char(':'));
        QCOMPARE(m_server->url(), QStringLiteral("http://%1:%2")
                                      .arg(v6 ? QStringLiteral("[::1]") : QStringLiteral("127.0.0.1"))
                                      .arg(m_server->port()));
        HttpExchange exchange;
        // The client connects to the same address family, because a server bound to ::1 does not
        // answer on 127.0.0.1.
        QVERIFY(exchange.open(quint16(m_server->port()),
                              v6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost));
        std::optional<Reply> reply = exchange.ask(HttpExchange::request("GET", "/pedidos/recentes"));
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);
    }

    void takenPortMovesToTheNextFree()
    {
        QTcpServer taken;
        // Stays open to the end of the test, so the port is taken for both servers below.
        QVERIFY(taken.listen(QHostAddress::LocalHost));
        MockServerOptions options;
        options.port = taken.serverPort();
        QVERIFY2(m_server->start(options), qPrintable(m_server->errorText()));
        // The search goes upwards and covers at most 100 ports: with 40000 taken, 40001 to 40100
        // are acceptable.
        QVERIFY(m_server->port() > int(taken.serverPort()));
        QVERIFY(m_server->port() <= int(taken.serverPort()) + 100);

        // With the search switched off, the same taken port is an error that names it, and the
        // server does not run.
        options.nextFreePort = false;
        MockServer second;
        QVERIFY(!second.start(options));
        QCOMPARE(second.errorText(), QStringLiteral("A porta %1 está em uso.").arg(taken.serverPort()));
        QVERIFY(!second.isRunning());
    }

    void graphqlPathIsChangeable()
    {
        MockServerOptions options;
        options.port = 0;
        // Written without its leading slash, yet it has to answer at /api/gql.
        options.graphqlPath = QStringLiteral("api/gql");
        QSignalSpy served(m_server.get(), &MockServer::scopeServed);
        QVERIFY(m_server->start(options));
        // start() with another GraphQL path has the scope served anew, and requests sent before
        // that signal could still meet the old path. The spy is therefore made before start().
        QVERIFY(served.wait(10000));
        const QByteArray body = graphqlBody({{"operationName", "buscarCliente"}});
        std::optional<Reply> moved = ask(HttpExchange::request("POST", "/api/gql", {}, body));
        QVERIFY(moved);
        QCOMPARE(moved->status, 200);
        std::optional<Reply> old = ask(HttpExchange::request("POST", "/graphql", {}, body));
        QVERIFY(old);
        QCOMPARE(old->status, 404);
    }

    void stopClosesThePort()
    {
        // Read before stop(), after which port() gives 0.
        int port = m_server->port();
        QSignalSpy running(m_server.get(), &MockServer::runningChanged);
        m_server->stop();
        // Exactly one signal for one change of state.
        QCOMPARE(running.count(), 1);
        QCOMPARE(m_server->port(), 0);
        QVERIFY(m_server->url().isEmpty());
        HttpExchange exchange;
        // Either outcome will do: the connection is refused, or it is made but brings no answer.
        // The request is tried only if the connection was made.
        QVERIFY(!exchange.open(quint16(port)) || !exchange.ask(HttpExchange::request("GET", "/pedidos/1")));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed, while the event loop that the
// spies and QTRY macros depend on is there.
QTEST_GUILESS_MAIN(TstMockServer)
#include "tst_mock_server.moc"

/*
 * Builds synthetic contracts and a Lua load script that asks for them. The two functions share no
 * state: they agree only because both derive a route from the index `i` with the same arithmetic,
 * and because the caller passes both the same `count`. Change the numbers 10 or 50, or a path, in
 * one and the script requests routes the scope doesn't hold.
 */
#include "mock_scope.h"

// GCC 12 warns about members left to their defaults even in designated initialisers.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vek::bench {

MockScope makeMockScope(int count)
{
    MockScope scope;
    scope.contracts.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("contrato-%1").arg(i);
        Contract contract{.id = id, .name = QStringLiteral("Operação %1").arg(i)};
        // Index 0 is GraphQL too, so a scope of one contract has no REST route. As 50 is a
        // multiple of 10, no service has a recurso0, recurso10 and so on.
        if (i % 10 == 0) {
            contract.kind = ContractKind::Graphql;
            contract.pathOrOperation = QStringLiteral("operacao%1").arg(i);
        } else {
            // Index 123 gives "GET /servico2/recurso23/{id}"; arg() leaves {id} alone, as it fills
            // only % markers.
            contract.pathOrOperation =
                QStringLiteral("GET /servico%1/recurso%2/{id}").arg(i / 50).arg(i % 50);
        }
        QList<ContractExample> examples;
        examples.append(ContractExample{.id = id + QStringLiteral("-404"),
                                        .contractId = id,
                                        .name = QStringLiteral("Inexistente"),
                                        .responseExample = QStringLiteral(R"({"erro":"não encontrado"})"),
                                        .statusCode = 404});
        // The single arg(i) fills both %1 markers, the id and the name.
        examples.append(ContractExample{
            .id = id + QStringLiteral("-200"),
            .contractId = id,
            .name = QStringLiteral("Encontrado"),
            .responseExample =
                QStringLiteral(R"({"id":%1,"nome":"Recurso %1","descricao":"Um recurso de )"
                               R"(exemplo com texto bastante para parecer uma resposta real",)"
                               R"("ativo":true,"criadoEm":"2026-12-16T10:00:00Z","itens":)"
                               R"([{"sku":"A-1","quantidade":2},{"sku":"B-2","quantidade":1}]})")
                    .arg(i),
            .statusCode = 200});
        scope.contracts.append(ContractWithExamples{contract, examples});
    }
    return scope;
}

// `count` must be at least 1, and at least 2 for RestOnly: with 1 the only index is 0, and the
// redraw loop would never end.
QByteArray mockWrkScript(int count, MockTraffic traffic)
{
    // With REST only, a GraphQL contract drawn is drawn again: every REST route stays as likely
    // as any other.
    const QByteArray graphql = traffic == MockTraffic::RestOnly ? QByteArrayLiteral(R"(
  while i % 10 == 0 do i = math.random(0, n - 1) end)")
                                                                : QByteArrayLiteral(R"(
  if i % 10 == 0 then
    return wrk.format("POST", "/graphql", {["Content-Type"] = "application/json"},
      '{"operationName":"operacao' .. i .. '","query":"query operacao' .. i .. ' { x }"}')
  end)");
    // The GraphQL fragment goes after the draw because it reads `i`, and before the GET because it
    // returns early or redraws. Lua's / keeps fractions, so math.floor turns 123 / 50 = 2.46 into
    // the 2 that C++ integer division gives. The fixed seed repeats the same draws on each run.
    return QByteArrayLiteral("local n = ") + QByteArray::number(count) + R"(
math.randomseed(7)
request = function()
  local i = math.random(0, n - 1))" +
           graphql + R"(
  return wrk.format("GET", "/servico" .. math.floor(i / 50) .. "/recurso" .. (i % 50) .. "/" .. math.random(1, 1000))
end
)";
}

} // namespace vek::bench

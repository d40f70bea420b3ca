#pragma once

#include "backend/records/contract_with_examples.h"

#include <QList>
#include <QString>

namespace vek::bench {

// A scope of `count` contracts for the mock server: nine in ten REST ("GET
// /servico{k}/recurso{j}/{id}", fifty resources a service), one in ten GraphQL ("operacao{i}"),
// each with a 404 example first and a 200 example of about 300 bytes of JSON after it, so the
// default choice looks past the first. mockWrkScript() asks for them at random.
struct MockScope
{
    QList<ContractWithExamples> contracts;
};

enum class MockTraffic
{
    RestAndGraphql, // every route, as the scope holds them: nine in ten REST
    RestOnly,       // the REST routes alone, which an OpenAPI document of the scope also holds
};

MockScope makeMockScope(int count);
// A wrk Lua script that sends requests spread at random over the scope's routes of the kinds
// named.
QByteArray mockWrkScript(int count, MockTraffic traffic = MockTraffic::RestAndGraphql);

} // namespace vek::bench

#pragma once

#include "backend/records/contract.h"
#include "backend/records/contract_example.h"

#include <QList>
#include <QString>

namespace vek::bench {

// A scope of `count` contracts for the mock server: nine in ten REST ("GET
// /servico{k}/recurso{j}/{id}", fifty resources a service), one in ten GraphQL ("operacao{i}"),
// each with a 404 example first and a 200 example of about 300 bytes of JSON after it, so the
// default choice looks past the first. wrkScript() asks for them at random.
struct MockScope
{
    QList<Contract> contracts;
    QList<ContractExample> examples;
};

MockScope makeMockScope(int count);
// A wrk Lua script that sends requests spread over the scope's routes, both kinds.
QByteArray mockWrkScript(int count);

} // namespace vek::bench

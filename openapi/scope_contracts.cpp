#include "openapi/scope_contracts.h"

#include "openapi/parallel_requests.h"

#include <memory>

namespace vek::openapi {

QString commonScopeTitle()
{
    return QStringLiteral("Contratos comuns");
}

namespace {

QCoro::Task<> fetchExamples(VekClient client, std::shared_ptr<ScopeContracts> scope, qsizetype index)
{
    ContractWithExamples &entry = scope->contracts[index];
    entry.examples = co_await client.getExamples(entry.contract.id);
}

} // namespace

QCoro::Task<ScopeContracts> ScopeContracts::fetch(VekClient client, std::optional<QString> projectId,
                                                  QString title)
{
    auto scope = std::make_shared<ScopeContracts>();
    scope->title = std::move(title);
    scope->projectId = projectId;
    const QList<Contract> contracts = co_await client.getContracts(projectId, !projectId.has_value());
    for (const Contract &contract : contracts)
        scope->contracts.append(ContractWithExamples{contract, {}});
    co_await runParallel(scope->contracts.size(), maxRequestsInFlight,
                         [client, scope](qsizetype index) { return fetchExamples(client, scope, index); });
    co_return std::move(*scope);
}

} // namespace vek::openapi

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
    const QString id = scope->contracts.at(index).contract.id;
    QList<ContractExample> examples = co_await client.getExamples(id);
    scope->contracts[index].examples = std::move(examples);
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
    // Named, not a temporary of the co_await expression: g++ 12 mishandles those.
    std::function<QCoro::Task<>(qsizetype)> job = [client, scope](qsizetype index) {
        return fetchExamples(client, scope, index);
    };
    co_await runParallel(scope->contracts.size(), maxRequestsInFlight, std::move(job));
    co_return std::move(*scope);
}

} // namespace vek::openapi

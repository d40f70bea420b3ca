/*
 * Loads a scope's contracts, then fills in their examples through requests that may run in
 * parallel. The jobs share one ScopeContracts, each writing to its own slice of the list, and the
 * result is moved out once they have finished.
 */
#include "openapi/scope_contracts.h"

#include "openapi/parallel_requests.h"

#include <algorithm>
#include <memory>

namespace vek::openapi {

QString commonScopeTitle()
{
    return QStringLiteral("Contratos comuns");
}

namespace {

// The parameters are taken by value because the coroutine still uses scope after its co_await.
QCoro::Task<> fetchExamples(VekClient client, std::shared_ptr<ScopeContracts> scope, qsizetype batch)
{
    const qsizetype first = batch * contractsPerExamplesRequest;
    const qsizetype count = std::min(contractsPerExamplesRequest, scope->contracts.size() - first);
    QList<QString> ids;
    ids.reserve(count);
    for (qsizetype i = first; i < first + count; ++i)
        ids.append(scope->contracts.at(i).contract.id);
    // Lists are matched to contracts by position, so the reply must hold one for each id, in the
    // same order.
    QList<QList<ContractExample>> examples = co_await client.getExamplesOf(ids);
    for (qsizetype i = 0; i < count; ++i)
        scope->contracts[first + i].examples = std::move(examples[i]);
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
    // Rounds up: were the limit 50, 120 contracts would give (120 + 49) / 50 = 3 batches, and an
    // empty scope gives 0.
    const qsizetype batches = (scope->contracts.size() + contractsPerExamplesRequest - 1) / contractsPerExamplesRequest;
    // Named, not a temporary of the co_await expression: g++ 12 mishandles those.
    std::function<QCoro::Task<>(qsizetype)> job = [client, scope](qsizetype batch) {
        return fetchExamples(client, scope, batch);
    };
    co_await runParallel(batches, maxRequestsInFlight, std::move(job));
    co_return std::move(*scope);
}

} // namespace vek::openapi

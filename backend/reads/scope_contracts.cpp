/*
 * Reads the contracts of one project, or the common ones, then their examples by contract id, and
 * joins the two lists by position.
 */
#include "backend/reads/scope_contracts.h"

#include "backend/reads/examples_of_contracts.h"

namespace vek {

QString commonScopeTitle()
{
    return QStringLiteral("Contratos comuns");
}

QCoro::Task<ScopeContracts> ScopeContracts::fetch(VekClient client, std::optional<QString> projectId,
                                                  QString title)
{
    ScopeContracts scope;
    scope.title = std::move(title);
    scope.projectId = projectId;
    // No project id makes global true, which asks for the common contracts.
    const QList<Contract> contracts = co_await client.getContracts(projectId, !projectId.has_value());
    QList<QString> ids;
    ids.reserve(contracts.size());
    for (const Contract &contract : contracts)
        ids.append(contract.id);
    QList<std::optional<QList<ContractExample>>> examples =
        co_await readExamplesOf(client, std::move(ids), UnreadBatch::FailsTheRead);
    scope.contracts.reserve(contracts.size());
    // Examples keep the order of the ids, and FailsTheRead throws for an unread batch, so each
    // entry holds a list.
    for (qsizetype i = 0; i < contracts.size(); ++i)
        scope.contracts.append(ContractWithExamples{contracts.at(i), std::move(*examples[i])});
    co_return scope;
}

} // namespace vek

#pragma once

#include "backend/client/vek_client.h"
#include "backend/records/contract.h"
#include "backend/records/contract_example.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace vek::openapi {

// A contract with its examples, in the backend's order.
struct ContractWithExamples
{
    Contract contract;
    QList<ContractExample> examples;

    bool operator==(const ContractWithExamples &) const = default;
};

// Every contract of one scope, active or not, with their examples: what an export writes and
// what an import compares the document with.
struct ScopeContracts
{
    QString title;                    // the project's name, or the common contracts' label
    std::optional<QString> projectId; // none: the contracts common to all projects
    QList<ContractWithExamples> contracts;

    // Reads a scope through the client: its contracts, then their examples, a hundred contracts'
    // examples a request and at most four requests at a time. Fails with the client's vek::Failure.
    static QCoro::Task<ScopeContracts> fetch(VekClient client, std::optional<QString> projectId,
                                             QString title);
};

// What the window calls the common scope when it names it.
QString commonScopeTitle();

} // namespace vek::openapi

#pragma once

#include "backend/client/vek_client.h"
#include "backend/records/contract_with_examples.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace vek {

// Every contract of one scope, active or not, with their examples: what an export writes, what
// an import compares the document with and what the mock command serves.
struct ScopeContracts
{
    QString title;                    // the project's name, or commonScopeTitle()
    std::optional<QString> projectId; // none: the contracts common to all projects
    QList<ContractWithExamples> contracts;

    // Reads a scope through the client: its contracts, then their examples, a hundred contracts'
    // examples a request and at most four requests at a time. Fails with the client's vek::Failure.
    static QCoro::Task<ScopeContracts> fetch(VekClient client, std::optional<QString> projectId,
                                             QString title);
};

// What the window and the commands call the common scope when they name it: beside the title it
// fills, so that every scope read names the common one alike.
QString commonScopeTitle();

} // namespace vek

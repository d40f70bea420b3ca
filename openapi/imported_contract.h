#pragma once

#include "backend/records/contract.h"
#include "backend/records/contract_example.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vek::openapi {

// One contract as a document describes it, before it meets the backend: no id, no project.
struct ImportedContract
{
    Contract contract;
    QList<ContractExample> examples; // in their order
    std::optional<QString> vekId;    // the `x-vek-id` of the contract it was exported from
    QString origin;                  // where in the document: "GET /pedidos/{id}", "x-vek-contracts[3]"

    bool operator==(const ImportedContract &) const = default;
};

// What a document holds for an import.
struct ParsedDocument
{
    QString openapiVersion; // "3.0.3", "3.1.0"
    QString title;
    QList<ImportedContract> contracts;
    QStringList skipped; // Portuguese lines: what the document has that is not imported, and why
};

} // namespace vek::openapi

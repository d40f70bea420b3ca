#pragma once

#include "backend/reads/scope_contracts.h"
#include "openapi/imported_contract.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vek::openapi {

// What an import would do to one scope, decided before anything is sent: the preview the window
// shows, and the work an ImportRun then carries out.
//
// A document's contract updates an existing one of the scope that has its `x-vek-id`, or else
// the contract of the same kind and the same method and path (REST) or operation (GraphQL), as
// written, or for a contract with neither the same kind and name; each existing contract is
// matched once. Examples
// pair by name: a changed one is updated, a new one created; examples the document lacks stay.
struct ImportPlan
{
    struct ExampleChange
    {
        std::optional<QString> existingId; // none: created
        ContractExample example;
    };

    struct Update
    {
        ImportedContract item; // the contract as it will be (projectId of the scope)
        Contract existing;
        bool contractChanged = false;
        QList<ExampleChange> examples; // only those created or changed, in the document's order
        QStringList differences;       // Portuguese, one line each
    };

    std::optional<QString> projectId; // the scope: none for the common contracts
    QList<ImportedContract> creations;
    QList<Update> updates;
    int unchanged = 0;
    QStringList skipped; // from the document

    static ImportPlan make(const ParsedDocument &document, const ScopeContracts &scope);

    // The preview, in Portuguese: the counts first, then each update's differences, then what is
    // skipped and why. Texts from the document are quoted with control characters visible.
    QStringList previewLines() const;
    bool isEmpty() const { return creations.isEmpty() && updates.isEmpty(); }
};

} // namespace vek::openapi

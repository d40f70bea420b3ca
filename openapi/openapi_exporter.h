#pragma once

#include "backend/reads/scope_contracts.h"

#include <QByteArray>
#include <QString>

namespace vek::openapi {

enum class DocumentFormat
{
    Yaml,
    Json
};

// JSON when the file name ends in ".json" (any case), YAML otherwise.
DocumentFormat formatForFileName(const QString &fileName);

struct ExportSummary
{
    int contracts = 0;  // every contract of the scope
    int operations = 0; // REST contracts written as operations under `paths`
    int listed = 0;     // GraphQL contracts and the rest, under `x-vek-contracts`
    int examples = 0;

    // "12 contratos exportados: 9 operações REST, 3 em x-vek-contracts (GraphQL ou sem método
    // e caminho), 5 exemplos."
    QString text() const;
    bool operator==(const ExportSummary &) const = default;
};

struct ExportedDocument
{
    QByteArray bytes;
    ExportSummary summary;
};

// One OpenAPI 3.1 document with every contract of a scope and their examples.
//
// A REST contract whose route the mock server serves is that operation under `paths`, wherever
// OpenAPI can name it (see RestRoute::asOperation: "get /pedidos/:id?x=1" is `get` on
// `/pedidos/{id}`, the exact text in `x-vek-route`), with its name the summary, its id
// `x-vek-id`, `x-vek-active`, `x-vek-repository-id`, the order of its examples `x-vek-examples`;
// each shape is the media type's schema (see ShapeSchema) with the exact text in `x-vek-shape`;
// each example sits under its status code's response (no status: `default`) and its request
// body under the request body's `examples`, by the same key. A second contract on the same
// operation, and everything else, GraphQL contracts included, goes under `x-vek-contracts` with
// every field as text. The bytes depend only on the contracts' content and ids: contracts are
// ordered by path, method and content, never by the backend's order, so exporting equal scopes
// gives equal files up to ids and `info`.
//
// Pure and reentrant: callable off the UI thread.
class OpenapiExporter
{
public:
    static ExportedDocument exportDocument(const ScopeContracts &scope, DocumentFormat format);

    // Writes the document to a file, in the format its name asks for, through AtomicFileWriter: a
    // failed export leaves whatever was there before, and only a regular file is ever replaced.
    // The name is a local file name (core/local_file_name.h), its bytes kept. On failure, error
    // holds a Portuguese text with the whole path and the reason.
    static bool writeFile(const QString &fileName, const ScopeContracts &scope, ExportSummary *summary,
                          QString *error);
};

} // namespace vek::openapi

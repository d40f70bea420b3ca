#pragma once

#include "openapi/imported_contract.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace vek::openapi {

class DocumentLocation;
class ReferenceResolver;

// The contracts a document's `paths` describe, one for each operation. The name comes from our
// own export's summary, else the summary or operationId, else the route; the request and
// response shapes are our exact texts where the document carries them, else its schemas as shape
// text (a response's: the first success with a schema, else `default`'s); examples are paired by
// key between the request body and the responses, each response's status kept, and put in the
// order `x-vek-examples` gives, then the document's. What cannot be read is a line at its place.
// Linear in the document's size: thousands of examples in one operation are paired by a look-up
// per key, not a search of those found before.
class OperationReader
{
public:
    OperationReader(ReferenceResolver &references, DocumentLocation &at) : m_references(references), m_at(at)
    {}

    // Every path item of `paths` (already entered in the location), in the document's order, and
    // in each the operations in the order OpenAPI lists the methods.
    void readPaths(const nlohmann::ordered_json &paths, QList<ImportedContract> &out);

private:
    struct Found;
    class FoundExamples;

    void readPath(const std::string &path, const nlohmann::ordered_json &item, QList<ImportedContract> &out);
    void readOperation(const QString &key, const nlohmann::ordered_json &op, QList<ImportedContract> &out);
    template <typename Read> void withMedia(const nlohmann::ordered_json &holder, Read &&read);
    std::optional<QString> shapeOf(const nlohmann::ordered_json *mediaType);
    std::optional<QString> exampleBody(const nlohmann::ordered_json &example);
    void collectExamples(const nlohmann::ordered_json *mediaType, bool request, std::optional<qint64> status,
                         FoundExamples &found, const QString &singleName);

    ReferenceResolver &m_references;
    DocumentLocation &m_at;
};

} // namespace vek::openapi

#pragma once

#include "openapi/imported_contract.h"

#include <QByteArrayView>
#include <QString>

namespace vek::openapi {

// Reads an OpenAPI 3.0.x or 3.1.x document, YAML or JSON, into the contracts it describes.
//
// Pure functions over bytes, no QObject: safe to call on a worker thread (QtConcurrent::run)
// while the window stays responsive. Hostile input ends in a failure or a skipped line, never
// in a hang: the tree is bounded in nodes, text and depth, YAML aliases are followed by our own
// walk under that budget (libfyaml never resolves the document itself), and a `$ref` that
// leads only to references is refused. Internal `$ref`s are resolved; an external one is named
// in `skipped` and what it stands for is left out. A schema that refers to itself is ordinary:
// the shape text keeps the definitions it uses under `$defs`.
//
// Documents written by OpenapiExporter come back exactly: names, kinds, paths, shapes and
// example bodies as typed, examples in their order.
class OpenapiDocumentReader
{
public:
    struct Result
    {
        std::optional<ParsedDocument> document;
        QString failure; // Portuguese, when there is no document: nothing may be imported then
    };

    static Result read(QByteArrayView bytes);
    // The file's bytes, read; a file that cannot be opened is a failure naming it.
    static Result readFile(const QString &fileName);

    // Limits, for callers that tell the user about them.
    static constexpr qsizetype maxDocumentBytes = 64 * 1024 * 1024;
    static constexpr int maxDepth = 200;
    static constexpr qsizetype maxNameChars = 1000;
};

} // namespace vek::openapi

#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace vek::openapi {

class DocumentLocation;
class ReferenceResolver;

// What a contract's shape text means to an OpenAPI document. Shapes are free text in the
// backend; teams write them as JSON Schema, in the light notation of the editor
// (`{ "id": string, "total"?: int }`, `"UP" | "DOWN"`, `[ Item ]`), as a sample value, or as
// prose. The exact text always travels beside the schema, so the meaning chosen here only serves
// readers of the document and never costs the text.
struct ShapeSchema
{
    enum class Kind
    {
        JsonSchema, // the text is a JSON Schema and goes as it is
        Light,      // light notation, translated
        Example,    // a JSON value that is not a schema: the example, with an inferred schema
        Text        // anything else: the schema's description
    };

    Kind kind = Kind::Text;
    nlohmann::ordered_json schema;
    std::optional<nlohmann::ordered_json> example;

    // Writing: the schema a shape text stands for.
    static ShapeSchema of(const QString &text);

    // Reading: the shape text for a schema of a document that carries no shape of ours. The
    // schema as JSON, with the definitions it refers to (itself, for a recursive one) under
    // `$defs`, named after the last step of their reference; at most about 500 of them. A
    // dangling or external reference is a line at `at`.
    static QString textOf(const nlohmann::ordered_json &schema, ReferenceResolver &references,
                          DocumentLocation &at);
};

// The JSON Schema a light-notation text means, or none when the text is not light notation.
std::optional<nlohmann::ordered_json> lightNotationSchema(const std::string &text);

// A schema that a JSON value satisfies: types of members and of the first item of arrays.
nlohmann::ordered_json inferredSchema(const nlohmann::ordered_json &value);

// Whether a value nests deeper than limit; stops counting once past it, so a pathological value
// costs no deep recursion.
bool deeperThan(const nlohmann::ordered_json &value, int limit);

// Shapes and samples nested deeper than this are kept as text only: the document's readers
// and our own recursive writer need not follow them.
inline constexpr int maxShapeDepth = 64;

} // namespace vek::openapi

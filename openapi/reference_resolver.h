#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vek::openapi {

class DocumentLocation;

// The values a document's local `$ref`s stand for. Each reference is looked up once and kept,
// and a large object is indexed by key the first time a reference goes through it (ordered_json
// finds a key by walking its members): a document whose references all go into one object of
// 50,000 members costs a walk of it, not one per reference. The document must not change while
// the resolver lives.
class ReferenceResolver
{
public:
    explicit ReferenceResolver(const nlohmann::ordered_json &root) : m_root(root) {}

    // The first chain of references, in the document's order, that leads only to references
    // ("#/a → #/b → #/a"); empty when there is none. Such a document has no meaning for what
    // refers to the chain, and is refused before any reading. Every reference is walked once:
    // a walk stops at a reference an earlier walk saw end.
    QString cycle();

    // The value with its references followed; null, with a line at `at`, for an external or a
    // dangling one.
    const nlohmann::ordered_json *resolve(const nlohmann::ordered_json &value, DocumentLocation &at);

    // The value a local reference ("#/components/schemas/Item", "#") points to, or null.
    const nlohmann::ordered_json *target(const std::string &ref);

    // The `$ref` of a value, when it has a text one.
    static std::optional<std::string> refOf(const nlohmann::ordered_json &value);
    // Whether a reference points into this document.
    static bool isLocal(const std::string &ref);

private:
    const nlohmann::ordered_json *lookUp(const std::string &ref);
    const nlohmann::ordered_json *member(const nlohmann::ordered_json &object, const std::string &key);

    const nlohmann::ordered_json &m_root;
    std::unordered_map<std::string, const nlohmann::ordered_json *> m_targets;
    std::unordered_map<const nlohmann::ordered_json *,
                       std::unordered_map<std::string_view, const nlohmann::ordered_json *>>
        m_indexes;
};

} // namespace vek::openapi

/*
 * Follows `$ref` values inside one parsed JSON document. A reference text goes from resolve or
 * cycle to target, which remembers each answer, and on its first request to lookUp, which walks
 * the document one pointer token at a time. The results point into the document itself, so they
 * hold only while it stays alive and unchanged. cycle has to run before resolve, which does not
 * detect loops itself.
 */
#include "openapi/reference_resolver.h"

#include "openapi/document_location.h"

#include <QByteArray>
#include <QStringList>

#include <unordered_set>
#include <vector>

namespace vek::openapi {

using Json = nlohmann::ordered_json;

namespace {

// Objects with fewer members are searched member by member: an index would cost more.
constexpr size_t indexedMembers = 32;

// One step of a JSON pointer, with the escapes of JSON pointers (~1 for '/', ~0 for '~') and of
// URI fragments (%7B for '{') undone.
std::string pointerToken(std::string_view token)
{
    // Percent escapes go first, then the tilde ones in a single pass: "~1pedidos~1%7Bid%7D"
    // becomes "/pedidos/{id}", and "~01" becomes "~1" rather than "/", since the characters a step
    // produces are not read again.
    const std::string decoded =
        QByteArray::fromPercentEncoding(QByteArray(token.data(), qsizetype(token.size()))).toStdString();
    std::string unescaped;
    unescaped.reserve(decoded.size());
    for (size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] == '~' && i + 1 < decoded.size() && (decoded[i + 1] == '0' || decoded[i + 1] == '1')) {
            unescaped += decoded[i + 1] == '1' ? '/' : '~';
            ++i;
        } else {
            unescaped += decoded[i];
        }
    }
    return unescaped;
}

} // namespace

std::optional<std::string> ReferenceResolver::refOf(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto it = value.find("$ref");
    // A `$ref` that is not text, such as a schema property that happens to have that name, leaves
    // the object a plain value.
    if (it == value.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

bool ReferenceResolver::isLocal(const std::string &ref)
{
    return !ref.empty() && ref.front() == '#';
}

const Json *ReferenceResolver::target(const std::string &ref)
{
    if (const auto known = m_targets.find(ref); known != m_targets.end())
        return known->second;
    const Json *found = lookUp(ref);
    // A failed lookup is kept too, as null, so a dangling reference used many times is walked
    // once.
    m_targets.emplace(ref, found);
    return found;
}

const Json *ReferenceResolver::lookUp(const std::string &ref)
{
    if (ref == "#")
        return &m_root;
    // Only pointers are followed: an anchor such as "#item" yields null.
    if (ref.rfind("#/", 0) != 0)
        return nullptr;
    const Json *at = &m_root;
    size_t start = 2;
    while (true) {
        // The split comes before the unescaping, so a slash written as ~1 or %2F stays inside its
        // token.
        const size_t slash = ref.find('/', start);
        const std::string token = pointerToken(std::string_view(ref).substr(
            start, slash == std::string::npos ? std::string::npos : slash - start));
        if (at->is_object()) {
            at = member(*at, token);
            if (!at)
                return nullptr;
        } else if (at->is_array()) {
            bool ok = false;
            const qsizetype index = QString::fromStdString(token).toLongLong(&ok);
            if (!ok || index < 0 || size_t(index) >= at->size())
                return nullptr;
            at = &(*at)[size_t(index)];
        } else {
            return nullptr;
        }
        if (slash == std::string::npos)
            return at;
        start = slash + 1;
    }
}

// The first member of that key: a key given twice keeps both, and lookups find the first.
const Json *ReferenceResolver::member(const Json &object, const std::string &key)
{
    if (object.size() < indexedMembers) {
        const auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }
    auto [index, added] = m_indexes.try_emplace(&object);
    if (added) {
        index->second.reserve(object.size());
        // The keys are views of the document's own strings, and emplace keeps the first of two
        // equal keys, as find does for a small object.
        for (const auto &[name, value] : object.get_ref<const Json::object_t &>())
            index->second.emplace(std::string_view(name), &value);
    }
    const auto it = index->second.find(std::string_view(key));
    return it == index->second.end() ? nullptr : it->second;
}

QString ReferenceResolver::cycle()
{
    std::unordered_set<std::string> ends; // references whose chain was seen to end
    std::vector<const Json *> stack{&m_root};
    while (!stack.empty()) {
        const Json *value = stack.back();
        stack.pop_back();
        if (const std::optional<std::string> ref = refOf(*value);
            ref && isLocal(*ref) && !ends.contains(*ref)) {
            std::vector<std::string> chain{*ref};
            std::unordered_set<std::string> seen{*ref};
            const Json *at = target(*ref);
            // The chain ends at a value that is no local reference, or at a dangling one (null). A
            // schema that mentions itself deeper inside passes, as only the target itself is
            // examined for a `$ref`.
            while (at) {
                const std::optional<std::string> next = refOf(*at);
                if (!next || !isLocal(*next) || ends.contains(*next))
                    break;
                chain.push_back(*next);
                // With "#/a" → "#/b" → "#/a", the second "#/a" is already in seen; it was added to
                // the chain first so that the text shows where the loop closes.
                if (!seen.insert(*next).second) {
                    QStringList names;
                    for (const std::string &step : chain)
                        names << QString::fromStdString(step);
                    return names.join(QStringLiteral(" → "));
                }
                at = target(*next);
            }
            ends.insert(chain.begin(), chain.end());
        }
        if (value->is_structured()) {
            for (const Json &child : *value)
                stack.push_back(&child);
        }
    }
    return {};
}

const Json *ReferenceResolver::resolve(const Json &value, DocumentLocation &at)
{
    // A value without a reference comes back as itself; members beside a `$ref` are dropped in
    // favour of its target.
    const Json *here = &value;
    for (int hops = 0; hops < 64; ++hops) {
        const std::optional<std::string> ref = refOf(*here);
        if (!ref)
            return here;
        if (!isLocal(*ref)) {
            at.skip(QStringLiteral("referência externa %1 ignorada").arg(DocumentLocation::quoted(*ref)));
            return nullptr;
        }
        here = target(*ref);
        if (!here) {
            at.skip(
                QStringLiteral("referência %1 não encontrada; ignorada").arg(DocumentLocation::quoted(*ref)));
            return nullptr;
        }
    }
    return nullptr; // cycles were refused before any reading
}

} // namespace vek::openapi

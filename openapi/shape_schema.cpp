#include "openapi/shape_schema.h"

#include "openapi/document_location.h"
#include "openapi/document_terms.h"
#include "openapi/reference_resolver.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vek::openapi {

using Json = nlohmann::ordered_json;

namespace {

bool looksLikeSchema(const Json &value);

} // namespace

bool deeperThan(const Json &value, int limit)
{
    if (limit < 0)
        return true;
    if (value.is_structured()) {
        for (const Json &item : value) {
            if (deeperThan(item, limit - 1))
                return true;
        }
    }
    return false;
}

namespace {

bool looksLikeSchema(const Json &value)
{
    return value.is_object() && (value.contains("type") || value.contains("properties") ||
                                 value.contains("$ref") || value.contains("$schema"));
}

// A recursive-descent reader of the light notation:
//   type    := primary ('|' primary)*
//   primary := object | '[' type? ']' | "string literal" | number | name, each optionally '?'
//   object  := '{' (member (',' member)* ','?)? '}'      member := (name | "text") '?'? ':' type
class LightReader
{
public:
    explicit LightReader(const std::string &text) : m_text(text) {}

    std::optional<Json> read()
    {
        bool optional = false;
        std::optional<Json> schema = type(0, optional);
        skipBlanks();
        if (!schema || m_pos != m_text.size())
            return std::nullopt;
        return schema;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
    }

    bool take(char c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    std::optional<std::string> name()
    {
        skipBlanks();
        const size_t start = m_pos;
        while (m_pos < m_text.size()) {
            const unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
            if (!(std::isalnum(c) || c == '_' || (m_pos > start && c == '.')))
                break;
            ++m_pos;
        }
        if (m_pos == start || std::isdigit(static_cast<unsigned char>(m_text[start])))
            return std::nullopt;
        return m_text.substr(start, m_pos - start);
    }

    std::optional<std::string> stringLiteral()
    {
        skipBlanks();
        if (m_pos >= m_text.size() || m_text[m_pos] != '"')
            return std::nullopt;
        size_t end = m_pos + 1;
        while (end < m_text.size() && m_text[end] != '"')
            end += m_text[end] == '\\' ? 2 : 1;
        if (end >= m_text.size())
            return std::nullopt;
        const Json parsed =
            Json::parse(m_text.begin() + long(m_pos), m_text.begin() + long(end) + 1, nullptr, false);
        if (!parsed.is_string())
            return std::nullopt;
        m_pos = end + 1;
        return parsed.get<std::string>();
    }

    std::optional<Json> numberLiteral()
    {
        skipBlanks();
        size_t end = m_pos;
        while (end < m_text.size() &&
               (std::isdigit(static_cast<unsigned char>(m_text[end])) || std::strchr("-+.eE", m_text[end])))
            ++end;
        if (end == m_pos)
            return std::nullopt;
        const Json parsed =
            Json::parse(m_text.begin() + long(m_pos), m_text.begin() + long(end), nullptr, false);
        if (!parsed.is_number())
            return std::nullopt;
        m_pos = end;
        return parsed;
    }

    static Json named(const std::string &word)
    {
        static const std::map<std::string, std::string> types = {
            {"string", "string"},  {"str", "string"},      {"int", "integer"},  {"integer", "integer"},
            {"long", "integer"},   {"number", "number"},   {"float", "number"}, {"double", "number"},
            {"decimal", "number"}, {"boolean", "boolean"}, {"bool", "boolean"}, {"null", "null"},
            {"object", "object"},  {"array", "array"}};
        if (const auto it = types.find(word); it != types.end())
            return Json{{"type", it->second}};
        if (word == "any")
            return Json::object();
        // A named type the contracts refer to (Item, Order): the document has no definition of
        // it, so the name is all a reader gets.
        return Json{{"title", word}};
    }

    std::optional<Json> primary(int depth, bool &optional)
    {
        if (depth > maxShapeDepth)
            return std::nullopt;
        skipBlanks();
        if (m_pos >= m_text.size())
            return std::nullopt;
        std::optional<Json> schema;
        const char c = m_text[m_pos];
        if (c == '{') {
            schema = object(depth);
        } else if (c == '[') {
            ++m_pos;
            schema = Json{{"type", "array"}};
            if (!take(']')) {
                bool itemOptional = false;
                std::optional<Json> items = type(depth + 1, itemOptional);
                if (!items || !take(']'))
                    return std::nullopt;
                (*schema)["items"] = std::move(*items);
            }
        } else if (c == '"') {
            if (std::optional<std::string> literal = stringLiteral())
                schema = Json{{"enum", Json::array({*literal})}};
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            if (std::optional<Json> literal = numberLiteral())
                schema = Json{{"enum", Json::array({*literal})}};
        } else if (std::optional<std::string> word = name()) {
            schema = named(*word);
        }
        if (schema && take('?'))
            optional = true;
        return schema;
    }

    std::optional<Json> type(int depth, bool &optional)
    {
        std::vector<Json> choices;
        do {
            std::optional<Json> choice = primary(depth + 1, optional);
            if (!choice)
                return std::nullopt;
            choices.push_back(std::move(*choice));
        } while (take('|'));
        if (std::optional<Json> literals = literalEnum(choices))
            return literals;
        if (choices.size() == 1)
            return std::move(choices.front());
        return Json{{"anyOf", Json(choices)}};
    }

    // Literals only, all strings or all numbers: one enum with the type they share.
    static std::optional<Json> literalEnum(const std::vector<Json> &choices)
    {
        Json values = Json::array();
        bool strings = true;
        bool integers = true;
        for (const Json &choice : choices) {
            if (choice.size() != 1 || !choice.contains("enum"))
                return std::nullopt;
            const Json &value = choice["enum"][0];
            strings = strings && value.is_string();
            integers = integers && value.is_number_integer();
            values.push_back(value);
        }
        if (strings)
            return Json{{"type", "string"}, {"enum", values}};
        bool numbers = true;
        for (const Json &value : values)
            numbers = numbers && value.is_number();
        if (!numbers)
            return std::nullopt;
        return Json{{"type", integers ? "integer" : "number"}, {"enum", values}};
    }

    std::optional<Json> object(int depth)
    {
        if (!take('{'))
            return std::nullopt;
        Json properties = Json::object();
        Json required = Json::array();
        while (!take('}')) {
            skipBlanks();
            std::optional<std::string> key =
                m_pos < m_text.size() && m_text[m_pos] == '"' ? stringLiteral() : name();
            if (!key || properties.contains(*key))
                return std::nullopt;
            bool optional = take('?');
            if (!take(':'))
                return std::nullopt;
            std::optional<Json> member = type(depth + 1, optional);
            if (!member)
                return std::nullopt;
            properties[*key] = std::move(*member);
            if (!optional)
                required.push_back(*key);
            if (!take(',')) {
                if (!take('}'))
                    return std::nullopt;
                break;
            }
        }
        Json schema = {{"type", "object"}, {"properties", std::move(properties)}};
        if (!required.empty())
            schema["required"] = std::move(required);
        return schema;
    }

    const std::string &m_text;
    size_t m_pos = 0;
};

Json inferredSchema(const Json &value, int depth)
{
    if (depth > maxShapeDepth)
        return Json::object();
    switch (value.type()) {
    case Json::value_t::object: {
        Json properties = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            properties[it.key()] = inferredSchema(it.value(), depth + 1);
        return Json{{"type", "object"}, {"properties", std::move(properties)}};
    }
    case Json::value_t::array: {
        Json schema = {{"type", "array"}};
        if (!value.empty())
            schema["items"] = inferredSchema(value.front(), depth + 1);
        return schema;
    }
    case Json::value_t::string:
        return Json{{"type", "string"}};
    case Json::value_t::boolean:
        return Json{{"type", "boolean"}};
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return Json{{"type", "integer"}};
    case Json::value_t::number_float:
        return Json{{"type", "number"}};
    case Json::value_t::null:
        return Json{{"type", "null"}};
    default:
        return Json::object();
    }
}

} // namespace

std::optional<Json> lightNotationSchema(const std::string &text)
{
    return LightReader(text).read();
}

Json inferredSchema(const Json &value)
{
    return inferredSchema(value, 0);
}

ShapeSchema ShapeSchema::of(const QString &text)
{
    const std::string utf8 = text.toStdString();
    Json value = Json::parse(utf8, nullptr, false);
    if (!value.is_discarded() && !deeperThan(value, maxShapeDepth)) {
        if (looksLikeSchema(value))
            return ShapeSchema{Kind::JsonSchema, std::move(value), std::nullopt};
        Json schema = inferredSchema(value);
        return ShapeSchema{Kind::Example, std::move(schema), std::move(value)};
    }
    if (value.is_discarded()) {
        if (std::optional<Json> schema = lightNotationSchema(utf8))
            return ShapeSchema{Kind::Light, std::move(*schema), std::nullopt};
    }
    return ShapeSchema{Kind::Text, Json{{"description", utf8}}, std::nullopt};
}

QString ShapeSchema::textOf(const Json &schema, ReferenceResolver &references, DocumentLocation &at)
{
    using Ref = ReferenceResolver;
    std::unordered_map<std::string, std::string> names; // reference -> name under $defs
    std::unordered_set<std::string> used;
    std::unordered_map<std::string, int> nextSuffix; // a name taken -> the next "_n" to try for it
    std::vector<std::string> pending;
    // The first free one of name, name_2, name_3…; each name's count goes on from where it stopped
    // (the names it passed stay taken), so a thousand references ending alike cost no rescan.
    const auto uniqueName = [&](const std::string &name) {
        std::string unique = name;
        if (used.contains(unique)) {
            int &n = nextSuffix.try_emplace(name, 2).first->second;
            do
                unique = name + "_" + std::to_string(n++);
            while (used.contains(unique));
        }
        used.insert(unique);
        return unique;
    };
    const auto collect = [&](const Json &value, auto &&self) -> void {
        if (const std::optional<std::string> ref = Ref::refOf(value);
            ref && Ref::isLocal(*ref) && !names.contains(*ref)) {
            std::string name = ref->substr(ref->rfind('/') + 1);
            if (name.empty() || name == "#")
                name = "root";
            names.emplace(*ref, uniqueName(name));
            pending.push_back(*ref);
        }
        if (value.is_structured()) {
            for (const Json &child : value)
                self(child, self);
        }
    };
    collect(schema, collect);
    std::vector<std::pair<std::string, const Json *>> targets;
    while (!pending.empty() && names.size() <= 500) {
        const std::string ref = pending.back();
        pending.pop_back();
        const Json *target = references.target(ref);
        if (!target) {
            at.skip(QStringLiteral("referência %1 não encontrada").arg(DocumentLocation::quoted(ref)));
            continue;
        }
        targets.emplace_back(ref, target);
        collect(*target, collect);
    }
    const auto rewrite = [&](Json value, auto &&self) -> Json {
        if (const std::optional<std::string> ref = Ref::refOf(value); ref) {
            if (!Ref::isLocal(*ref))
                at.skip(QStringLiteral("referência externa %1 mantida como texto")
                            .arg(DocumentLocation::quoted(*ref)));
            else if (const auto it = names.find(*ref); it != names.end())
                value["$ref"] = "#/$defs/" + it->second;
        }
        if (value.is_structured()) {
            for (Json &child : value)
                child = self(std::move(child), self);
        }
        return value;
    };
    Json shape = rewrite(schema, rewrite);
    if (!targets.empty()) {
        std::sort(targets.begin(), targets.end(),
                  [&](const auto &a, const auto &b) { return names.at(a.first) < names.at(b.first); });
        Json defs = Json::object();
        reserveMembers(defs, targets.size());
        for (const auto &[ref, target] : targets)
            appendMember(defs, names.at(ref), rewrite(*target, rewrite)); // names are unique
        if (shape.is_object())
            shape["$defs"] = std::move(defs);
    }
    return QString::fromStdString(shape.dump());
}

} // namespace vek::openapi

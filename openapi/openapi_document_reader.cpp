/*
 * Turns the bytes of an OpenAPI 3.0 or 3.1 document, JSON or YAML, into contracts with examples,
 * or into a Portuguese reason why it cannot. read() checks size, encoding and nesting, builds one
 * JSON tree from either format, checks the version and then gives the tree to Reader. Reader must
 * look for reference cycles before it reads, since following references relies on there being
 * none. It then walks the paths and the listed contracts, and all its methods add what they leave
 * out to one list of skipped lines.
 */
#include "openapi/openapi_document_reader.h"

#include "core/shown_text.h"
#include "core/utf8_scan.h"

#include "openapi/document_terms.h"
#include "openapi/openapi_exporter.h"
#include "openapi/yaml_tree_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <map>
#include <set>
#include <simdjson.h>

namespace vek::openapi {

using Json = nlohmann::ordered_json;

namespace {

// A text from the document as a preview line quotes it: long enough to recognise a path or a key.
QString quoted(const QString &text)
{
    return quotedText(text, 120);
}

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// Bytes a reader of either format can take: UTF-8, no NUL nor C0 control other than tab and line
// breaks. libfyaml misbehaves on anything else (drops text, loops), and JSON refuses it raw.
bool isReadableText(QByteArrayView bytes)
{
    return isUtf8Where(bytes, [](char32_t cp) { return cp >= 0x20 || cp == '\t' || cp == '\n' || cp == '\r'; });
}

// The deepest nesting of brackets outside strings, stopping at the limit: checked before the JSON
// reader builds a tree that deep.
bool jsonNestsDeeperThan(QByteArrayView bytes, int limit)
{
    // Only ASCII bytes are compared, so the bytes of longer UTF-8 characters cannot be taken for
    // brackets or quotes. With limit 2, the third bracket of "[[[" raises depth to 3 and ends the
    // scan. Whether brackets match is left to the parser.
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit)
                return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

Json fromSimdjson(simdjson::dom::element element)
{
    switch (element.type()) {
    case simdjson::dom::element_type::OBJECT: {
        Json object = Json::object();
        simdjson::dom::object fields;
        if (element.get(fields) == simdjson::SUCCESS) {
            reserveMembers(object, fields.size());
            for (const simdjson::dom::key_value_pair field : fields)
                appendMember(object, std::string(field.key), fromSimdjson(field.value));
        }
        return object;
    }
    case simdjson::dom::element_type::ARRAY: {
        Json array = Json::array();
        simdjson::dom::array items;
        if (element.get(items) == simdjson::SUCCESS) {
            array.get_ref<Json::array_t &>().reserve(items.size());
            for (const simdjson::dom::element item : items)
                array.push_back(fromSimdjson(item));
        }
        return array;
    }
    case simdjson::dom::element_type::STRING: {
        std::string_view text;
        return element.get(text) == simdjson::SUCCESS ? Json(std::string(text)) : Json();
    }
    case simdjson::dom::element_type::INT64: {
        int64_t value = 0;
        return element.get(value) == simdjson::SUCCESS ? Json(value) : Json();
    }
    case simdjson::dom::element_type::UINT64: {
        uint64_t value = 0;
        return element.get(value) == simdjson::SUCCESS ? Json(value) : Json();
    }
    case simdjson::dom::element_type::DOUBLE: {
        double value = 0;
        return element.get(value) == simdjson::SUCCESS ? Json(value) : Json();
    }
    case simdjson::dom::element_type::BOOL: {
        bool value = false;
        return element.get(value) == simdjson::SUCCESS ? Json(value) : Json();
    }
    case simdjson::dom::element_type::NULL_VALUE:
        break;
    }
    return nullptr;
}

// A JSON text as a tree in its member order, or none when it is not JSON. simdjson reads it, and
// the tree is filled member after member: the JSON library's own reader looks every key up in
// the object it fills. Nesting was checked before (jsonNestsDeeperThan), so the recursion is
// bounded. A key given twice keeps both; lookups then find the first.
std::optional<Json> jsonTree(QByteArrayView bytes)
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // simdjson reads some bytes past the end of its input; the last argument makes it copy the
    // text into a buffer with that room, which a plain view does not promise.
    if (parser.parse(bytes.data(), size_t(bytes.size()), true).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    // The elements point into the parser's memory, so everything must be copied into the tree
    // before the parser goes out of scope.
    return fromSimdjson(root);
}

// The document's value for a local JSON pointer ("#/components/schemas/Item"), or null.
const Json *pointee(const Json &root, const std::string &ref)
{
    // The result points into the tree itself, so it is valid only while the tree lives and is not
    // changed.
    if (ref == "#")
        return &root;
    if (ref.rfind("#/", 0) != 0)
        return nullptr;
    const Json *at = &root;
    size_t start = 2;
    while (true) {
        // The pointer is split at '/' before anything is decoded, since an escaped slash belongs
        // to a key. In "#/paths/~1itens~1%7Bid%7D/get" the second token is "~1itens~1%7Bid%7D",
        // which becomes "~1itens~1{id}" and then the key "/itens/{id}".
        const size_t slash = ref.find('/', start);
        std::string token = ref.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Escapes of JSON pointers (~1 for '/', ~0 for '~') and of URI fragments (%7B for '{').
        std::string decoded = QByteArray::fromPercentEncoding(QByteArray::fromStdString(token)).toStdString();
        std::string unescaped;
        // Both escapes are undone in a single pass: "~01" gives "~1" and not "/", as it would if
        // "~0" were replaced first and "~1" afterwards.
        for (size_t i = 0; i < decoded.size(); ++i) {
            if (decoded[i] == '~' && i + 1 < decoded.size() &&
                (decoded[i + 1] == '0' || decoded[i + 1] == '1')) {
                unescaped += decoded[i + 1] == '1' ? '/' : '~';
                ++i;
            } else {
                unescaped += decoded[i];
            }
        }
        if (at->is_object()) {
            const auto it = at->find(unescaped);
            if (it == at->end())
                return nullptr;
            at = &*it;
        } else if (at->is_array()) {
            // In an array the token is a decimal index; anything else, or an index past the end,
            // means that the reference leads nowhere.
            bool ok = false;
            const qsizetype index = QString::fromStdString(unescaped).toLongLong(&ok);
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

// Only a string counts as a reference, so a schema with a property that is itself called "$ref",
// whose value is an object, is not mistaken for one.
std::optional<std::string> refOf(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto it = value.find("$ref");
    if (it == value.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// True also for an anchor such as "#Item", which pointee cannot follow; resolve then reports it as
// not found rather than as external.
bool isLocal(const std::string &ref)
{
    return !ref.empty() && ref.front() == '#';
}

// Reads one document. It keeps a reference to the tree, which must outlive it and stay unchanged,
// and collects skipped lines for its whole life, so each document needs its own Reader.
class Reader
{
public:
    explicit Reader(const Json &root) : m_root(root) {}

    // A `$ref` whose chain of references never reaches anything but references makes the
    // document unreadable: whatever names it has no meaning.
    QString referenceCycle() const
    {
        // Visits every value with a stack of its own instead of recursion. For each local
        // reference it follows the chain of values that are nothing but references: if a leads to
        // b and b back to a, the result is "a → b → a". A schema that contains a reference to
        // itself is no cycle here, because the first step reaches a real object and the chain
        // ends. Dangling references end it too and are left to resolve.
        std::set<std::string> checked;
        std::vector<const Json *> stack{&m_root};
        while (!stack.empty()) {
            const Json *value = stack.back();
            stack.pop_back();
            if (const std::optional<std::string> ref = refOf(*value);
                ref && isLocal(*ref) && !checked.contains(*ref)) {
                std::vector<std::string> chain{*ref};
                std::set<std::string> seen{*ref};
                const Json *target = pointee(m_root, *ref);
                while (target) {
                    const std::optional<std::string> next = refOf(*target);
                    if (!next || !isLocal(*next))
                        break;
                    chain.push_back(*next);
                    if (!seen.insert(*next).second) {
                        QStringList names;
                        for (const std::string &step : chain)
                            names << qs(step);
                        return QStringList(names).join(QStringLiteral(" → "));
                    }
                    target = pointee(m_root, *next);
                }
                // The whole chain was followed to an end, so none of its references has to be
                // followed again from another place.
                checked.insert(chain.begin(), chain.end());
            }
            if (value->is_structured()) {
                for (const Json &child : *value)
                    stack.push_back(&child);
            }
        }
        return {};
    }

    // The object a member stands for with its references followed; null (with a skipped line)
    // for an external or dangling reference.
    const Json *resolve(const Json &value, const QString &where)
    {
        // The target replaces the value whole: members beside the `$ref` are not looked at. The
        // result may be something other than an object, so callers test it, or use member, which
        // returns null in that case.
        const Json *at = &value;
        for (int hops = 0; hops < 64; ++hops) {
            const std::optional<std::string> ref = refOf(*at);
            if (!ref)
                return at;
            if (!isLocal(*ref)) {
                m_skipped
                    << QStringLiteral("%1: referência externa %2 ignorada").arg(where, quoted(qs(*ref)));
                return nullptr;
            }
            at = pointee(m_root, *ref);
            if (!at) {
                m_skipped << QStringLiteral("%1: referência %2 não encontrada; ignorada")
                                 .arg(where, quoted(qs(*ref)));
                return nullptr;
            }
        }
        return nullptr; // cycles were refused before any reading
    }

    ParsedDocument read()
    {
        // The version is a string by now whatever the document had, because
        // OpenapiDocumentReader::read stores its text back into the tree first; get would throw on
        // a number.
        ParsedDocument document;
        document.openapiVersion = qs(m_root["openapi"].get<std::string>());
        if (const Json *info = member(m_root, "info");
            info && info->contains("title") && (*info)["title"].is_string())
            document.title = qs((*info)["title"].get<std::string>());

        if (const Json *paths = member(m_root, "paths"); paths && paths->is_object()) {
            for (auto it = paths->begin(); it != paths->end(); ++it)
                readPath(qs(it.key()), it.value(), document.contracts);
        }
        if (const Json *listed = member(m_root, vekContracts); listed) {
            if (!listed->is_array()) {
                m_skipped << QStringLiteral("x-vek-contracts não é uma lista; ignorado");
            } else {
                for (size_t i = 0; i < listed->size(); ++i)
                    readListed((*listed)[i], i, document.contracts);
            }
        }
        // Copied last, since every step above may add lines.
        document.skipped = m_skipped;
        return document;
    }

private:
    // Null for a missing member and also for a value that is not an object, so calls can be made
    // on any part of a document without testing its type first.
    static const Json *member(const Json &object, const char *name)
    {
        if (!object.is_object())
            return nullptr;
        const auto it = object.find(name);
        return it == object.end() ? nullptr : &*it;
    }

    static std::optional<QString> textMember(const Json &object, const char *name)
    {
        const Json *value = member(object, name);
        return value && value->is_string() ? std::optional<QString>(qs(value->get<std::string>()))
                                           : std::nullopt;
    }

    // A name the backend can hold and the window can show.
    bool acceptableName(const QString &name, const QString &where)
    {
        // The length is in UTF-16 units, as QString counts: a character outside the basic plane,
        // such as an emoji, counts as two.
        if (name.size() > OpenapiDocumentReader::maxNameChars) {
            m_skipped << QStringLiteral("%1: nome com %2 caracteres (máximo %3); contrato ignorado")
                             .arg(where)
                             .arg(name.size())
                             .arg(OpenapiDocumentReader::maxNameChars);
            return false;
        }
        return true;
    }

    // Makes one contract for each HTTP method the path has. The order is that of httpMethods(),
    // not of the document, and other members of the path item are not read. The path item may
    // itself be a reference; if that cannot be followed, the whole path is left out. A bad route
    // or operation drops only its own method.
    void readPath(const QString &path, const Json &itemValue, QList<ImportedContract> &out)
    {
        const QString shownPath = quoted(path);
        const Json *item = resolve(itemValue, QStringLiteral("Caminho %1").arg(shownPath));
        if (!item)
            return;
        if (!item->is_object()) {
            m_skipped << QStringLiteral("Caminho %1: não é um objeto; ignorado").arg(shownPath);
            return;
        }
        for (const QString &method : httpMethods()) {
            const Json *op = member(*item, method.toLatin1().constData());
            if (!op)
                continue;
            // This text, such as "GET /pedidos", is at once the route that gets checked, the
            // contract's origin and its name when the document gives none.
            const QString key = method.toUpper() + QLatin1Char(' ') + path;
            if (!RestRoute::read(key, RouteReading::Strict)) {
                m_skipped << QStringLiteral("%1 %2: caminho inválido (caracteres de controle, espaços ou "
                                            "parâmetros malformados); ignorado")
                                 .arg(method.toUpper(), shownPath);
                continue;
            }
            if (!op->is_object()) {
                m_skipped << QStringLiteral("%1 %2: operação não é um objeto; ignorada")
                                 .arg(method.toUpper(), shownPath);
                continue;
            }
            readOperation(key, *op, out);
        }
    }

    // The media type an import reads: application/json when there, else the first one.
    const Json *media(const Json &holder)
    {
        const Json *content = member(holder, "content");
        if (!content || !content->is_object() || content->empty())
            return nullptr;
        // The tree keeps the document's order, so front() is the media type written first. If the
        // chosen one is not an object, no other is tried.
        const auto json = content->find(jsonMediaType);
        const Json &chosen = json != content->end() ? *json : content->front();
        return chosen.is_object() ? &chosen : nullptr;
    }

    // A shape text from a document that has none of ours: the schema as JSON, with the
    // definitions it refers to (themselves, for a recursive one) under `$defs`.
    std::optional<QString> shapeOfSchema(const Json &schema, const QString &where)
    {
        // Works in two passes: collect gives every reference it can reach a name under `$defs`,
        // then rewrite copies the schema and the targets with their references turned to those
        // names. The names must be complete before the rewriting starts, since a definition may
        // refer to one found after it.
        std::map<std::string, std::string> names; // ref -> name under $defs
        std::set<std::string> used;
        Json defs = Json::object();
        std::vector<std::string> pending;
        // Notes the references inside a value but does not follow them; the loop below does that
        // through pending. A reference already in names is not queued again, which is what ends
        // the walk for recursive schemas.
        const auto collect = [&](const Json &value, auto &&self) -> void {
            if (const std::optional<std::string> ref = refOf(value);
                ref && isLocal(*ref) && !names.contains(*ref)) {
                // The name is the last part of the reference: "#/components/schemas/Item" gives
                // "Item", and another reference that also ends in Item gives "Item_2". For "#"
                // there is no slash, so rfind's npos plus 1 wraps to 0 and the whole "#" is taken,
                // which becomes "root".
                std::string name = ref->substr(ref->rfind('/') + 1);
                if (name.empty() || name == "#")
                    name = "root";
                std::string unique = name;
                for (int n = 2; used.contains(unique); ++n)
                    unique = name + "_" + std::to_string(n);
                used.insert(unique);
                names[*ref] = unique;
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
            const Json *target = pointee(m_root, ref);
            if (!target) {
                m_skipped << QStringLiteral("%1: referência %2 não encontrada").arg(where, quoted(qs(ref)));
                continue;
            }
            targets.emplace_back(ref, target);
            collect(*target, collect);
        }
        // Takes its value as a copy, so the document's tree stays as it was for the other
        // operations that share a schema. {"$ref": "#/components/schemas/Item"} comes out as
        // {"$ref": "#/$defs/Item"}; an external reference keeps its text and adds a skipped line.
        const auto rewrite = [&](Json value, auto &&self) -> Json {
            if (const std::optional<std::string> ref = refOf(value); ref) {
                if (!isLocal(*ref))
                    m_skipped << QStringLiteral("%1: referência externa %2 mantida como texto")
                                     .arg(where, quoted(qs(*ref)));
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
            // Sorted by name, because pending is emptied from its end and the order of discovery
            // says little to a reader. Each target came out of names, so the lookups in the
            // comparison find their key and insert nothing.
            std::sort(targets.begin(), targets.end(),
                      [&](const auto &a, const auto &b) { return names[a.first] < names[b.first]; });
            for (const auto &[ref, target] : targets)
                defs[names[ref]] = rewrite(*target, rewrite);
            if (shape.is_object())
                shape["$defs"] = std::move(defs);
        }
        return qs(shape.dump());
    }

    // The exact shape text comes first and is returned untouched. ImportPlan compares shapes as
    // plain text, so a schema dumped again with other spacing would show up as a change.
    std::optional<QString> shapeOf(const Json *mediaType, const QString &where)
    {
        if (!mediaType)
            return std::nullopt;
        if (std::optional<QString> exact = textMember(*mediaType, vekShape))
            return exact;
        if (const Json *schema = member(*mediaType, "schema"))
            return shapeOfSchema(*schema, where);
        return std::nullopt;
    }

    // An example while its two halves are gathered, the request from the body and the response
    // from one of the responses. inResponse is kept apart from response, since an example can be
    // listed in a response and still have no body text.
    struct Found
    {
        QString key;
        std::optional<QString> name; // x-vek-name
        std::optional<QString> request;
        std::optional<QString> response;
        std::optional<qint64> status;
        bool inResponse = false;
    };

    // Tries the exact text, then the value. An externalValue is not fetched: it only adds a
    // skipped line, and only when neither of the others is there.
    std::optional<QString> exampleBody(const Json &example, const QString &where)
    {
        if (std::optional<QString> exact = textMember(example, vekText))
            return exact;
        if (const Json *value = member(example, "value"))
            return qs(bodyText(*value));
        if (member(example, "externalValue"))
            m_skipped << QStringLiteral("%1: externalValue ignorado").arg(where);
        return std::nullopt;
    }

    // The examples of one media type into found, by key, in the order first seen.
    void collectExamples(const Json *mediaType, bool request, std::optional<qint64> status,
                         const QString &where, std::vector<Found> &found, const QString &singleName)
    {
        if (!mediaType)
            return;
        // Pairs halves by key. A request example "ok" is completed by "ok" of response 200; an
        // "ok" in response 404 then finds that half taken and starts a second example with the
        // same key. The reference returned points into the vector and is invalid after the next
        // push_back, so each caller finishes with it before asking for another.
        const auto entry = [&](const QString &key) -> Found & {
            for (Found &f : found) {
                if (f.key == key && (request ? !f.request : !f.inResponse))
                    return f;
            }
            found.push_back(Found{key, {}, {}, {}, {}, false});
            return found.back();
        };
        if (const Json *examples = member(*mediaType, "examples"); examples && examples->is_object()) {
            for (auto it = examples->begin(); it != examples->end(); ++it) {
                const QString key = qs(it.key());
                const QString place = QStringLiteral("%1, exemplo %2").arg(where, quoted(key));
                const Json *example = resolve(it.value(), place);
                if (!example || !example->is_object())
                    continue;
                Found &f = entry(key);
                if (std::optional<QString> name = textMember(*example, vekName))
                    f.name = name;
                if (request) {
                    f.request = exampleBody(*example, place);
                } else {
                    f.inResponse = true;
                    f.response = exampleBody(*example, place);
                    f.status = status;
                    // A status on the example itself wins over the response's code. Under
                    // `default`, which has no number, it is the only source of a status.
                    if (const Json *own = member(*example, vekStatus); own && own->is_number_integer())
                        f.status = own->get<qint64>();
                }
            }
        } else if (const Json *single = member(*mediaType, "example");
                   single && !member(*mediaType, vekShape)) {
            // A lone sample (not one our export derived from a shape): an example of its own.
            Found &f = entry(singleName);
            if (request) {
                f.request = qs(bodyText(*single));
            } else {
                f.inResponse = true;
                f.response = qs(bodyText(*single));
                f.status = status;
            }
        }
    }

    // Builds one contract from an operation. The request is read before the responses, so that
    // response examples can join the request examples already found, and the examples are put in
    // order only once all of them are known.
    void readOperation(const QString &key, const Json &op, QList<ImportedContract> &out)
    {
        const QString where = key;
        ImportedContract item;
        item.origin = key;
        item.vekId = textMember(op, vekId);
        Contract &c = item.contract;
        c.kind = ContractKind::Rest;
        c.pathOrOperation = routeTextOf(key, op);
        const std::optional<QString> summary = textMember(op, "summary");
        const std::optional<QString> operationId = textMember(op, "operationId");
        // An empty summary is kept as the name only for an operation that carries an id of ours;
        // otherwise the operationId is next, then the route. With no summary and the operationId
        // "listPedidos", the name is "listPedidos"; with neither, it is "GET /pedidos".
        if (summary && (!summary->isEmpty() || item.vekId))
            c.name = *summary;
        else if (operationId && !operationId->isEmpty())
            c.name = *operationId;
        else
            c.name = key;
        // Checked before shapes and examples are read, so a refused contract adds just this one
        // line.
        if (!acceptableName(c.name, quoted(key)))
            return;
        if (const Json *active = member(op, vekActive); active && active->is_boolean())
            c.active = active->get<bool>();
        c.repositoryId = textMember(op, vekRepositoryId);

        std::vector<Found> found;
        const Json *requestMedia = nullptr;
        if (const Json *body = member(op, "requestBody")) {
            if (const Json *request = resolve(*body, where + QStringLiteral(", corpo")); request) {
                requestMedia = media(*request);
                c.requestShape = shapeOf(requestMedia, where);
                // No status is passed, since a request has none; an example that no response
                // completes keeps it empty.
                collectExamples(requestMedia, true, std::nullopt, where, found, QStringLiteral("Exemplo"));
            }
        }
        if (const Json *responses = member(op, "responses"); responses && responses->is_object()) {
            std::optional<QString> withShape;      // a shape of ours, wherever it is
            std::optional<QString> successSchema;  // else the first success with a schema
            std::optional<QString> fallbackSchema; // else `default`'s
            bool firstSingle = true;
            for (auto it = responses->begin(); it != responses->end(); ++it) {
                const QString code = qs(it.key());
                const QString place = QStringLiteral("%1, resposta %2").arg(where, quoted(code));
                const Json *response = resolve(it.value(), place);
                if (!response)
                    continue;
                const Json *responseMedia = media(*response);
                bool numeric = false;
                // Codes such as "default" or "2XX" are not numbers and leave the status empty,
                // though the examples below them are still read.
                const qint64 status = code.toLongLong(&numeric);
                const std::optional<qint64> statusCode =
                    numeric && isResponseStatus(status) ? std::optional<qint64>(status) : std::nullopt;
                if (responseMedia) {
                    // Once a shape of ours is found, later schemas are not converted, which also
                    // spares their skipped lines. One found late still wins: with a plain schema
                    // under 200 and our shape under 201, the latter is used. A schema under 404 is
                    // not used for the shape, as it is neither a success nor the default.
                    if (!withShape)
                        withShape = textMember(*responseMedia, vekShape);
                    if (!withShape && member(*responseMedia, "schema")) {
                        if (!successSchema && statusCode && *statusCode >= 200 && *statusCode <= 299)
                            successSchema = shapeOf(responseMedia, place);
                        else if (!fallbackSchema && code == QLatin1String("default"))
                            fallbackSchema = shapeOf(responseMedia, place);
                    }
                }
                // A lone request sample pairs with the first lone response sample.
                const bool hasSingle = responseMedia && member(*responseMedia, "example") &&
                                       !member(*responseMedia, "examples") &&
                                       !member(*responseMedia, vekShape);
                // If 200 and 404 both have a lone sample, the first is called "Exemplo" and joins
                // the request's sample of that key, while the second becomes "Exemplo 404".
                // Responses without a lone sample do not use up the first name.
                const QString singleName =
                    firstSingle ? QStringLiteral("Exemplo") : QStringLiteral("Exemplo %1").arg(code);
                collectExamples(responseMedia, false, statusCode, place, found, singleName);
                if (hasSingle)
                    firstSingle = false;
            }
            c.responseShape = withShape ? withShape : successSchema ? successSchema : fallbackSchema;
        }

        // Our own order first, then whatever else the document has in the order it appeared.
        std::vector<const Found *> ordered;
        // Both collections hold pointers into found, so nothing may be added to found from here
        // on.
        std::set<const Found *> placed;
        if (const Json *order = member(op, vekExamples); order && order->is_array()) {
            // Each mention of a key takes the next example with that key not yet placed: "ok"
            // listed twice gives first the one found first, then the second. Keys that match
            // nothing are passed over.
            for (const Json &keyValue : *order) {
                if (!keyValue.is_string())
                    continue;
                const QString key = qs(keyValue.get<std::string>());
                for (const Found &f : found) {
                    if (f.key == key && !placed.contains(&f)) {
                        ordered.push_back(&f);
                        placed.insert(&f);
                        break;
                    }
                }
            }
        }
        // Examples seen in a response go before those that only have a request. With a and b in
        // the request and only b in a response, found holds a, b and the result is b, a.
        for (const Found &f : found) {
            if (!placed.contains(&f) && f.inResponse)
                ordered.push_back(&f), placed.insert(&f);
        }
        for (const Found &f : found) {
            if (!placed.contains(&f))
                ordered.push_back(&f);
        }
        for (const Found *f : ordered) {
            ContractExample example;
            example.name = f->name.value_or(f->key);
            example.requestExample = f->request;
            example.responseExample = f->response;
            example.statusCode = f->status;
            // Only the example is dropped here; the contract and its other examples stay.
            if (example.name.size() > OpenapiDocumentReader::maxNameChars) {
                m_skipped << QStringLiteral("%1: exemplo com nome de %2 caracteres; ignorado")
                                 .arg(where)
                                 .arg(example.name.size());
                continue;
            }
            item.examples.append(example);
        }
        out.append(item);
    }

    // Reads an entry that carries its fields directly instead of as an operation, so shapes and
    // examples are taken as texts with no schema conversion. An entry without an acceptable name
    // is dropped whole, an example without one only by itself. Both are reported under a place
    // such as "x-vek-contracts[3]".
    void readListed(const Json &value, size_t index, QList<ImportedContract> &out)
    {
        const QString where = QStringLiteral("x-vek-contracts[%1]").arg(index);
        if (!value.is_object() || !textMember(value, "name")) {
            m_skipped << QStringLiteral("%1: sem nome; ignorado").arg(where);
            return;
        }
        ImportedContract item;
        item.origin = where;
        item.vekId = textMember(value, vekId);
        Contract &c = item.contract;
        c.name = *textMember(value, "name");
        if (!acceptableName(c.name, where))
            return;
        c.kind = contractKindFromString(textMember(value, "kind"));
        c.pathOrOperation = textMember(value, "pathOrOperation");
        c.requestShape = textMember(value, "requestShape");
        c.responseShape = textMember(value, "responseShape");
        c.repositoryId = textMember(value, "repositoryId");
        if (const Json *active = member(value, "active"); active && active->is_boolean())
            c.active = active->get<bool>();
        if (const Json *examples = member(value, "examples"); examples && examples->is_array()) {
            for (const Json &e : *examples) {
                const std::optional<QString> name = textMember(e, "name");
                if (!name || name->size() > OpenapiDocumentReader::maxNameChars) {
                    m_skipped << QStringLiteral("%1: exemplo sem nome ou com nome longo demais; ignorado")
                                     .arg(where);
                    continue;
                }
                ContractExample example;
                example.name = *name;
                example.requestExample = textMember(e, "requestExample");
                example.responseExample = textMember(e, "responseExample");
                if (const Json *status = member(e, "statusCode"); status && status->is_number_integer())
                    example.statusCode = status->get<qint64>();
                item.examples.append(example);
            }
        }
        out.append(item);
    }

    const Json &m_root;
    QStringList m_skipped;
};

} // namespace

OpenapiDocumentReader::Result OpenapiDocumentReader::read(QByteArrayView bytes)
{
    const auto failed = [](const QString &why) { return Result{std::nullopt, why}; };
    if (bytes.size() > maxDocumentBytes)
        return failed(QStringLiteral("O arquivo tem mais de %1 MB").arg(maxDocumentBytes / (1024 * 1024)));
    // The byte order mark would pass the text check below but hide a leading '{' from the test for
    // JSON.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    if (!isReadableText(bytes))
        return failed(
            QStringLiteral("O arquivo não é texto UTF-8 (bytes inválidos ou caracteres de controle)"));

    std::optional<Json> root;
    // A first character '{' after any white space marks the text as likely JSON; anything else
    // goes straight to the YAML reader.
    qsizetype first = 0;
    while (first < bytes.size() && QChar::isSpace(uchar(bytes[first])))
        ++first;
    if (first < bytes.size() && bytes[first] == '{') {
        // Must come before jsonTree, whose copying recurses once per level. The YAML reader is
        // given the same depth limit as an argument.
        if (jsonNestsDeeperThan(bytes, maxDepth))
            return failed(QStringLiteral("O documento aninha mais de %1 níveis").arg(maxDepth));
        root = jsonTree(bytes);
    }
    // Also reached when the text began with '{' but simdjson refused it, so the failure shown for
    // broken JSON is the YAML reader's.
    if (!root) {
        // Not JSON: YAML, of which JSON is a subset (a flow mapping may look like broken JSON).
        QString failure;
        root = YamlTreeReader::read(bytes, &failure, YamlTreeReader::Limits{20'000'000, 0, maxDepth});
        if (!root)
            return failed(failure);
    }

    if (!root->is_object())
        return failed(QStringLiteral("O arquivo não é um documento OpenAPI (falta o campo openapi)"));
    const auto version = root->find("openapi");
    if (version == root->end()) {
        if (root->contains("swagger"))
            return failed(
                QStringLiteral("O arquivo é Swagger/OpenAPI 2.0; só OpenAPI 3.0 e 3.1 são aceitos"));
        return failed(QStringLiteral("O arquivo não é um documento OpenAPI (falta o campo openapi)"));
    }
    // Unquoted in YAML, 3.1 may arrive as a number, and dump() gives back its text "3.1". Storing
    // that text in the tree below is what lets Reader take the version as a string.
    const std::string versionText = version->is_string() ? version->get<std::string>() : version->dump();
    // The dot in the prefixes matters: "3.1.0" and plain "3.1" are accepted, while "3.10" matches
    // neither and is refused.
    if (versionText.rfind("3.0.", 0) != 0 && versionText.rfind("3.1.", 0) != 0 && versionText != "3.0" &&
        versionText != "3.1")
        return failed(QStringLiteral("Versão OpenAPI %1 não suportada; só 3.0.x e 3.1.x são aceitas")
                          .arg(quoted(qs(versionText))));
    (*root)["openapi"] = versionText;

    Reader reader(*root);
    // Has to run before reader.read(): resolve gives up on a long chain without a skipped line,
    // counting on cycles having been refused here with a message.
    if (const QString cycle = reader.referenceCycle(); !cycle.isEmpty())
        return failed(
            QStringLiteral("Referências $ref em ciclo, sem nada a que levem: %1").arg(cycle.left(400)));
    return Result{reader.read(), {}};
}

OpenapiDocumentReader::Result OpenapiDocumentReader::readFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Result{std::nullopt, QStringLiteral("Não foi possível abrir %1: %2")
                                        .arg(QFileInfo(fileName).fileName(), file.errorString())};
    // Tested before readAll, so that a file over the limit is refused without being loaded into
    // memory; read() tests the bytes again for callers that do not start from a file.
    if (file.size() > maxDocumentBytes)
        return Result{std::nullopt,
                      QStringLiteral("O arquivo tem mais de %1 MB").arg(maxDocumentBytes / (1024 * 1024))};
    return read(file.readAll());
}

} // namespace vek::openapi

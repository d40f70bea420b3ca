#include "openapi/operation_reader.h"

#include "openapi/document_location.h"
#include "openapi/document_members.h"
#include "openapi/document_terms.h"
#include "openapi/openapi_document_reader.h"
#include "openapi/openapi_exporter.h"
#include "openapi/reference_resolver.h"
#include "openapi/shape_schema.h"

#include <QHash>

#include <vector>

namespace vek::openapi {

using Json = nlohmann::ordered_json;

namespace {

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

QString quoted(const QString &text)
{
    return DocumentLocation::quoted(text);
}

} // namespace

// One example as the operation's request body and responses give it, its halves found by key.
struct OperationReader::Found
{
    QString key;
    std::optional<QString> name; // x-vek-name
    std::optional<QString> request;
    std::optional<QString> response;
    std::optional<qint64> status;
    bool inResponse = false;
};

// The examples of one operation in the order first seen. A request half joins the first example
// of its key that has no request yet, a response half the first that has no response yet, else
// each starts an example: a key given in the request body and in a response is one example, a key
// given in two responses is two. Each key keeps its examples and how far each half has filled
// them, so finding one costs no search of the others.
class OperationReader::FoundExamples
{
public:
    Found &forRequest(const QString &key)
    {
        return open(key, &Keyed::request, [](const Found &f) { return !f.request; });
    }

    Found &forResponse(const QString &key)
    {
        return open(key, &Keyed::response, [](const Found &f) { return !f.inResponse; });
    }

    // Our own order first (`x-vek-examples`), then those with a response, then the rest, each in
    // the order first seen.
    std::vector<const Found *> ordered(const Json *order)
    {
        std::vector<const Found *> ordered;
        ordered.reserve(m_found.size());
        std::vector<bool> placed(m_found.size(), false);
        if (order && order->is_array()) {
            for (const Json &keyValue : *order) {
                if (!keyValue.is_string())
                    continue;
                const auto keyed = m_keys.find(qs(keyValue.get<std::string>()));
                if (keyed == m_keys.end() || keyed->listed == keyed->entries.size())
                    continue;
                const size_t index = keyed->entries[keyed->listed++];
                ordered.push_back(&m_found[index]);
                placed[index] = true;
            }
        }
        for (size_t i = 0; i < m_found.size(); ++i) {
            if (!placed[i] && m_found[i].inResponse) {
                ordered.push_back(&m_found[i]);
                placed[i] = true;
            }
        }
        for (size_t i = 0; i < m_found.size(); ++i) {
            if (!placed[i])
                ordered.push_back(&m_found[i]);
        }
        return ordered;
    }

private:
    struct Keyed
    {
        std::vector<size_t> entries; // into m_found, in order
        size_t request = 0;          // entries before it all have a request
        size_t response = 0;         // entries before it all have a response
        size_t listed = 0;           // entries before it were placed by x-vek-examples
    };

    // A half once filled stays filled, so each cursor only moves forward.
    template <typename IsOpen> Found &open(const QString &key, size_t Keyed::*cursor, IsOpen isOpen)
    {
        Keyed &keyed = m_keys[key];
        size_t &at = keyed.*cursor;
        while (at < keyed.entries.size() && !isOpen(m_found[keyed.entries[at]]))
            ++at;
        if (at == keyed.entries.size()) {
            keyed.entries.push_back(m_found.size());
            m_found.push_back(Found{key, {}, {}, {}, {}, false});
        }
        return m_found[keyed.entries[at]];
    }

    std::vector<Found> m_found;
    QHash<QString, Keyed> m_keys;
};

void OperationReader::readPaths(const Json &paths, QList<ImportedContract> &out)
{
    for (auto it = paths.begin(); it != paths.end(); ++it)
        readPath(it.key(), it.value(), out);
}

void OperationReader::readPath(const std::string &pathKey, const Json &itemValue,
                               QList<ImportedContract> &out)
{
    const QString path = qs(pathKey);
    const QString shownPath = quoted(path);
    const DocumentLocation::Entered pathItem =
        m_at.enterHeading(pathKey, QStringLiteral("Caminho %1").arg(shownPath));
    const Json *item = m_references.resolve(itemValue, m_at);
    if (!item)
        return;
    if (!item->is_object()) {
        m_at.skip(QStringLiteral("não é um objeto; ignorado"));
        return;
    }
    for (const QString &method : httpMethods()) {
        const std::string methodKey = method.toStdString();
        const Json *op = member(*item, methodKey.c_str());
        if (!op)
            continue;
        const QString key = method.toUpper() + QLatin1Char(' ') + path;
        QString refusal;
        if (!RestRoute::read(key, RouteReading::Strict))
            refusal = QStringLiteral("caminho inválido (caracteres de controle, espaços ou parâmetros "
                                     "malformados); ignorado");
        else if (!op->is_object())
            refusal = QStringLiteral("operação não é um objeto; ignorada");
        if (!refusal.isEmpty()) {
            // Named with the path quoted as the document has it: a refused path may hold anything.
            const DocumentLocation::Entered refused =
                m_at.enterHeading(methodKey, method.toUpper() + QLatin1Char(' ') + shownPath);
            m_at.skip(refusal);
            continue;
        }
        // A route that reads is named as it is, the way the preview lists contracts.
        const DocumentLocation::Entered operation = m_at.enterHeading(methodKey, key);
        readOperation(key, *op, out);
    }
}

// The media type an import reads, application/json when there, else the first one, with its
// place entered while `read` runs; null when there is none.
template <typename Read> void OperationReader::withMedia(const Json &holder, Read &&read)
{
    const Json *content = member(holder, "content");
    if (!content || !content->is_object() || content->empty())
        return read(nullptr);
    const auto json = content->find(jsonMediaType);
    const auto chosen = json != content->end() ? json : content->begin();
    if (!chosen->is_object())
        return read(nullptr);
    const DocumentLocation::Entered contentAt = m_at.enter("content");
    const DocumentLocation::Entered mediaAt = m_at.enter(chosen.key());
    read(&chosen.value());
}

std::optional<QString> OperationReader::shapeOf(const Json *mediaType)
{
    if (!mediaType)
        return std::nullopt;
    if (std::optional<QString> exact = textMember(*mediaType, vekShape))
        return exact;
    if (const Json *schema = member(*mediaType, "schema")) {
        const DocumentLocation::Entered schemaAt = m_at.enter("schema");
        return ShapeSchema::textOf(*schema, m_references, m_at);
    }
    return std::nullopt;
}

std::optional<QString> OperationReader::exampleBody(const Json &example)
{
    if (std::optional<QString> exact = textMember(example, vekText))
        return exact;
    if (const Json *value = member(example, "value"))
        return qs(bodyText(*value));
    if (member(example, "externalValue"))
        m_at.skip(QStringLiteral("externalValue ignorado"));
    return std::nullopt;
}

void OperationReader::collectExamples(const Json *mediaType, bool request, std::optional<qint64> status,
                                      FoundExamples &found, const QString &singleName)
{
    if (!mediaType)
        return;
    if (const Json *examples = member(*mediaType, "examples"); examples && examples->is_object()) {
        const DocumentLocation::Entered examplesAt = m_at.enter("examples");
        for (auto it = examples->begin(); it != examples->end(); ++it) {
            const QString key = qs(it.key());
            const DocumentLocation::Entered exampleAt =
                m_at.enterDetail(it.key(), QStringLiteral("exemplo %1").arg(quoted(key)));
            const Json *example = m_references.resolve(it.value(), m_at);
            if (!example || !example->is_object())
                continue;
            Found &f = request ? found.forRequest(key) : found.forResponse(key);
            if (std::optional<QString> name = textMember(*example, vekName))
                f.name = name;
            if (request) {
                f.request = exampleBody(*example);
            } else {
                f.inResponse = true;
                f.response = exampleBody(*example);
                f.status = status;
                if (const Json *own = member(*example, vekStatus); own && own->is_number_integer())
                    f.status = own->get<qint64>();
            }
        }
    } else if (const Json *single = member(*mediaType, "example"); single && !member(*mediaType, vekShape)) {
        // A lone sample (not one our export derived from a shape): an example of its own.
        Found &f = request ? found.forRequest(singleName) : found.forResponse(singleName);
        if (request) {
            f.request = qs(bodyText(*single));
        } else {
            f.inResponse = true;
            f.response = qs(bodyText(*single));
            f.status = status;
        }
    }
}

void OperationReader::readOperation(const QString &key, const Json &op, QList<ImportedContract> &out)
{
    ImportedContract item;
    item.origin = key;
    item.vekId = textMember(op, vekId);
    Contract &c = item.contract;
    c.kind = ContractKind::Rest;
    c.pathOrOperation = routeTextOf(key, op);
    const std::optional<QString> summary = textMember(op, "summary");
    const std::optional<QString> operationId = textMember(op, "operationId");
    if (summary && (!summary->isEmpty() || item.vekId))
        c.name = *summary;
    else if (operationId && !operationId->isEmpty())
        c.name = *operationId;
    else
        c.name = key;
    if (!acceptableName(c.name, quoted(key), m_at))
        return;
    if (const Json *active = member(op, vekActive); active && active->is_boolean())
        c.active = active->get<bool>();
    c.repositoryId = textMember(op, vekRepositoryId);

    FoundExamples found;
    if (const Json *body = member(op, "requestBody")) {
        const Json *request = nullptr;
        {
            const DocumentLocation::Entered bodyAt = m_at.enterDetail("requestBody", QStringLiteral("corpo"));
            request = m_references.resolve(*body, m_at);
        }
        if (request) {
            // What the body holds is named after the operation alone.
            const DocumentLocation::Entered bodyAt = m_at.enter("requestBody");
            withMedia(*request, [&](const Json *requestMedia) {
                c.requestShape = shapeOf(requestMedia);
                collectExamples(requestMedia, true, std::nullopt, found, QStringLiteral("Exemplo"));
            });
        }
    }
    if (const Json *responses = member(op, "responses"); responses && responses->is_object()) {
        const DocumentLocation::Entered responsesAt = m_at.enter("responses");
        std::optional<QString> withShape;      // a shape of ours, wherever it is
        std::optional<QString> successSchema;  // else the first success with a schema
        std::optional<QString> fallbackSchema; // else `default`'s
        bool firstSingle = true;
        for (auto it = responses->begin(); it != responses->end(); ++it) {
            const QString code = qs(it.key());
            const DocumentLocation::Entered responseAt =
                m_at.enterDetail(it.key(), QStringLiteral("resposta %1").arg(quoted(code)));
            const Json *response = m_references.resolve(it.value(), m_at);
            if (!response)
                continue;
            bool numeric = false;
            const qint64 status = code.toLongLong(&numeric);
            const std::optional<qint64> statusCode =
                numeric && isResponseStatus(status) ? std::optional<qint64>(status) : std::nullopt;
            withMedia(*response, [&](const Json *responseMedia) {
                if (responseMedia) {
                    if (!withShape)
                        withShape = textMember(*responseMedia, vekShape);
                    if (!withShape && member(*responseMedia, "schema")) {
                        if (!successSchema && statusCode && *statusCode >= 200 && *statusCode <= 299)
                            successSchema = shapeOf(responseMedia);
                        else if (!fallbackSchema && code == QLatin1String("default"))
                            fallbackSchema = shapeOf(responseMedia);
                    }
                }
                // A lone request sample pairs with the first lone response sample.
                const bool hasSingle = responseMedia && member(*responseMedia, "example") &&
                                       !member(*responseMedia, "examples") &&
                                       !member(*responseMedia, vekShape);
                const QString singleName =
                    firstSingle ? QStringLiteral("Exemplo") : QStringLiteral("Exemplo %1").arg(code);
                collectExamples(responseMedia, false, statusCode, found, singleName);
                if (hasSingle)
                    firstSingle = false;
            });
        }
        c.responseShape = withShape ? withShape : successSchema ? successSchema : fallbackSchema;
    }

    for (const Found *f : found.ordered(member(op, vekExamples))) {
        ContractExample example;
        example.name = f->name.value_or(f->key);
        example.requestExample = f->request;
        example.responseExample = f->response;
        example.statusCode = f->status;
        if (example.name.size() > OpenapiDocumentReader::maxNameChars) {
            m_at.skip(QStringLiteral("exemplo com nome de %1 caracteres; ignorado").arg(example.name.size()));
            continue;
        }
        item.examples.append(example);
    }
    out.append(item);
}

} // namespace vek::openapi

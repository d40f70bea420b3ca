/*
 * Turns a scope's contracts into the bytes of one OpenAPI 3.1.0 document, JSON or YAML, and can
 * write them to a file. exportDocument sorts the contracts by content, then gives a method and
 * path to the first contract that claims it; the others go to a separate list built by listing().
 * operation() builds one entry under `paths`, drawing on the small helpers for media types, shapes
 * and examples. Where the standard fields cannot hold something exactly, the original goes beside
 * them under an extension key. The counts for the summary are gathered along the way.
 */
#include "openapi/openapi_exporter.h"

#include "core/yaml/yaml_writer.h"

#include "openapi/document_terms.h"
#include "openapi/shape_schema.h"

#include "core/atomic_file_writer.h"
#include "core/local_file_name.h"
#include "core/shown_text.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace vek::openapi {

using Json = nlohmann::ordered_json;

DocumentFormat formatForFileName(const QString &fileName)
{
    // The case of the extension does not matter, and a name with another extension, or with none,
    // gives YAML.
    return fileName.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) ? DocumentFormat::Json
                                                                          : DocumentFormat::Yaml;
}

QString ExportSummary::text() const
{
    // operations and listed add up to contracts, because a contract lands in exactly one of the
    // two places.
    return QStringLiteral("%1 contratos exportados: %2 operações REST, %3 em x-vek-contracts (GraphQL ou sem "
                          "método e caminho), %4 exemplos.")
        .arg(contracts)
        .arg(operations)
        .arg(listed)
        .arg(examples);
}

namespace {

Json text(const std::optional<QString> &value)
{
    // An absent value becomes null, which keeps it distinct from an empty string.
    return value ? Json(value->toStdString()) : Json(nullptr);
}

// Every field of a contract but its id, as the `x-vek-contracts` list holds it; also the key that
// orders contracts by content.
Json listing(const ContractWithExamples &entry)
{
    const Contract &c = entry.contract;
    Json examples = Json::array();
    for (const ContractExample &e : entry.examples) {
        Json example = Json::object();
        example["name"] = e.name.toStdString();
        example["statusCode"] = e.statusCode ? Json(*e.statusCode) : Json(nullptr);
        example["requestExample"] = text(e.requestExample);
        example["responseExample"] = text(e.responseExample);
        examples.push_back(std::move(example));
    }
    // ordered_json keeps insertion order, so the order of these assignments is also the sort order
    // of the dumped text: name first, then kind, and so on. Moving a line here reorders exported
    // documents.
    Json item = Json::object();
    item["name"] = c.name.toStdString();
    item["kind"] = contractKindToWire(c.kind).toStdString();
    item["pathOrOperation"] = text(c.pathOrOperation);
    item["requestShape"] = text(c.requestShape);
    item["responseShape"] = text(c.responseShape);
    item["repositoryId"] = text(c.repositoryId);
    item["active"] = c.active;
    item["examples"] = std::move(examples);
    return item;
}

QString responseKey(const std::optional<qint64> &status)
{
    // A status that cannot be a response key shares `default` with examples that have none;
    // operation() then stores the number beside the example to tell the two apart.
    return status && isResponseStatus(*status) ? QString::number(*status) : QStringLiteral("default");
}

// An example body as the document holds it: the JSON value it reads as, or the text itself; the
// exact text beside it whenever reading the value back would not give the same characters.
Json exampleEntry(const std::optional<QString> &body, const QString &name, const QString &key)
{
    // With no body the entry stays an empty object, which still records that the example exists.
    Json entry = Json::object();
    if (body) {
        const std::string raw = body->toStdString();
        // With exceptions turned off, a body that is not JSON yields a discarded value instead of
        // throwing.
        Json value = Json::parse(raw, nullptr, false);
        if (value.is_discarded() || deeperThan(value, maxShapeDepth))
            value = raw;
        // Must be computed before the next line moves the value away.
        const bool exact = bodyText(value) == raw;
        entry["value"] = std::move(value);
        if (!exact)
            entry[vekText] = raw;
    }
    // They differ only for a repeated name: the second "ok" has the key "ok (2)" and keeps "ok"
    // here.
    if (name != key)
        entry[vekName] = name.toStdString();
    return entry;
}

Json &mediaType(Json &holder)
{
    // operator[] creates both levels on first use, so merely calling this adds `content` to the
    // holder. Call it only when something is to be stored, or when `content` is known to be there.
    return holder["content"][jsonMediaType];
}

void putShape(Json &media, const std::optional<QString> &shape)
{
    if (!shape)
        return;
    ShapeSchema meaning = ShapeSchema::of(*shape);
    media["schema"] = std::move(meaning.schema);
    if (meaning.example)
        media["example"] = std::move(*meaning.example);
    // The schema is derived from the shape, so the text as typed is kept next to it.
    media[vekShape] = shape->toStdString();
}

// `example` and `examples` exclude each other in a media type: with named examples beside it, the
// sample a shape gave moves into the schema's own `examples`.
void settleSample(Json &media)
{
    // Only putShape sets `example`, and it sets `schema` first, so the schema is there to receive
    // the sample. Run this after the last example has been added to the media type, or the clash
    // goes unnoticed.
    if (media.contains("example") && media.contains("examples")) {
        media["schema"]["examples"] = Json::array({std::move(media["example"])});
        media.erase("example");
    }
}

Json operation(const ContractWithExamples &entry, const RestRoute &where, int *exampleCount)
{
    const Contract &c = entry.contract;
    Json op = Json::object();
    op["summary"] = c.name.toStdString();
    op[vekId] = c.id.toStdString();
    op[vekActive] = c.active;
    if (c.repositoryId)
        op[vekRepositoryId] = c.repositoryId->toStdString();
    // The route text is stored only when the contract spells it differently from the normalized
    // method and path.
    if (c.pathOrOperation != where.text())
        op[vekRoute] = c.pathOrOperation->toStdString();

    // Unique keys for the examples' maps: a second example of the same name gets a number.
    QStringList keys;
    QSet<QString> taken;
    for (const ContractExample &e : entry.examples) {
        QString key = e.name;
        // Three examples named "ok" get "ok", "ok (2)" and "ok (3)". If one after them is itself
        // called "ok (2)", that key is taken and it becomes "ok (2) (2)".
        for (int n = 2; taken.contains(key); ++n)
            key = QStringLiteral("%1 (%2)").arg(e.name).arg(n);
        taken.insert(key);
        keys.append(key);
    }
    if (!keys.isEmpty()) {
        // Examples end up scattered over the request and several responses, so their original
        // order is recorded once here.
        Json order = Json::array();
        for (const QString &key : keys)
            order.push_back(key.toStdString());
        op[vekExamples] = std::move(order);
    }

    if (const QStringList names = where.parameters(); !names.isEmpty()) {
        Json parameters = Json::array();
        for (const QString &name : names) {
            Json parameter = Json::object();
            parameter["name"] = name.toStdString();
            parameter["in"] = "path";
            parameter["required"] = true;
            parameter["schema"] = Json{{"type", "string"}};
            parameters.push_back(std::move(parameter));
        }
        op["parameters"] = std::move(parameters);
    }

    Json request = Json::object();
    if (c.requestShape)
        putShape(mediaType(request), c.requestShape);
    // An example's request and response halves use the same keys[i], which is what ties them
    // together across the document.
    for (qsizetype i = 0; i < entry.examples.size(); ++i) {
        const ContractExample &e = entry.examples[i];
        if (e.requestExample)
            mediaType(request)["examples"][keys[i].toStdString()] =
                exampleEntry(e.requestExample, e.name, keys[i]);
    }
    if (!request.empty()) {
        settleSample(mediaType(request));
        op["requestBody"] = std::move(request);
    }

    // Responses by status, then `default`. The response shape sits with the first success status
    // an example names, or under `default`.
    std::map<int, Json> byStatus;
    std::optional<Json> fallback;
    // Returns the response object for a key, creating it with its description on first use. A new
    // map slot holds a null Json, which is how the first use is recognized.
    const auto response = [&](const QString &key) -> Json & {
        if (key == QLatin1String("default")) {
            if (!fallback)
                fallback = Json{{"description", "Resposta de qualquer outro status"}};
            return *fallback;
        }
        Json &r = byStatus[key.toInt()];
        if (r.is_null())
            r = Json{{"description", QStringLiteral("Resposta %1").arg(key).toStdString()}};
        return r;
    };
    if (c.responseShape) {
        // The first 2xx in example order wins, not the lowest: statuses 404, 201, 200 put the
        // shape under 201.
        QString home = QStringLiteral("default");
        for (const ContractExample &e : entry.examples) {
            if (e.statusCode && *e.statusCode >= 200 && *e.statusCode <= 299) {
                home = QString::number(*e.statusCode);
                break;
            }
        }
        putShape(mediaType(response(home)), c.responseShape);
    }
    for (qsizetype i = 0; i < entry.examples.size(); ++i) {
        const ContractExample &e = entry.examples[i];
        ++*exampleCount;
        // Only a request with nothing of an answer stays out of the responses.
        if (!e.statusCode && !e.responseExample && e.requestExample)
            continue;
        const QString key = responseKey(e.statusCode);
        Json example = exampleEntry(e.responseExample, e.name, keys[i]);
        if (e.statusCode && key == QLatin1String("default"))
            example[vekStatus] = *e.statusCode;
        mediaType(response(key))["examples"][keys[i].toStdString()] = std::move(example);
    }
    Json responses = Json::object();
    // The map is keyed by number, so responses come out in ascending status order, whatever the
    // order of the examples.
    for (auto &[status, r] : byStatus) {
        settleSample(mediaType(r));
        responses[std::to_string(status)] = std::move(r);
    }
    if (fallback) {
        if (fallback->contains("content"))
            settleSample(mediaType(*fallback));
        responses["default"] = std::move(*fallback);
    }
    if (!responses.empty())
        op["responses"] = std::move(responses);
    return op;
}

} // namespace

ExportedDocument OpenapiExporter::exportDocument(const ScopeContracts &scope, DocumentFormat format)
{
    ExportedDocument result;
    result.summary.contracts = int(scope.contracts.size());

    // One contract with its sort key and, when it can be an operation, its route. The pointer
    // refers into scope.contracts, which outlives the vector.
    struct Ordered
    {
        std::string key; // content, without the id
        const ContractWithExamples *entry;
        std::optional<RestRoute> where;
    };
    std::vector<Ordered> ordered;
    ordered.reserve(size_t(scope.contracts.size()));
    for (const ContractWithExamples &entry : scope.contracts) {
        // Whatever the mock server serves is an operation, wherever OpenAPI can name it.
        const std::optional<RestRoute> served = entry.contract.restRoute(RouteReading::Lenient);
        const std::optional<RestRoute> where = served ? served->asOperation() : std::nullopt;
        // Leaving the id out of the key means that different ids alone do not change the order;
        // contracts with equal content keep their order in the scope.
        ordered.push_back(Ordered{listing(entry).dump(), &entry, where});
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Ordered &a, const Ordered &b) { return a.key < b.key; });

    // path -> method's place in the fixed order -> operation; a second contract of the same method
    // and path has no place there and is listed instead.
    std::map<std::string, std::map<int, Json>> paths;
    Json listed = Json::array();
    for (const Ordered &o : ordered) {
        if (o.where) {
            auto &methods = paths[o.where->path.toStdString()];
            // The index in httpMethods() serves as the map key, so methods under a path follow
            // that list's order, and it is turned back into the name when the paths are written.
            const int place = int(httpMethods().indexOf(o.where->method.toLower()));
            // Contracts arrive sorted by content, so which of two rivals becomes the operation
            // does not depend on their order in the scope unless their content is equal.
            if (!methods.contains(place)) {
                methods[place] = operation(*o.entry, *o.where, &result.summary.examples);
                ++result.summary.operations;
                continue;
            }
        }
        Json item = Json::object();
        item[vekId] = o.entry->contract.id.toStdString();
        // update() appends the remaining fields after the id, which therefore stays first in the
        // item.
        item.update(listing(*o.entry));
        // operation() counts the examples of the contracts it handles; listed ones are counted
        // here, so none is counted twice.
        result.summary.examples += int(o.entry->examples.size());
        listed.push_back(std::move(item));
    }
    // Listed contracts in an order of their own that ignores paths, so the list reads by kind.
    std::stable_sort(listed.begin(), listed.end(), [](const Json &a, const Json &b) {
        // Json values of different types compare by type, and null sorts before strings, so within
        // a kind the contracts without a path or operation come first.
        return std::tie(a["kind"], a["pathOrOperation"], a["name"]) <
               std::tie(b["kind"], b["pathOrOperation"], b["name"]);
    });
    result.summary.listed = int(listed.size());

    Json document = Json::object();
    document["openapi"] = "3.1.0";
    Json info = Json::object();
    info["title"] = scope.title.toStdString();
    info["version"] = "1.0.0";
    info[vekProjectId] = text(scope.projectId);
    document["info"] = std::move(info);
    Json pathsJson = Json::object();
    reserveMembers(pathsJson, paths.size());
    // The std::map yields unique, sorted paths, so each can be appended as it comes, whereas
    // ordered_json's own operator[] scans the existing members one by one.
    for (auto &[path, methods] : paths) {
        Json item = Json::object();
        for (auto &[place, op] : methods)
            item[httpMethods().at(place).toStdString()] = std::move(op);
        appendMember(pathsJson, path, std::move(item));
    }
    document["paths"] = std::move(pathsJson);
    if (!listed.empty())
        document[vekContracts] = std::move(listed);

    result.bytes = format == DocumentFormat::Json ? QByteArray::fromStdString(document.dump(2) + '\n')
                                                  : YamlWriter::write(document);
    return result;
}

// Returns false when the write fails, filling only *error; on success only *summary is filled.
// Either pointer may be null.
bool OpenapiExporter::writeFile(const QString &fileName, const ScopeContracts &scope, ExportSummary *summary,
                                QString *error)
{
    // The whole document is built in memory before the file is touched.
    const ExportedDocument document = exportDocument(scope, formatForFileName(fileName));
    if (const std::optional<QString> failure = AtomicFileWriter::write(fileName, document.bytes)) {
        if (error) {
            *error = QStringLiteral("Não foi possível gravar %1: %2.")
                         .arg(withVisibleControls(shownFileName(absoluteLocalFileName(fileName))), *failure);
        }
        return false;
    }
    if (summary)
        *summary = document.summary;
    return true;
}

} // namespace vek::openapi

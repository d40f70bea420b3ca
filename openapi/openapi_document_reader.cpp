#include "openapi/openapi_document_reader.h"

#include "core/utf8_scan.h"
#include "core/yaml/yaml_tree_reader.h"

#include "openapi/document_location.h"
#include "openapi/document_members.h"
#include "openapi/document_terms.h"
#include "openapi/listed_contract_reader.h"
#include "openapi/operation_reader.h"
#include "openapi/reference_resolver.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <simdjson.h>

namespace vek::openapi {

using Json = nlohmann::ordered_json;

namespace {

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// Bytes a reader of either format can take: UTF-8, no NUL nor C0 control other than tab and line
// breaks. libfyaml misbehaves on anything else (drops text, loops), and JSON refuses it raw.
bool isReadableText(QByteArrayView bytes)
{
    return isUtf8Where(bytes,
                       [](char32_t cp) { return cp >= 0x20 || cp == '\t' || cp == '\n' || cp == '\r'; });
}

// The deepest nesting of brackets outside strings, stopping at the limit: checked before the JSON
// reader builds a tree that deep.
bool jsonNestsDeeperThan(QByteArrayView bytes, int limit)
{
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
    if (parser.parse(bytes.data(), size_t(bytes.size()), true).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    return fromSimdjson(root);
}

QString tooLargeText()
{
    return QStringLiteral("O arquivo tem mais de %1 MB")
        .arg(OpenapiDocumentReader::maxDocumentBytes / (1024 * 1024));
}

// A top-level member the reader reads (entered in the location), when it has the type it is read
// as: an object, or with `list` a list. One of another type, null included, is a line saying it
// was left out: a document whose `paths` is a list would otherwise preview as empty, no reason given.
const Json *readableMember(const Json &root, const char *name, bool list, DocumentLocation &at)
{
    const Json *value = member(root, name);
    if (!value || (list ? value->is_array() : value->is_object()))
        return value;
    at.skipLine(QStringLiteral("%1 não é %2; ignorado")
                    .arg(at.text(), list ? QStringLiteral("uma lista") : QStringLiteral("um objeto")));
    return nullptr;
}

// What a document with no cycle of references holds: its contracts from `paths`, then those of
// `x-vek-contracts`, and the lines of what was left out, in the order met.
ParsedDocument contents(const Json &root, ReferenceResolver &references)
{
    ParsedDocument document;
    DocumentLocation at;
    document.openapiVersion = qs(root["openapi"].get<std::string>());
    {
        const DocumentLocation::Entered infoAt = at.enterHeading("info", QStringLiteral("info"));
        if (const Json *info = readableMember(root, "info", false, at))
            document.title = textMember(*info, "title").value_or(QString());
    }
    {
        // Read only through references, which then find nothing there.
        const DocumentLocation::Entered componentsAt =
            at.enterHeading("components", QStringLiteral("components"));
        readableMember(root, "components", false, at);
    }
    {
        const DocumentLocation::Entered pathsAt = at.enterHeading("paths", QStringLiteral("paths"));
        if (const Json *paths = readableMember(root, "paths", false, at))
            OperationReader(references, at).readPaths(*paths, document.contracts);
    }
    {
        const DocumentLocation::Entered listedAt =
            at.enterHeading(vekContracts, QString::fromLatin1(vekContracts));
        if (const Json *listed = readableMember(root, vekContracts, true, at))
            ListedContractReader::read(*listed, at, document.contracts);
    }
    document.skipped = at.skipped();
    return document;
}

} // namespace

OpenapiDocumentReader::Result OpenapiDocumentReader::read(QByteArrayView bytes)
{
    const auto failed = [](const QString &why) { return Result{std::nullopt, why}; };
    if (bytes.size() > maxDocumentBytes)
        return failed(tooLargeText());
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    if (!isReadableText(bytes))
        return failed(
            QStringLiteral("O arquivo não é texto UTF-8 (bytes inválidos ou caracteres de controle)"));

    std::optional<Json> root;
    qsizetype first = 0;
    while (first < bytes.size() && QChar::isSpace(uchar(bytes[first])))
        ++first;
    if (first < bytes.size() && bytes[first] == '{') {
        if (jsonNestsDeeperThan(bytes, maxDepth))
            return failed(QStringLiteral("O documento aninha mais de %1 níveis").arg(maxDepth));
        root = jsonTree(bytes);
    }
    if (!root) {
        // Not JSON: YAML, of which JSON is a subset (a flow mapping may look like broken JSON).
        YamlFailure failure;
        root = YamlTreeReader::read(bytes, &failure, YamlLimits{20'000'000, 0, maxDepth});
        if (!root)
            return failed(failure.text);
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
    const std::string versionText = version->is_string() ? version->get<std::string>() : version->dump();
    if (versionText.rfind("3.0.", 0) != 0 && versionText.rfind("3.1.", 0) != 0 && versionText != "3.0" &&
        versionText != "3.1")
        return failed(QStringLiteral("Versão OpenAPI %1 não suportada; só 3.0.x e 3.1.x são aceitas")
                          .arg(DocumentLocation::quoted(versionText)));
    (*root)["openapi"] = versionText;

    ReferenceResolver references(*root);
    if (const QString cycle = references.cycle(); !cycle.isEmpty())
        return failed(
            QStringLiteral("Referências $ref em ciclo, sem nada a que levem: %1").arg(cycle.left(400)));
    return Result{contents(*root, references), {}};
}

OpenapiDocumentReader::Result OpenapiDocumentReader::readFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Result{std::nullopt, QStringLiteral("Não foi possível abrir %1: %2")
                                        .arg(QFileInfo(fileName).fileName(), file.errorString())};
    const Result tooLarge{std::nullopt, tooLargeText()};
    // A regular file says its size and is refused unread; a device or a pipe says none (or 0), so
    // no more than one byte past the limit is read from any file: /dev/zero or an endless pipe
    // would otherwise fill the memory.
    if (file.size() > maxDocumentBytes)
        return tooLarge;
    QByteArray bytes;
    while (bytes.size() <= maxDocumentBytes) {
        const qsizetype had = bytes.size();
        const qint64 wanted = std::min<qint64>(1024 * 1024, maxDocumentBytes + 1 - had);
        bytes.resize(had + qsizetype(wanted));
        const qint64 got = file.read(bytes.data() + had, wanted);
        bytes.resize(had + qsizetype(std::max<qint64>(got, 0)));
        if (got < 0)
            return Result{std::nullopt, QStringLiteral("Não foi possível ler %1: %2")
                                            .arg(QFileInfo(fileName).fileName(), file.errorString())};
        if (got == 0)
            break;
    }
    if (bytes.size() > maxDocumentBytes)
        return tooLarge;
    return read(bytes);
}

} // namespace vek::openapi

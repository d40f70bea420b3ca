#include "openapi/yaml_tree_reader.h"

#include "core/fyaml_handles.h"
#include "openapi/document_terms.h"

#include <libfyaml.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_set>

namespace vek::openapi {

using Json = nlohmann::ordered_json;

namespace {

using yaml::DiagDeleter;
using yaml::LoadedDocument;
using yaml::ParserDeleter;

bool equals(const char *text, size_t length, const char *literal)
{
    return length == std::strlen(literal) && std::memcmp(text, literal, length) == 0;
}

bool isJsonNumber(const char *text, size_t length)
{
    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)? without a regex engine on every scalar.
    size_t i = 0;
    const auto digits = [&] {
        const size_t start = i;
        while (i < length && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i > start;
    };
    if (i < length && text[i] == '-')
        ++i;
    if (i < length && text[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < length && text[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < length && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == length;
}

struct Walk
{
    qint64 nodes;
    qint64 textBytes;
    int maxDepth;
    QString failure;

    bool fail(const QString &why)
    {
        failure = why;
        return false;
    }

    bool scalar(fy_node *node, Json &out)
    {
        size_t length = 0;
        const char *text = fy_node_get_scalar(node, &length);
        if (!text)
            text = "";
        textBytes -= qint64(length);
        if (textBytes < 0)
            return fail(
                QStringLiteral("O documento expande além do limite de texto (aliases YAML em excesso?)"));
        size_t tagLength = 0;
        const char *tag = fy_node_get_tag(node, &tagLength);
        const bool stringTag = tag && equals(tag, tagLength, "tag:yaml.org,2002:str");
        if (fy_node_get_style(node) != FYNS_PLAIN || stringTag) {
            out = std::string(text, length);
            return true;
        }
        if (length == 0 || equals(text, length, "null") || equals(text, length, "Null") ||
            equals(text, length, "NULL") || equals(text, length, "~")) {
            out = nullptr;
        } else if (equals(text, length, "true") || equals(text, length, "True") ||
                   equals(text, length, "TRUE")) {
            out = true;
        } else if (equals(text, length, "false") || equals(text, length, "False") ||
                   equals(text, length, "FALSE")) {
            out = false;
        } else if (isJsonNumber(text, length)) {
            out = Json::parse(text, text + length, nullptr, false);
            if (out.is_discarded())
                out = std::string(text, length);
        } else {
            out = std::string(text, length);
        }
        return true;
    }

    bool node(fy_node *node, int depth, Json &out)
    {
        if (!node) {
            out = nullptr;
            return true;
        }
        if (fy_node_is_alias(node)) {
            node = fy_node_resolve_alias(node);
            if (!node)
                return fail(QStringLiteral("O documento usa um alias YAML sem âncora"));
        }
        if (--nodes < 0)
            return fail(
                QStringLiteral("O documento expande além do limite de nós (aliases YAML em excesso?)"));
        if (depth > maxDepth)
            return fail(QStringLiteral("O documento aninha mais de %1 níveis").arg(maxDepth));
        switch (fy_node_get_type(node)) {
        case FYNT_SCALAR:
            return scalar(node, out);
        case FYNT_SEQUENCE: {
            out = Json::array();
            out.get_ref<Json::array_t &>().reserve(size_t(std::max(0, fy_node_sequence_item_count(node))));
            void *iter = nullptr;
            while (fy_node *item = fy_node_sequence_iterate(node, &iter)) {
                Json value;
                if (!this->node(item, depth + 1, value))
                    return false;
                out.push_back(std::move(value));
            }
            return true;
        }
        case FYNT_MAPPING: {
            out = Json::object();
            reserveMembers(out, size_t(std::max(0, fy_node_mapping_item_count(node))));
            std::unordered_set<std::string> keys; // ordered_json would look each key up one by one
            void *iter = nullptr;
            while (fy_node_pair *pair = fy_node_mapping_iterate(node, &iter)) {
                Json key;
                if (!this->node(fy_node_pair_key(pair), depth + 1, key))
                    return false;
                if (!key.is_string() && !key.is_number() && !key.is_boolean())
                    return fail(QStringLiteral("O documento tem uma chave que não é texto"));
                std::string name = key.is_string() ? key.get<std::string>() : key.dump();
                // Keys that read alike as text ("200" and 200) are one key to JSON: refused like
                // any duplicate key.
                if (!keys.insert(name).second)
                    return fail(QStringLiteral("O documento repete a chave \"%1\"")
                                    .arg(QString::fromStdString(name).left(80)));
                Json value;
                if (!this->node(fy_node_pair_value(pair), depth + 1, value))
                    return false;
                appendMember(out, std::move(name), std::move(value));
            }
            return true;
        }
        }
        return fail(QStringLiteral("O documento tem um nó YAML desconhecido"));
    }
};

} // namespace

std::optional<Json> YamlTreeReader::read(QByteArrayView bytes, QString *failure, Limits limits)
{
    const auto failed = [&](const QString &why) -> std::optional<Json> {
        if (failure)
            *failure = why;
        return std::nullopt;
    };
    const QString notYaml = QStringLiteral("O arquivo não é YAML nem JSON válido");

    fy_diag_cfg diagConfig;
    fy_diag_cfg_default(&diagConfig);
    diagConfig.fp = nullptr;
    diagConfig.output_fn = [](fy_diag *, void *, const char *, size_t) {}; // nothing is printed
    const std::unique_ptr<fy_diag, DiagDeleter> diag(fy_diag_create(&diagConfig));
    if (!diag)
        return failed(notYaml);
    fy_diag_set_collect_errors(diag.get(), true);

    // Never FYPCF_RESOLVE_DOCUMENT (aliases are followed by the walk, under the budget) and
    // never FYPCF_DISABLE_MMAP_OPT.
    fy_parse_cfg config{};
    config.flags = fy_parse_cfg_flags(FYPCF_QUIET | FYPCF_COLLECT_DIAG | FYPCF_ALLOW_DUPLICATE_KEYS);
    config.diag = diag.get();
    const std::unique_ptr<fy_parser, ParserDeleter> parser(fy_parser_create(&config));
    if (!parser || fy_parser_set_string(parser.get(), bytes.data(), size_t(bytes.size())) != 0)
        return failed(notYaml);
    const LoadedDocument document(parser.get(), fy_parse_load_document(parser.get()));
    if (!document.get() || fy_diag_got_error(diag.get()))
        return failed(notYaml);
    {
        const LoadedDocument next(parser.get(), fy_parse_load_document(parser.get()));
        if (next.get() || fy_diag_got_error(diag.get()) || fy_parser_get_stream_error(parser.get()))
            return failed(QStringLiteral(
                "O arquivo tem mais de um documento YAML, ou algo ilegível depois do primeiro"));
    }

    Walk walk{limits.nodes,
              limits.textBytes > 0 ? limits.textBytes : 4 * qint64(bytes.size()) + 1024,
              limits.depth,
              {}};
    Json value;
    if (!walk.node(fy_document_root(document.get()), 0, value))
        return failed(walk.failure);
    return value;
}

} // namespace vek::openapi

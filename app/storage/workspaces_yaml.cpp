#include "app/storage/workspaces_yaml.h"

#include "core/fyaml_handles.h"
#include "core/utf8_scan.h"

#include <libfyaml.h>

#include <cstring>
#include <memory>

namespace vek::app::workspaces_yaml {

namespace {

// ---- Writing ------------------------------------------------------------------------------------

void appendHexEscape(QString &out, char16_t c)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const int width = c <= 0xFF ? 2 : 4;
    out += c <= 0xFF ? QLatin1String("\\x") : QLatin1String("\\u");
    for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
        out += QLatin1Char(digits[(c >> shift) & 0xF]);
}

// Characters that a double-quoted scalar cannot hold as they are and still read back equal: C0
// controls, DEL and C1 (YAML does not allow them raw), NEL, LS and PS (line breaks to some YAML
// readers, folded away), the BOM (invisible) and the two non-characters U+FFFE and U+FFFF.
bool needsHexEscape(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF || c == 0xFFFE ||
           c == 0xFFFF;
}

// ---- Reading ------------------------------------------------------------------------------------

bool isPrintableNonAscii(char32_t cp)
{
    return cp == 0x85 || (cp >= 0xA0 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
}

using yaml::DiagDeleter;
using yaml::LoadedDocument;
using yaml::ParserDeleter;

// An alias followed to its target; null for an alias that names no anchor.
fy_node *resolved(fy_node *node)
{
    return node && fy_node_is_alias(node) ? fy_node_resolve_alias(node) : node;
}

// What the walk below may still visit: nodes, and bytes of scalar text.
struct WalkBudget
{
    qint64 nodes = nodeBudget;
    qint64 textBytes = textBudget;
};

// Walks the whole tree with every alias followed, as a general YAML reader that builds the tree
// would, but without building it: false as soon as the node or text budget or the depth is
// exceeded, or an alias names no anchor. After a true answer the lookups below cannot visit, nor
// copy, more than the budget.
bool walkWithinBudget(fy_node *node, int depth, WalkBudget &budget)
{
    if (!node)
        return true; // an absent value, read as null
    if (fy_node_is_alias(node)) {
        node = fy_node_resolve_alias(node);
        if (!node)
            return false;
    }
    if (--budget.nodes < 0 || depth > maxDepth)
        return false;
    switch (fy_node_get_type(node)) {
    case FYNT_SCALAR: {
        size_t length = 0;
        fy_node_get_scalar(node, &length);
        budget.textBytes -= qint64(length);
        return budget.textBytes >= 0;
    }
    case FYNT_SEQUENCE: {
        void *iter = nullptr;
        while (fy_node *item = fy_node_sequence_iterate(node, &iter)) {
            if (!walkWithinBudget(item, depth + 1, budget))
                return false;
        }
        return true;
    }
    case FYNT_MAPPING: {
        void *iter = nullptr;
        while (fy_node_pair *pair = fy_node_mapping_iterate(node, &iter)) {
            if (!walkWithinBudget(fy_node_pair_key(pair), depth + 1, budget) ||
                !walkWithinBudget(fy_node_pair_value(pair), depth + 1, budget))
                return false;
        }
        return true;
    }
    }
    return false;
}

bool equals(const char *text, size_t length, const char *literal)
{
    return length == std::strlen(literal) && std::memcmp(text, literal, length) == 0;
}

// The text form of a scalar node (already resolved): none for null, that is an absent node, a
// plain null, Null, NULL, ~ or empty, or a scalar tagged !!null. Any other scalar, quoted "null"
// included, is its text as written (a number 5 is the text 5).
std::optional<QString> scalarText(fy_node *node)
{
    if (!node)
        return std::nullopt;
    size_t length = 0;
    const char *text = fy_node_get_scalar(node, &length);
    if (!text)
        return std::nullopt;
    size_t tagLength = 0;
    const char *tag = fy_node_get_tag(node, &tagLength);
    if (tag && tagLength > 0) {
        if (equals(tag, tagLength, "tag:yaml.org,2002:null"))
            return std::nullopt;
    } else if (fy_node_get_style(node) == FYNS_PLAIN &&
               (length == 0 || equals(text, length, "null") || equals(text, length, "Null") ||
                equals(text, length, "NULL") || equals(text, length, "~"))) {
        return std::nullopt;
    }
    return QString::fromUtf8(text, qsizetype(length));
}

bool isScalar(fy_node *node)
{
    return !node || fy_node_get_type(node) == FYNT_SCALAR; // an absent value is a null scalar
}

// The value under a text key of a mapping (resolved), or null when no scalar key has that text.
// found tells a key with an absent value from no key at all.
fy_node *valueOf(fy_node *mapping, const char *key, bool *found = nullptr)
{
    void *iter = nullptr;
    while (fy_node_pair *pair = fy_node_mapping_iterate(mapping, &iter)) {
        fy_node *keyNode = resolved(fy_node_pair_key(pair));
        if (!keyNode || fy_node_get_type(keyNode) != FYNT_SCALAR)
            continue;
        const std::optional<QString> keyText = scalarText(keyNode);
        if (keyText && *keyText == QLatin1String(key)) {
            if (found)
                *found = true;
            return resolved(fy_node_pair_value(pair));
        }
    }
    if (found)
        *found = false;
    return nullptr;
}

YamlTextMap textMap(fy_node *mapping)
{
    YamlTextMap map;
    void *iter = nullptr;
    while (fy_node_pair *pair = fy_node_mapping_iterate(mapping, &iter)) {
        fy_node *keyNode = resolved(fy_node_pair_key(pair));
        if (!keyNode || fy_node_get_type(keyNode) != FYNT_SCALAR)
            continue;
        const std::optional<QString> key = scalarText(keyNode);
        fy_node *value = resolved(fy_node_pair_value(pair));
        // A list or a mapping where a text is expected counts as a missing key.
        if (!key || map.contains(*key) || !isScalar(value))
            continue;
        map.insert(*key, scalarText(value));
    }
    return map;
}

ReadResult unreadable()
{
    return ReadResult{{}, false};
}

} // namespace

QString yamlScalar(const std::optional<QString> &value)
{
    if (!value)
        return QStringLiteral("null");
    QString out;
    out.reserve(value->size() + 2);
    out += QLatin1Char('"');
    for (const QChar ch : *value) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        default:
            if (needsHexEscape(c))
                appendHexEscape(out, c);
            else
                out += ch;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QByteArray toYamlText(const QList<Workspace> &workspaces, const std::optional<QString> &activeWorkspaceId)
{
    QString text;
    text.reserve(96 + workspaces.size() * 256);
    text += QLatin1String("varnholt_vek:\n  version: \"1\"\n  active_workspace_id: ");
    text += yamlScalar(activeWorkspaceId);
    if (workspaces.isEmpty()) {
        text += QLatin1String("\n  workspaces: []\n");
        return text.toUtf8();
    }
    text += QLatin1String("\n  workspaces:\n");
    for (const Workspace &workspace : workspaces) {
        bool first = true;
        for (const auto &[key, value] : workspace.toMap()) {
            text += first ? QLatin1String("    - ") : QLatin1String("      ");
            first = false;
            text += key;
            text += QLatin1String(": ");
            text += yamlScalar(value);
            text += QLatin1Char('\n');
        }
    }
    return text.toUtf8();
}

bool isYamlPrintableUtf8(QByteArrayView bytes)
{
    return isUtf8Where(bytes, [](char32_t cp) {
        if (cp < 0x80)
            return cp < 0x20 ? (cp == 0x09 || cp == 0x0A || cp == 0x0D) : cp != 0x7F;
        return isPrintableNonAscii(cp);
    });
}

ReadResult fromYamlText(QByteArrayView bytes)
{
    // libfyaml 0.7.12 misbehaves on bytes that are not UTF-8 (drops the rest of a file, loops on a
    // directive) and stops silently at a NUL: such bytes are no YAML, so they never reach it.
    if (bytes.size() > maxFileSize || !isYamlPrintableUtf8(bytes))
        return unreadable();

    fy_diag_cfg diagConfig;
    fy_diag_cfg_default(&diagConfig);
    diagConfig.fp = nullptr;
    diagConfig.output_fn = [](fy_diag *, void *, const char *, size_t) {}; // nothing is printed
    const std::unique_ptr<fy_diag, DiagDeleter> diag(fy_diag_create(&diagConfig));
    if (!diag)
        return unreadable();
    fy_diag_set_collect_errors(diag.get(), true);

    // Never FYPCF_RESOLVE_DOCUMENT (aliases are followed by the walk, under a budget) and never
    // FYPCF_DISABLE_MMAP_OPT.
    fy_parse_cfg config{};
    config.flags = fy_parse_cfg_flags(FYPCF_QUIET | FYPCF_COLLECT_DIAG);
    config.diag = diag.get();
    const std::unique_ptr<fy_parser, ParserDeleter> parser(fy_parser_create(&config));
    if (!parser || fy_parser_set_string(parser.get(), bytes.data(), size_t(bytes.size())) != 0)
        return unreadable();

    const LoadedDocument document(parser.get(), fy_parse_load_document(parser.get()));
    if (!document.get() || fy_diag_got_error(diag.get()))
        return unreadable(); // not YAML, or no document at all
    {
        // One document only: a second one, or anything broken after the first, is no file of ours.
        const LoadedDocument next(parser.get(), fy_parse_load_document(parser.get()));
        if (next.get() || fy_diag_got_error(diag.get()) || fy_parser_get_stream_error(parser.get()))
            return unreadable();
    }

    fy_node *root = fy_document_root(document.get());
    WalkBudget budget;
    if (!walkWithinBudget(root, 0, budget))
        return unreadable();

    root = resolved(root);
    if (!root || fy_node_get_type(root) != FYNT_MAPPING)
        return unreadable();
    fy_node *body = valueOf(root, "varnholt_vek");
    if (!body || fy_node_get_type(body) != FYNT_MAPPING)
        return unreadable();

    ReadResult result;
    fy_node *active = valueOf(body, "active_workspace_id");
    if (isScalar(active))
        result.content.activeWorkspaceId = scalarText(active);

    fy_node *list = valueOf(body, "workspaces");
    if (list && fy_node_get_type(list) == FYNT_SEQUENCE) {
        result.content.workspaces.reserve(fy_node_sequence_item_count(list));
        void *iter = nullptr;
        while (fy_node *item = fy_node_sequence_iterate(list, &iter)) {
            item = resolved(item);
            if (item && fy_node_get_type(item) == FYNT_MAPPING)
                result.content.workspaces.append(Workspace::fromYamlMap(textMap(item)));
        }
    } else if (!isScalar(list) || scalarText(list)) {
        // "workspaces" holds a mapping or a text: read as no workspaces (rule 3), but what it holds
        // would be lost by the next save, so the file counts as unreadable for setting it aside.
        result.readable = false;
    }
    return result;
}

} // namespace vek::app::workspaces_yaml

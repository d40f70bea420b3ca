#include "openapi/yaml_tree_reader.h"

#include "core/fyaml_handles.h"

#include <libfyaml.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vek::openapi {

using Json = nlohmann::ordered_json;

namespace {

using yaml::DiagDeleter;
using yaml::ParserDeleter;
using yaml::ParserEvent;

std::string_view tokenText(fy_token *token)
{
    size_t length = 0;
    const char *text = token ? fy_token_get_text(token, &length) : nullptr;
    return text ? std::string_view(text, length) : std::string_view();
}

bool isJsonNumber(std::string_view text)
{
    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)? without a regex engine on every scalar.
    const size_t length = text.size();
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

// A plain scalar as the YAML 1.2 core schema reads it.
Json plainScalar(std::string_view text)
{
    if (text.empty() || text == "null" || text == "Null" || text == "NULL" || text == "~")
        return nullptr;
    if (text == "true" || text == "True" || text == "TRUE")
        return true;
    if (text == "false" || text == "False" || text == "FALSE")
        return false;
    if (!isJsonNumber(text))
        return std::string(text);
    // Whole numbers that fit are most of them; nlohmann's parser stays the judge of the rest
    // (fractions, exponents, magnitudes past 64 bits), so every number reads as it did in JSON.
    const char *end = text.data() + text.size();
    if (text.find_first_of(".eE") == std::string_view::npos) {
        std::int64_t whole = 0;
        if (const auto [at, error] = std::from_chars(text.data(), end, whole);
            error == std::errc() && at == end)
            return whole;
    }
    Json number = Json::parse(text.data(), end, nullptr, false);
    if (number.is_discarded())
        return std::string(text);
    return number;
}

// An anchored node as the walk meets it again through an alias: where the value it built lies
// and what building it cost, or, while it is still open, where it began.
struct Anchor
{
    Json scalar; // a scalar's value; a collection's is looked up where it was put, never copied
    // From the root down, the collection (by the number it was opened under) and the place in
    // it where the value or the collection holding it went. Places never move: collections
    // only grow at their end while open, and keep their order once closed.
    std::vector<std::pair<quint64, size_t>> path;
    bool complete = false;
    qint64 nodesBefore = 0;
    qint64 textBefore = 0;
    int depth = 0;
    size_t frame = 0; // the open collection it is, until complete
    qint64 nodes = 0;
    qint64 textBytes = 0;
    int height = 0;
};

// A collection being filled. Frames are kept and reused level by level, so their buffers are
// taken once per level rather than once per collection.
struct Frame
{
    bool mapping = false;
    quint64 opened = 0; // which collection this is, among all opened
    int depth = 0;
    int deepest = 0; // the deepest level any node inside reached, aliases followed
    int anchor = -1;
    Json items;
    // A mapping's members gather here, where pairs move: ordered_json's own pairs have a const
    // key, so its vector copies whole subtrees when it grows.
    std::vector<std::pair<std::string, Json>> members;
    std::unordered_set<std::string> keys; // for mappings too long to search member by member
    std::string key;
    bool haveKey = false;
};

// Builds the value from the parser's events, charging every node and every scalar's text to the
// budget as a walk of the document tree would, aliases expanded where they stand. The walk order
// is the document order, so a budget crossed is the same node, and the same failure, either way.
class Builder
{
public:
    Builder(qint64 nodes, qint64 textBytes, int maxDepth)
        : m_nodes(nodes), m_textBytes(textBytes), m_maxDepth(maxDepth)
    {}

    const QString &failure() const { return m_failure; }
    Json takeRoot() { return std::move(m_root); }

    void drop()
    {
        m_frames.clear();
        m_anchors.clear();
        m_anchorNames.clear();
        m_root = Json();
    }

    bool event(fy_event *event)
    {
        switch (event->type) {
        case FYET_SCALAR:
            return scalar(event->scalar);
        case FYET_SEQUENCE_START:
            return open(false, event->sequence_start.anchor);
        case FYET_MAPPING_START:
            return open(true, event->mapping_start.anchor);
        case FYET_SEQUENCE_END:
        case FYET_MAPPING_END:
            return close();
        case FYET_ALIAS:
            return alias(tokenText(event->alias.anchor));
        default:
            return true;
        }
    }

private:
    bool fail(const QString &why)
    {
        m_failure = why;
        return false;
    }
    bool failNodes()
    {
        return fail(QStringLiteral("O documento expande além do limite de nós (aliases YAML em excesso?)"));
    }
    bool failText()
    {
        return fail(QStringLiteral("O documento expande além do limite de texto (aliases YAML em excesso?)"));
    }
    bool failDepth() { return fail(QStringLiteral("O documento aninha mais de %1 níveis").arg(m_maxDepth)); }

    bool enter(int depth)
    {
        if (--m_nodes < 0)
            return failNodes();
        if (depth > m_maxDepth)
            return failDepth();
        return true;
    }

    bool chargeText(size_t length)
    {
        m_textBytes -= qint64(length);
        return m_textBytes >= 0 || failText();
    }

    int depth() const { return int(m_open); }

    Anchor &anchor(fy_token *token)
    {
        m_anchorNames[std::string(tokenText(token))] = m_anchors.size();
        Anchor &added = m_anchors.emplace_back();
        added.nodesBefore = m_nodes;
        added.textBefore = m_textBytes;
        added.depth = depth();
        return added;
    }

    bool scalar(const fy_event_scalar_data &data)
    {
        const int at = depth();
        Anchor *anchored = data.anchor ? &anchor(data.anchor) : nullptr;
        if (!enter(at))
            return false;
        const std::string_view text = tokenText(data.value);
        if (!chargeText(text.size()))
            return false;
        const bool stringTag = data.tag && tokenText(data.tag) == "tag:yaml.org,2002:str";
        Json value = fy_token_scalar_style(data.value) != FYSS_PLAIN || stringTag ? Json(std::string(text))
                                                                                  : plainScalar(text);
        if (anchored) {
            anchored->scalar = value;
            anchored->complete = true;
            anchored->nodes = 1;
            anchored->textBytes = qint64(text.size());
        }
        return deliver(std::move(value), at);
    }

    bool open(bool mapping, fy_token *anchorToken)
    {
        const int at = depth();
        const int anchorIndex = anchorToken ? int(m_anchors.size()) : -1;
        if (anchorToken)
            anchor(anchorToken).frame = m_open;
        if (!enter(at))
            return false;
        if (m_frames.size() == m_open)
            m_frames.emplace_back();
        Frame &frame = m_frames[m_open++];
        frame.mapping = mapping;
        frame.opened = ++m_opened;
        frame.depth = at;
        frame.deepest = at;
        frame.anchor = anchorIndex;
        frame.haveKey = false;
        frame.members.clear();
        frame.keys.clear();
        if (!mapping)
            frame.items = Json::array();
        return true;
    }

    bool close()
    {
        Frame &frame = m_frames[--m_open];
        Json value;
        if (frame.mapping) {
            value = Json::object();
            auto &members = value.get_ref<Json::object_t &>();
            members.reserve(frame.members.size());
            for (auto &[key, member] : frame.members)
                members.emplace_back(std::move(key), std::move(member));
            frame.members.clear();
            frame.keys.clear();
        } else {
            value = std::move(frame.items);
        }
        if (frame.anchor >= 0) {
            Anchor &anchored = m_anchors[size_t(frame.anchor)];
            for (size_t level = 0; level < m_open; ++level) {
                const Frame &holder = m_frames[level];
                anchored.path.emplace_back(holder.opened,
                                           holder.mapping ? holder.members.size() : holder.items.size());
            }
            anchored.complete = true;
            anchored.nodes = anchored.nodesBefore - m_nodes;
            anchored.textBytes = anchored.textBefore - m_textBytes;
            anchored.height = frame.deepest - frame.depth;
        }
        return deliver(std::move(value), frame.deepest);
    }

    bool alias(std::string_view name)
    {
        // Only anchors met before: YAML names the nearest earlier one, and nothing later is built yet.
        const auto found = m_anchorNames.find(std::string(name));
        if (found == m_anchorNames.end())
            return fail(QStringLiteral("O documento usa um alias YAML sem âncora"));
        const Anchor &anchored = m_anchors[found->second];
        const int at = depth();
        if (!anchored.complete)
            return selfReference(anchored, at);
        const Json &value = anchored.path.empty() ? anchored.scalar : placed(anchored.path);
        if (m_nodes < anchored.nodes || m_textBytes < anchored.textBytes || at + anchored.height > m_maxDepth)
            return charge(value, at) && failText();
        m_nodes -= anchored.nodes;
        m_textBytes -= anchored.textBytes;
        return deliver(Json(value), at + anchored.height);
    }

    // A closed collection, from the deepest collection on its path still open.
    const Json &placed(const std::vector<std::pair<quint64, size_t>> &path) const
    {
        size_t level = std::min(path.size(), m_open);
        while (m_frames[level - 1].opened != path[level - 1].first)
            --level;
        const Frame &holder = m_frames[level - 1];
        const size_t place = path[level - 1].second;
        const Json *value = holder.mapping ? &holder.members[place].second : &holder.items[place];
        for (; level < path.size(); ++level) {
            const size_t inner = path[level].second;
            value = value->is_array() ? &(*value)[inner]
                                      : &(value->get_ref<const Json::object_t &>().begin() + inner)->second;
        }
        return *value;
    }

    // The copy would cross a limit: which one, node by node in the walk's order. Only a scalar's
    // text length is not kept once typed, so a number or a null counts its JSON form.
    bool charge(const Json &value, int at)
    {
        if (!enter(at))
            return false;
        switch (value.type()) {
        case Json::value_t::object:
            for (const auto &[key, member] : value.items()) {
                if (!enter(at + 1) || !chargeText(key.size()) || !charge(member, at + 1))
                    return false;
            }
            return true;
        case Json::value_t::array:
            for (const Json &item : value) {
                if (!charge(item, at + 1))
                    return false;
            }
            return true;
        case Json::value_t::string:
            return chargeText(value.get_ref<const std::string &>().size());
        case Json::value_t::null:
            return true;
        default:
            return chargeText(value.dump().size());
        }
    }

    // An alias inside the node it names: the walk would go round and round, each round costing
    // what the node cost up to the alias and going as many levels deeper. The first round that
    // does not fit names the limit.
    bool selfReference(const Anchor &anchored, int at)
    {
        const qint64 roundNodes = anchored.nodesBefore - m_nodes;
        const qint64 roundText = anchored.textBefore - m_textBytes;
        int deepest = at - 1;
        for (size_t i = anchored.frame; i < m_open; ++i)
            deepest = std::max(deepest, m_frames[i].deepest);
        const int reach = deepest - anchored.depth;
        for (int start = at;; start += at - anchored.depth) {
            if (m_nodes < 1)
                return failNodes();
            if (start > m_maxDepth)
                return failDepth();
            if (m_nodes < roundNodes)
                return failNodes();
            if (start + reach > m_maxDepth)
                return failDepth();
            if (m_textBytes < roundText)
                return failText();
            m_nodes -= roundNodes;
            m_textBytes -= roundText;
        }
    }

    bool isNewKey(Frame &frame, const std::string &name)
    {
        constexpr size_t searched = 16;
        if (frame.members.size() < searched) {
            return std::none_of(frame.members.begin(), frame.members.end(),
                                [&](const auto &member) { return member.first == name; });
        }
        if (frame.keys.empty()) {
            for (const auto &member : frame.members)
                frame.keys.insert(member.first);
        }
        return frame.keys.insert(name).second;
    }

    bool deliver(Json &&value, int deepest)
    {
        if (m_open == 0) {
            m_root = std::move(value);
            return true;
        }
        Frame &parent = m_frames[m_open - 1];
        parent.deepest = std::max(parent.deepest, deepest);
        if (!parent.mapping) {
            parent.items.get_ref<Json::array_t &>().push_back(std::move(value));
            return true;
        }
        if (parent.haveKey) {
            parent.members.emplace_back(std::move(parent.key), std::move(value));
            parent.haveKey = false;
            return true;
        }
        if (!value.is_string() && !value.is_number() && !value.is_boolean())
            return fail(QStringLiteral("O documento tem uma chave que não é texto"));
        std::string name = value.is_string() ? std::move(value.get_ref<std::string &>()) : value.dump();
        // Keys that read alike as text ("200" and 200) are one key to JSON: refused like any
        // duplicate key.
        if (!isNewKey(parent, name))
            return fail(QStringLiteral("O documento repete a chave \"%1\"")
                            .arg(QString::fromStdString(name).left(80)));
        parent.key = std::move(name);
        parent.haveKey = true;
        return true;
    }

    qint64 m_nodes;
    qint64 m_textBytes;
    int m_maxDepth;
    QString m_failure;
    std::vector<Frame> m_frames;
    size_t m_open = 0;
    quint64 m_opened = 0;
    std::vector<Anchor> m_anchors;
    std::unordered_map<std::string, size_t> m_anchorNames;
    Json m_root;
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
    const QString notOne =
        QStringLiteral("O arquivo tem mais de um documento YAML, ou algo ilegível depois do primeiro");

    fy_diag_cfg diagConfig;
    fy_diag_cfg_default(&diagConfig);
    diagConfig.fp = nullptr;
    diagConfig.output_fn = [](fy_diag *, void *, const char *, size_t) {}; // nothing is printed
    const std::unique_ptr<fy_diag, DiagDeleter> diag(fy_diag_create(&diagConfig));
    if (!diag)
        return failed(notYaml);
    fy_diag_set_collect_errors(diag.get(), true);

    // Events only: libfyaml builds no document and resolves no alias (the builder follows them,
    // under the budget). Never FYPCF_DISABLE_MMAP_OPT.
    fy_parse_cfg config{};
    config.flags = fy_parse_cfg_flags(FYPCF_QUIET | FYPCF_COLLECT_DIAG | FYPCF_ALLOW_DUPLICATE_KEYS);
    config.diag = diag.get();
    const std::unique_ptr<fy_parser, ParserDeleter> parser(fy_parser_create(&config));
    if (!parser || fy_parser_set_string(parser.get(), bytes.data(), size_t(bytes.size())) != 0)
        return failed(notYaml);

    Builder builder(limits.nodes, limits.textBytes > 0 ? limits.textBytes : 4 * qint64(bytes.size()) + 1024,
                    limits.depth);
    // A failure of the value waits for the end of the stream: the text must read as one YAML
    // document first, and a failure to parse, or a second document, is what is said then.
    bool building = true;
    int documents = 0;
    bool ended = false; // the first document
    int nesting = 0;    // collections open in the text, aliases not followed
    for (;;) {
        const ParserEvent event(parser.get(), fy_parser_parse(parser.get()));
        if (!event.get()) {
            if (!ended)
                return failed(notYaml);
            return failed(notOne);
        }
        if (event->type == FYET_STREAM_END)
            break;
        if (event->type == FYET_DOCUMENT_START && ++documents > 1)
            return failed(notOne);
        if (event->type == FYET_SEQUENCE_START || event->type == FYET_MAPPING_START) {
            // libfyaml's document loader refuses nesting from its guaranteed limit on: that
            // stays the line between what reads as YAML and what does not.
            if (++nesting >= FYPCF_GUARANTEED_MINIMUM_DEPTH_LIMIT)
                return failed(notYaml);
        } else if (event->type == FYET_SEQUENCE_END || event->type == FYET_MAPPING_END) {
            --nesting;
        }
        if (event->type == FYET_DOCUMENT_END) {
            if (fy_diag_got_error(diag.get()))
                return failed(notYaml);
            ended = true;
            continue;
        }
        if (building && !builder.event(event.get())) {
            building = false;
            builder.drop();
        }
    }
    if (!ended || fy_diag_got_error(diag.get()))
        return failed(ended ? notOne : notYaml);
    if (!building)
        return failed(builder.failure());
    return builder.takeRoot();
}

} // namespace vek::openapi

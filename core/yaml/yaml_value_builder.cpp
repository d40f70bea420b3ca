/*
 * Turns parse events, fed in document order, into one JSON value while charging node, text and
 * depth limits. Scalars, closed collections and expanded aliases all end in deliver(), which makes
 * them the root or an item, key or member of the innermost open frame. m_open, not the size of
 * m_frames, counts the open collections, since frames are reused. Anchors keep budget readings
 * from before their node, so an alias is priced before it is copied.
 */
#include "core/yaml/yaml_value_builder.h"

#include <algorithm>

namespace vek {

YamlValueBuilder::YamlValueBuilder(qint64 nodes, qint64 textBytes, int maxDepth)
    : m_nodes(nodes), m_textBytes(textBytes), m_maxDepth(maxDepth)
{}

void YamlValueBuilder::drop()
{
    m_frames.clear();
    m_anchors.clear();
    m_anchorNames.clear();
    m_root = Json();
}

bool YamlValueBuilder::fail(const QString &why)
{
    m_failure = why;
    return false;
}

bool YamlValueBuilder::failNodes()
{
    return fail(QStringLiteral("O documento expande além do limite de nós (aliases YAML em excesso?)"));
}

bool YamlValueBuilder::failText()
{
    return fail(QStringLiteral("O documento expande além do limite de texto (aliases YAML em excesso?)"));
}

bool YamlValueBuilder::failDepth()
{
    return fail(QStringLiteral("O documento aninha mais de %1 níveis").arg(m_maxDepth));
}

// A budget of 3 lets in three nodes and refuses the fourth; the root has depth 0, so a maximum of
// 2 allows three levels. Nodes are checked first, which decides the message when both limits are
// crossed.
bool YamlValueBuilder::enter(int depth)
{
    if (--m_nodes < 0)
        return failNodes();
    if (depth > m_maxDepth)
        return failDepth();
    return true;
}

bool YamlValueBuilder::chargeText(size_t length)
{
    m_textBytes -= qint64(length);
    return m_textBytes >= 0 || failText();
}

// Must run before enter(), so that the node itself counts in its recorded cost. A reused name
// moves to the newest entry; the older one stays, because frames refer to entries by index.
YamlValueBuilder::Anchor &YamlValueBuilder::anchor(std::string_view name)
{
    m_anchorNames[std::string(name)] = m_anchors.size();
    Anchor &added = m_anchors.emplace_back();
    added.nodesBefore = m_nodes;
    added.textBefore = m_textBytes;
    added.depth = depth();
    return added;
}

bool YamlValueBuilder::scalar(std::string_view anchorName, std::string_view text, Json value)
{
    const int at = depth();
    Anchor *anchored = anchorName.empty() ? nullptr : &anchor(anchorName);
    if (!enter(at) || !chargeText(text.size()))
        return false;
    if (anchored) {
        anchored->scalar = value;
        anchored->complete = true;
        anchored->nodes = 1;
        anchored->textBytes = qint64(text.size());
    }
    return deliver(std::move(value), at);
}

bool YamlValueBuilder::open(bool mapping, std::string_view anchorName)
{
    const int at = depth();
    const int anchorIndex = anchorName.empty() ? -1 : int(m_anchors.size());
    if (!anchorName.empty())
        anchor(anchorName).frame = m_open;
    if (!enter(at))
        return false;
    if (m_frames.size() == m_open)
        m_frames.emplace_back();
    Frame &frame = m_frames[m_open++];
    frame.mapping = mapping;
    // Levels are reused, so only this number tells one collection from another when placed() looks
    // for it.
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

bool YamlValueBuilder::close()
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
        // A holder's size is the index its next entry will take, and the closing value lies in
        // that entry. An anchored list that is the second value of the root mapping gets the path
        // (1, 1).
        for (size_t level = 0; level < m_open; ++level) {
            const Frame &holder = m_frames[level];
            anchored.path.emplace_back(holder.opened, holder.mapping ? holder.members.size() : holder.items.size());
        }
        anchored.complete = true;
        anchored.nodes = anchored.nodesBefore - m_nodes;
        anchored.textBytes = anchored.textBefore - m_textBytes;
        anchored.height = frame.deepest - frame.depth;
    }
    return deliver(std::move(value), frame.deepest);
}

bool YamlValueBuilder::alias(std::string_view name)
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
    // If the recorded cost does not fit, charge() walks the value to name the first limit crossed.
    // Should it get through, only text can be over: nodes and depth are recounted exactly, but a
    // number written 1.50 may print as 1.5. The result is false either way.
    if (m_nodes < anchored.nodes || m_textBytes < anchored.textBytes || at + anchored.height > m_maxDepth)
        return charge(value, at) && failText();
    m_nodes -= anchored.nodes;
    m_textBytes -= anchored.textBytes;
    return deliver(Json(value), at + anchored.height);
}

// A closed collection, from the deepest collection on its path still open.
const YamlValueBuilder::Json &YamlValueBuilder::placed(const std::vector<std::pair<quint64, size_t>> &path) const
{
    // With the path (1, 0), (2, 3) and collection 2 closed, its level may now hold collection 5.
    // The numbers differ, so the search steps back to the root, takes its entry 0 and goes on to
    // entry 3 inside it. The root must still be open, or nothing would stop the loop.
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
bool YamlValueBuilder::charge(const Json &value, int at)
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

// An alias inside the node it names: the walk would go round and round, each round costing what
// the node cost up to the alias and going as many levels deeper. The first round that does not
// fit names the limit.
bool YamlValueBuilder::selfReference(const Anchor &anchored, int at)
{
    // Counted from just before the anchored node up to this alias: for &a [1, *a] a round is two
    // nodes and one level.
    const qint64 roundNodes = anchored.nodesBefore - m_nodes;
    const qint64 roundText = anchored.textBefore - m_textBytes;
    int deepest = at - 1;
    // An open frame hands its deepest level to its parent only on closing, so each open level is
    // looked at.
    for (size_t i = anchored.frame; i < m_open; ++i)
        deepest = std::max(deepest, m_frames[i].deepest);
    const int reach = deepest - anchored.depth;
    // In that example reach is 1, so with a maximum depth of 3 and nodes to spare, start goes 1,
    // 2, 3 and fails at 3 + 1. The loop ends because each round spends at least one node and
    // starts deeper.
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

bool YamlValueBuilder::isNewKey(Frame &frame, const std::string &name)
{
    constexpr size_t searched = 16;
    // The 17th key builds the set from the 16 members; later keys keep it complete, as each passes
    // through here. An empty set means not built yet, so open() must clear it on reuse.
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

bool YamlValueBuilder::deliver(Json &&value, int deepest)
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
    // Keys that read alike as text ("200" and 200) are one key to JSON: refused like any duplicate
    // key.
    if (!isNewKey(parent, name))
        return fail(QStringLiteral("O documento repete a chave \"%1\"").arg(QString::fromStdString(name).left(80)));
    // Held outside members until its value arrives, so that members.size() is still that value's
    // index when close() records a path.
    parent.key = std::move(name);
    parent.haveKey = true;
    return true;
}

} // namespace vek

#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vek {

// Builds the JSON value of one YAML document from its parse events, in document order, charging
// every node and every scalar's text to the budget as a walk of the document tree would, with
// aliases expanded where they stand: a budget crossed is the same node, and the same failure,
// either way. An alias is copied from the value already built, after its whole cost is known to
// fit, so an alias bomb fails before it takes memory. Knows nothing of the parser underneath.
class YamlValueBuilder
{
public:
    using Json = nlohmann::ordered_json;

    YamlValueBuilder(qint64 nodes, qint64 textBytes, int maxDepth);

    // Each event; false once the value cannot be built (a limit crossed, a key that is no text, a
    // key repeated, an alias without anchor), failure() saying why. An empty anchor is none.
    bool scalar(std::string_view anchor, std::string_view text, Json value);
    bool open(bool mapping, std::string_view anchor);
    bool close();
    bool alias(std::string_view name);

    const QString &failure() const { return m_failure; }
    Json takeRoot() { return std::move(m_root); }
    // Lets go of everything built so far.
    void drop();

private:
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

    bool fail(const QString &why);
    bool failNodes();
    bool failText();
    bool failDepth();
    bool enter(int depth);
    bool chargeText(size_t length);
    int depth() const { return int(m_open); }
    Anchor &anchor(std::string_view name);
    const Json &placed(const std::vector<std::pair<quint64, size_t>> &path) const;
    bool charge(const Json &value, int at);
    bool selfReference(const Anchor &anchored, int at);
    bool isNewKey(Frame &frame, const std::string &name);
    bool deliver(Json &&value, int deepest);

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

} // namespace vek

#pragma once

#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace vek::openapi {

// A YAML document as the JSON value it stands for (YAML 1.2 core schema), built from libfyaml's
// parse events with aliases followed against a node, text and depth budget: an alias bomb or a
// deep nest is a failure after a bounded amount of work, not gigabytes. libfyaml only parses; it
// builds no document and never resolves.
class YamlTreeReader
{
public:
    struct Limits
    {
        qint64 nodes = 20'000'000;
        qint64 textBytes = 0; // 0: four times the input's size
        int depth = 200;
    };

    // The value, or none with failure set to a Portuguese text.
    static std::optional<nlohmann::ordered_json> read(QByteArrayView bytes, QString *failure, Limits limits);
    static std::optional<nlohmann::ordered_json> read(QByteArrayView bytes, QString *failure)
    {
        return read(bytes, failure, Limits{});
    }
};

} // namespace vek::openapi

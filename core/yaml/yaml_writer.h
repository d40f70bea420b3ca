#pragma once

#include <QByteArray>

#include <nlohmann/json.hpp>

namespace vek {

// Writes a JSON value as block-style YAML, always the same bytes for the same value: mappings
// in their member order, texts plain only where no YAML reader can take them for anything else,
// double-quoted with escapes otherwise (appendYamlQuoted). Any YAML 1.2 reader reads back the
// same value.
class YamlWriter
{
public:
    static QByteArray write(const nlohmann::ordered_json &value);
};

} // namespace vek

#pragma once

#include "core/yaml/yaml_failure.h"
#include "core/yaml/yaml_limits.h"
#include "core/yaml/yaml_scalar_value.h"

#include <QByteArrayView>

#include <nlohmann/json.hpp>

#include <optional>

namespace vek {

// One YAML document as the JSON value it stands for, read from libfyaml's parse events with
// aliases followed against the limits: an alias bomb or a deep nest is a failure after a bounded
// amount of work, not gigabytes. libfyaml only parses; it builds no document and never resolves.
// Refused, each with its sentence: text that is not YAML (bytes that are not printable UTF-8
// included), no document or more than one, a mapping key that is no text or comes twice, an alias
// without anchor, and a value past the limits.
class YamlTreeReader
{
public:
    using Limits = YamlLimits;

    // The value, or none with failure (when given) set.
    static std::optional<nlohmann::ordered_json> read(QByteArrayView bytes, YamlFailure *failure,
                                                      const YamlLimits &limits = YamlLimits{},
                                                      YamlScalars scalars = YamlScalars::CoreSchema);
};

} // namespace vek

#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace vek {

// How a YAML reader turns scalars into values.
enum class YamlScalars {
    // The YAML 1.2 core schema: a plain scalar may be null, a boolean or a number; a quoted one,
    // or one tagged !!str, is text.
    CoreSchema,
    // Every scalar is the text it is written as (a number 3.50 is the text "3.50"), except null:
    // a plain null, Null, NULL, ~ or nothing, or any scalar tagged !!null.
    Text,
};

// The value of one scalar: its text, whether it is plain (neither quoted nor a block scalar), and
// its tag as libfyaml resolves it ("tag:yaml.org,2002:str"; empty for none).
nlohmann::ordered_json yamlScalarValue(std::string_view text, bool plain, std::string_view tag,
                                       YamlScalars scalars);

} // namespace vek

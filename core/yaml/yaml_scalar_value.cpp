#include "core/yaml/yaml_scalar_value.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace vek {

using Json = nlohmann::ordered_json;

namespace {

bool isNullWord(std::string_view text)
{
    return text.empty() || text == "null" || text == "Null" || text == "NULL" || text == "~";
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
Json coreSchemaScalar(std::string_view text)
{
    if (isNullWord(text))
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
        if (const auto [at, error] = std::from_chars(text.data(), end, whole); error == std::errc() && at == end)
            return whole;
    }
    Json number = Json::parse(text.data(), end, nullptr, false);
    if (number.is_discarded())
        return std::string(text);
    return number;
}

} // namespace

Json yamlScalarValue(std::string_view text, bool plain, std::string_view tag, YamlScalars scalars)
{
    if (scalars == YamlScalars::Text) {
        if (!tag.empty())
            return tag == "tag:yaml.org,2002:null" ? Json() : Json(std::string(text));
        return plain && isNullWord(text) ? Json() : Json(std::string(text));
    }
    if (!plain || tag == "tag:yaml.org,2002:str")
        return std::string(text);
    return coreSchemaScalar(text);
}

} // namespace vek

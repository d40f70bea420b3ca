#include "core/yaml/yaml_writer.h"

#include "core/yaml/yaml_quoted_scalar.h"

#include <cctype>
#include <string>

namespace vek {

using Json = nlohmann::ordered_json;

namespace {

bool isKeyword(const std::string &text)
{
    std::string lower;
    for (char c : text)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    static const char *const words[] = {"true", "false", "null", "yes", "no", "on", "off", "y", "n", "~"};
    for (const char *word : words) {
        if (lower == word)
            return true;
    }
    return false;
}

// Plain only for words of letters, digits and the few punctuation marks paths and names use,
// starting with a letter or a slash: nothing a reader could take for a number, a boolean, a
// null, an indicator or a comment.
bool canBePlain(const std::string &text)
{
    if (text.empty() || isKeyword(text))
        return false;
    const unsigned char first = static_cast<unsigned char>(text.front());
    if (!(std::isalpha(first) || first == '/' || first == '_'))
        return false;
    for (unsigned char c : text) {
        if (!(std::isalnum(c) || c == '/' || c == '_' || c == '-' || c == '.' || c == '{' || c == '}' ||
              c == '$'))
            return false;
    }
    return true;
}

void appendScalar(std::string &out, const Json &value)
{
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        if (canBePlain(text))
            out += text;
        else
            appendYamlQuoted(out, text);
    } else {
        out += value.dump();
    }
}

bool isInline(const Json &value)
{
    return !value.is_structured() || value.empty();
}

void appendInline(std::string &out, const Json &value)
{
    if (value.is_object())
        out += "{}";
    else if (value.is_array())
        out += "[]";
    else
        appendScalar(out, value);
}

void appendBlock(std::string &out, const Json &value, int indent);

// A sequence item or a mapping value that is itself a block: a mapping item starts on the
// dash's line ("- key: value"), as readers of OpenAPI files expect.
void appendItem(std::string &out, const Json &item, int indent)
{
    out.append(size_t(indent), ' ');
    out += '-';
    if (isInline(item)) {
        out += ' ';
        appendInline(out, item);
        out += '\n';
        return;
    }
    std::string nested;
    appendBlock(nested, item, indent + 2);
    out += ' ';
    out.append(nested, size_t(indent + 2), std::string::npos);
}

void appendBlock(std::string &out, const Json &value, int indent)
{
    if (value.is_array()) {
        for (const Json &item : value)
            appendItem(out, item, indent);
        return;
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        out.append(size_t(indent), ' ');
        appendScalar(out, Json(it.key()));
        out += ':';
        if (isInline(it.value())) {
            out += ' ';
            appendInline(out, it.value());
            out += '\n';
        } else {
            out += '\n';
            // Sequences under a key sit at the key's own indentation, as YAML allows.
            appendBlock(out, it.value(), it.value().is_array() ? indent : indent + 2);
        }
    }
}

} // namespace

QByteArray YamlWriter::write(const Json &value)
{
    std::string out;
    if (isInline(value)) {
        appendInline(out, value);
        out += '\n';
    } else {
        appendBlock(out, value, 0);
    }
    return QByteArray::fromStdString(out);
}

} // namespace vek

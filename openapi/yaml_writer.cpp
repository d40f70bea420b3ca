#include "openapi/yaml_writer.h"

#include <cctype>
#include <string>

namespace vek::openapi {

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

void appendEscape(std::string &out, char32_t c)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const int width = c <= 0xFF ? 2 : c <= 0xFFFF ? 4 : 8;
    out += width == 2 ? "\\x" : width == 4 ? "\\u" : "\\U";
    for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
        out += digits[(c >> shift) & 0xF];
}

// Double-quoted: C0 controls, DEL, C1, the line and paragraph separators, the BOM and the two
// non-characters are escaped, as YAML readers disagree about them raw. The input is UTF-8 (the
// JSON library guarantees it for every text it holds).
void appendQuoted(std::string &out, const std::string &text)
{
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += char(c);
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\t') {
                out += "\\t";
            } else if (c < 0x20 || c == 0x7F) {
                appendEscape(out, c);
            } else {
                out += char(c);
            }
            ++i;
            continue;
        }
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        char32_t cp = c & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
        for (int k = 1; k < length && i + size_t(k) < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
        if ((cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF || cp == 0xFFFE ||
            cp == 0xFFFF)
            appendEscape(out, cp);
        else
            out.append(text, i, size_t(length));
        i += size_t(length);
    }
    out += '"';
}

void appendScalar(std::string &out, const Json &value)
{
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        if (canBePlain(text))
            out += text;
        else
            appendQuoted(out, text);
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

} // namespace vek::openapi

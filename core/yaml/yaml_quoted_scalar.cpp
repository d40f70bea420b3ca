/*
 * Writes a text as one double-quoted YAML scalar, appended to what the caller's string already
 * holds. ASCII takes short escapes first; longer sequences are decoded just far enough for
 * needsHexEscape to judge them, then copied as their original bytes or replaced by
 * appendHexEscape.
 */
#include "core/yaml/yaml_quoted_scalar.h"

namespace vek {

namespace {

void appendHexEscape(std::string &out, char32_t c)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const int width = c <= 0xFF ? 2 : 4; // nothing escaped lies past U+FFFF
    out += width == 2 ? "\\x" : "\\u";
    // Writes the highest digit first: U+0085 takes shifts 4 and 0 and gives \x85, while U+2028
    // takes shifts 12, 8, 4 and 0.
    for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
        out += digits[(c >> shift) & 0xF];
}

bool needsHexEscape(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF || c == 0xFFFE ||
           c == 0xFFFF;
}

} // namespace

void appendYamlQuoted(std::string &out, std::string_view text)
{
    // Room for the text and its two quotes; escapes may still make the string grow.
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (needsHexEscape(c))
                    appendHexEscape(out, c);
                else
                    out += char(c);
            }
            ++i;
            continue;
        }
        // A lead byte and its continuation bytes; a sequence cut short by the end stays as it is.
        const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        // The mask keeps the lead byte's payload bits, and each continuation byte adds six: E2 80
        // A8 goes 0x2, 0x80, 0x2028.
        char32_t cp = c & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (needsHexEscape(cp))
            appendHexEscape(out, cp);
        else
            out.append(text.substr(i, length));
        i += length;
    }
    out += '"';
}

} // namespace vek

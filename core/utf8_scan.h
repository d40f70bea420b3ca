#pragma once

#include <QByteArrayView>

namespace vek {

// Where bytes stop being well-formed UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF)
// in which accept(codePoint) holds for every character: the offset of the first character that
// breaks either rule, or -1 when none does. The readers of YAML and JSON files use it to refuse,
// before parsing, text their parsers mishandle.
template <typename Accept> qsizetype firstNonUtf8Where(QByteArrayView bytes, Accept accept)
{
    const auto *const begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *p = begin;
    const auto *const end = p + bytes.size();
    const auto at = [&] { return qsizetype(p - begin); };
    while (p < end) {
        const unsigned lead = *p;
        if (lead < 0x80) {
            if (!accept(char32_t(lead)))
                return at();
            ++p;
            continue;
        }
        int continuation;
        char32_t cp;
        char32_t smallest;
        if ((lead & 0xE0) == 0xC0) {
            continuation = 1, cp = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            continuation = 2, cp = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            continuation = 3, cp = lead & 0x07, smallest = 0x10000;
        } else {
            return at();
        }
        if (end - p <= continuation)
            return at();
        for (int i = 1; i <= continuation; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return at();
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || !accept(cp))
            return at();
        p += continuation + 1;
    }
    return -1;
}

// Whether bytes are well-formed UTF-8 in which accept(codePoint) holds for every character.
template <typename Accept> bool isUtf8Where(QByteArrayView bytes, Accept accept)
{
    return firstNonUtf8Where(bytes, accept) < 0;
}

} // namespace vek

#pragma once

#include <QByteArrayView>

namespace vek {

// The length of the well-formed UTF-8 sequence at p (no overlong form, no surrogate, nothing past
// U+10FFFF), its character in codePoint; 0 when the bytes at p are none.
inline int utf8SequenceAt(const unsigned char *p, const unsigned char *end, char32_t &codePoint)
{
    const unsigned lead = *p;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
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
        return 0;
    }
    if (end - p <= continuation)
        return 0;
    for (int i = 1; i <= continuation; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    codePoint = cp;
    return continuation + 1;
}

// Where bytes stop being well-formed UTF-8 in which accept(codePoint) holds for every character:
// the offset of the first character that breaks either rule, or -1 when none does. The readers of
// YAML and JSON files use it to refuse, before parsing, text their parsers mishandle.
template <typename Accept> qsizetype firstNonUtf8Where(QByteArrayView bytes, Accept accept)
{
    const auto *const begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *p = begin;
    const auto *const end = p + bytes.size();
    while (p < end) {
        char32_t cp;
        const int length = utf8SequenceAt(p, end, cp);
        if (length == 0 || !accept(cp))
            return qsizetype(p - begin);
        p += length;
    }
    return -1;
}

// Whether bytes are well-formed UTF-8 in which accept(codePoint) holds for every character.
template <typename Accept> bool isUtf8Where(QByteArrayView bytes, Accept accept)
{
    return firstNonUtf8Where(bytes, accept) < 0;
}

} // namespace vek

/*
 * Tests each decoded character against YAML's printable ranges; the last range needs no upper
 * bound, since decoding refuses anything past U+10FFFF.
 */
#include "core/yaml/yaml_printable.h"

#include "core/utf8_scan.h"

namespace vek {

qsizetype firstNonYamlPrintable(QByteArrayView bytes)
{
    return firstNonUtf8Where(bytes, [](char32_t cp) {
        if (cp < 0x80)
            return cp < 0x20 ? (cp == 0x09 || cp == 0x0A || cp == 0x0D) : cp != 0x7F;
        return cp == 0x85 || (cp >= 0xA0 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
    });
}

} // namespace vek

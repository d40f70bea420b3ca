#pragma once

#include <QByteArrayView>

namespace vek {

// The offset of the first character that keeps bytes from being a YAML stream: not well-formed
// UTF-8, or not printable in YAML's sense (anything but tab, line feed, carriage return and the
// printable ranges: no other control character, no NUL, no U+FFFE or U+FFFF); -1 when there is none.
// libfyaml drops the rest of a file or loops on bytes that are not UTF-8 and stops silently at a
// NUL, and passes the other non-printable characters through: such text never reaches it.
qsizetype firstNonYamlPrintable(QByteArrayView bytes);

inline bool isYamlPrintableUtf8(QByteArrayView bytes)
{
    return firstNonYamlPrintable(bytes) < 0;
}

} // namespace vek

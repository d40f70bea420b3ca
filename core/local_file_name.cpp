/*
 * Carries file names between raw bytes and QString without losing a byte. localFileName decodes
 * well-formed UTF-8 and turns every other byte into a lone low surrogate; localFileNameBytes
 * reverses that, and shownFileName spells the same escapes out for a reader. Both find escapes
 * through escapedByteAt, so the three must agree on one range. absoluteLocalFileName feeds the
 * working folder through localFileName too. Outside Unix, Qt's own conversions do the work.
 */
#include "core/local_file_name.h"

#include "core/utf8_scan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>

#include <unistd.h>
#endif

namespace vek {

namespace {

// The lone surrogates that stand for single bytes: U+DC80..U+DCFF for 0x80..0xFF (bytes below
// 0x80 are always ASCII, never escaped).
constexpr char16_t firstEscape = 0xDC80;
constexpr char16_t lastEscape = 0xDCFF;

// The escaped byte at name[i], or -1 when name[i] is no lone escape (a low surrogate after a high
// one is half of a pair).
int escapedByteAt(const QString &name, qsizetype i)
{
    const char16_t c = name.at(i).unicode();
    if (c < firstEscape || c > lastEscape)
        return -1;
    if (i > 0 && QChar::isHighSurrogate(name.at(i - 1).unicode()))
        return -1;
    return int(c - firstEscape + 0x80);
}

} // namespace

QString localFileName(QByteArrayView bytes)
{
#ifdef Q_OS_UNIX
    QString name;
    name.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    while (p < end) {
        char32_t cp;
        if (const int length = utf8SequenceAt(p, end, cp)) {
            // A high surrogate is written here only together with its low one, so an escape added
            // later never follows a high one and escapedByteAt recognises it.
            name += QChar::fromUcs4(cp);
            p += length;
        } else {
            // Bytes below 0x80 always decode, so *p is at least 0x80 here: 0xE9 becomes U+DCE9.
            // Only one byte is consumed, and the next is tried as a fresh start.
            name += QChar(char16_t(firstEscape + (*p - 0x80)));
            ++p;
        }
    }
    return name;
#else
    return QFile::decodeName(bytes.toByteArray());
#endif
}

QByteArray localFileNameBytes(const QString &name)
{
#ifdef Q_OS_UNIX
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const int escaped = escapedByteAt(name, i);
        if (escaped < 0)
            continue;
        // The text between escapes is encoded as one run, since encoding unit by unit would split
        // surrogate pairs.
        bytes += QStringView(name).mid(runStart, i - runStart).toUtf8();
        bytes += char(escaped);
        runStart = i + 1;
    }
    bytes += QStringView(name).mid(runStart).toUtf8();
    return bytes;
#else
    return QFile::encodeName(name);
#endif
}

QString shownFileName(const QString &name)
{
    QString shown;
    shown.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const int escaped = escapedByteAt(name, i);
        if (escaped < 0)
            shown += name.at(i);
        else
            shown += QStringLiteral("\\x") + QString::number(escaped, 16).toUpper();
    }
    return shown;
}

QString absoluteLocalFileName(const QString &name)
{
#ifdef Q_OS_UNIX
    if (name.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(name);
    QByteArray folder(4096, '\0');
    while (!::getcwd(folder.data(), size_t(folder.size()))) {
        // ERANGE means the buffer was too small. It doubles from 4096 up to 2 MiB; after that, or
        // on another error, the name comes back unchanged.
        if (errno != ERANGE || folder.size() > (1 << 20))
            return name;
        folder.resize(folder.size() * 2);
    }
    folder.truncate(qsizetype(qstrlen(folder.constData())));
    return QDir::cleanPath(localFileName(folder) + QLatin1Char('/') + name);
#else
    return QFileInfo(name).absoluteFilePath();
#endif
}

} // namespace vek

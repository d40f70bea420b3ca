#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// File names as this system holds them. On Unix a name is bytes that need not be UTF-8; Qt decodes
// a byte that is not with U+FFFD, so a name typed with one (a Latin-1 "a\xE9.yaml") reached the
// file system as another name, and a write could replace a file the user never named. These keep
// every byte: well-formed UTF-8 is read as such, and each other byte as the lone surrogate
// U+DC80 + byte, which no text holds and which encodes back to that byte (as Python's
// surrogateescape does). Elsewhere they are Qt's local 8-bit names.
namespace vek {

// The name whose bytes these are, every byte kept.
QString localFileName(QByteArrayView bytes);

// The bytes of a name made by localFileName, or of any text (as UTF-8).
QByteArray localFileNameBytes(const QString &name);

// The name as a message shows it: each byte that is not UTF-8 written as \xNN.
QString shownFileName(const QString &name);

// The name as an absolute path, for messages (the working folder before a relative one, "." and
// ".." steps taken out); the bytes of the working folder kept as localFileName keeps them.
QString absoluteLocalFileName(const QString &name);

} // namespace vek

#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vek {

// Writes a whole file in place of whatever the name held, or leaves that as it was: the bytes go
// to a new file beside it, which is renamed over the old one only once every write, the flush to
// the disk and the close have succeeded. A full disk used to pass unnoticed (Qt 6.4's QSaveFile
// commits a file whose buffered bytes it could not write) and left an empty file in place of the
// old one.
//
// Only a regular file is replaced (a link to one replaces the file it leads to, the link stays);
// a device, a FIFO, a socket or a folder under the name is refused, never replaced by a file. An
// existing file keeps its permissions; a new one gets the umask's. The name is a local file name
// (local_file_name.h): every byte of a name that is not UTF-8 is kept.
class AtomicFileWriter
{
public:
    // Nothing when the file was written; else why not, in Portuguese, to follow a colon after
    // the file's name ("o disco está cheio").
    static std::optional<QString> write(const QString &name, QByteArrayView bytes);
};

} // namespace vek

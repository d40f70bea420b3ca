#include "core/atomic_file_writer.h"

#include "core/local_file_name.h"
#include "core/system_error_text.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vek {

#ifdef Q_OS_UNIX

namespace {

// Why a name that is there but no regular file is not written.
QString notARegularFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("é uma pasta, não um arquivo");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("é um dispositivo, não um arquivo comum; nada foi escrito nele");
    if (S_ISFIFO(mode))
        return QStringLiteral("é um FIFO (pipe com nome), não um arquivo comum; nada foi escrito nele");
    return QStringLiteral("não é um arquivo comum; nada foi escrito nele");
}

// The new file beside the one it replaces, hidden, under a name nobody else uses: a rename is
// atomic only within one file system, and so within one folder.
int createBeside(const QByteArray &folder, const QByteArray &fileName, mode_t mode, QByteArray *temporary)
{
    // Cut so that the name stays within the 255 bytes a file system allows.
    const QByteArray stem = folder + "/." + fileName.left(200) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = stem + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        const int fd = ::open(temporary->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

std::optional<QString> AtomicFileWriter::write(const QString &name, QByteArrayView bytes)
{
    QByteArray path = localFileNameBytes(name);
    if (path.isEmpty())
        return systemErrorText(ENOENT);
    if (path.contains('\0'))
        return systemErrorText(EINVAL);

    struct stat existing;
    mode_t mode = 0666; // less the umask, as for any new file
    bool replacing = false;
    if (::stat(path.constData(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            return notARegularFile(existing.st_mode);
        // The rename would replace a file its owner closed to writing: that stays refused.
        if (::access(path.constData(), W_OK) != 0)
            return systemErrorText(errno);
        if (char *real = ::realpath(path.constData(), nullptr)) {
            path = real;
            std::free(real);
        }
        mode = existing.st_mode & 07777;
        replacing = true;
    } else if (errno != ENOENT) {
        return systemErrorText(errno);
    }

    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    QByteArray temporary;
    const int fd = createBeside(folder, path.mid(slash + 1), replacing ? 0600 : mode, &temporary);
    if (fd < 0)
        return systemErrorText(errno);

    const auto failed = [&](int errorNumber, bool open) -> std::optional<QString> {
        if (open)
            ::close(fd);
        ::unlink(temporary.constData());
        return systemErrorText(errorNumber);
    };
    if (replacing && ::fchmod(fd, mode) != 0)
        return failed(errno, true);
    const char *next = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(std::min<qsizetype>(left, qsizetype(1) << 30)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return failed(written < 0 ? errno : EIO, true);
        next += written;
        left -= written;
    }
    // Some file systems (NFS, quotas) report a full disk only when the bytes reach it. One that
    // cannot flush at all (EINVAL) has nothing to report.
    if (::fsync(fd) != 0 && errno != EINVAL)
        return failed(errno, true);
    if (::close(fd) != 0 && errno != EINTR)
        return failed(errno, false);
    if (::rename(temporary.constData(), path.constData()) != 0)
        return failed(errno, false);
    return std::nullopt;
}

#else

std::optional<QString> AtomicFileWriter::write(const QString &name, QByteArrayView bytes)
{
    const QFileInfo info(name);
    if (info.exists() && !info.isFile())
        return QStringLiteral("não é um arquivo comum; nada foi escrito nele");
    // Unbuffered, so that each write's failure shows at once: Qt 6.4 flushes a buffer at commit()
    // without noticing that it failed.
    QSaveFile file(name);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qsizetype done = 0; written && done < bytes.size();) {
        const qint64 step = file.write(bytes.data() + done, bytes.size() - done);
        written = step > 0;
        done += qsizetype(std::max<qint64>(step, 0));
    }
    if (written && file.flush() && file.commit())
        return std::nullopt;
    const QString reason = file.errorString();
    file.cancelWriting();
    return reason;
}

#endif

} // namespace vek

#include "app/storage/workspace_store.h"

#include "app/storage/workspace_limits.h"
#include "app/storage/workspaces_yaml.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vek::app {

namespace {

struct FileState
{
    workspaces_yaml::ReadResult read;
    // The file exists, is not empty, and a save would lose what it holds: keep it aside first.
    bool needsSettingAside = false;
};

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

#ifdef Q_OS_UNIX
// The bytes of the regular file at path, up to one byte past the reader's limit; none when it cannot
// be opened or is no regular file. A FIFO put in its place between the caller's check and this
// open must not hold up the UI thread: the open does not wait for a writer (O_NONBLOCK, which
// changes nothing for a regular file), and what was opened is checked again before it is read.
std::optional<QByteArray> readRegularFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::nullopt;
    return file.read(workspaces_yaml::maxFileSize + 1);
}
#else
std::optional<QByteArray> readRegularFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(workspaces_yaml::maxFileSize + 1);
}
#endif

FileState readFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    FileState state;
    // Only a regular file (or a link to one) is opened at all: opening a FIFO waits for a writer
    // that never comes, and opening a device may act on it.
    if (!info.isFile() || info.size() > workspaces_yaml::maxFileSize) {
        state.read.readable = false;
    } else if (const std::optional<QByteArray> bytes = readRegularFile(path)) {
        state.read = workspaces_yaml::fromYamlText(*bytes);
    } else {
        state.read.readable = false; // exists but cannot be read: empty, as for a broken one
    }
    // Something other than a regular file (a directory, a FIFO...) is in the way of the save
    // even when it holds nothing.
    if (!state.read.readable)
        state.needsSettingAside = !info.isFile() || info.size() > 0;
    return state;
}

// Moves an unreadable file out of the way, beside it, so that the save that follows destroys
// nothing the user had: workspaces.yaml.unreadable-<yyyyMMdd-HHmmss>, with -2, -3... if taken.
void setAside(const QString &path)
{
    const QString stem = path + QStringLiteral(".unreadable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString reason;
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString target = attempt == 1 ? stem : stem + QLatin1Char('-') + QString::number(attempt);
        if (QFileInfo::exists(target))
            continue;
        QFile file(path);
        if (file.rename(target))
            return;
        reason = file.errorString();
        if (!QFileInfo::exists(target))
            break; // failed for another reason than a name taken in between
    }
    throw StoreFailure(QStringLiteral("Não foi possível guardar à parte o arquivo ilegível %1: %2")
                           .arg(native(path), reason));
}

// The workspaces' names and addresses are the user's alone: the data folder and the file are
// closed to other users of the machine.
constexpr QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Makes the folder and whatever of its parents is missing, each closed to other users from the
// start (mkpath would give them the umask's 0755). Parents that exist are left as they are.
bool makeFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.exists() || info.isSymLink())
        return false;
    const QString parent = info.absolutePath();
    if (parent == info.absoluteFilePath() || !makeFolder(parent))
        return false;
    // Another process may make it in between; what counts is that it is there.
    return QDir().mkdir(path, ownerOnlyFolder) || QFileInfo(path).isDir();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Atomic: a crash leaves the old file or the new one, never part of one.
    QSaveFile file(path);
    // Unbuffered, and written until done or refused: Qt 6.4 flushes its write buffer at commit()
    // without noticing a short write, so on a full disk a buffered save committed a truncated file
    // and reported success. Unbuffered, a short write shows in the count, and writing the rest
    // brings out the system's reason ("No space left on device").
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // QSaveFile gives a new file the umask's mode (0644) and an existing one its old mode; the
    // file that replaces it is closed either way.
    written = written && file.setPermissions(ownerOnlyFile);
    for (qint64 done = 0; written && done < bytes.size();) {
        const qint64 step = file.write(bytes.constData() + done, bytes.size() - done);
        written = step > 0;
        done += std::max<qint64>(step, 0);
    }
    if (written && file.commit()) {
        // A folder made by an earlier version (0755) is closed too, once a save went through: a
        // folder that takes no file is not one of ours to change. No reason to fail the save that
        // is done, and the file itself is closed either way.
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFile::setPermissions(folder, ownerOnlyFolder))
            qWarning("Could not close the data folder %s to other users", qPrintable(native(folder)));
        return;
    }
    const QString reason = file.errorString();
    file.cancelWriting();
    throw StoreFailure(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(native(path), reason));
}

QCoro::Task<QString> appDataLocation()
{
    co_return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace

bool WorkspaceStore::Gate::tryTake()
{
    if (m_busy)
        return false;
    m_busy = true;
    return true;
}

void WorkspaceStore::Gate::release()
{
    if (m_waiting.empty()) {
        m_busy = false;
        return;
    }
    // The gate stays taken and passes to the first waiter, resumed from the event loop rather than
    // from inside the finishing holder.
    m_passedTo = m_waiting.front();
    m_waiting.pop_front();
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            // The gate and its context go together, so this runs only while the gate exists.
            std::exchange(m_passedTo, nullptr)->waiter.resume();
        },
        Qt::QueuedConnection);
}

WorkspaceStore::Gate::~Gate()
{
    std::deque<Entry *> left = std::move(m_waiting);
    if (m_passedTo)
        left.push_front(m_passedTo);
    for (Entry *entry : left) {
        entry->closed = true;
        const std::coroutine_handle<> waiter = entry->waiter;
        // Resumed from the event loop, not from inside the store's destructor; without an
        // application (the process is ending) there is no loop left to wait for.
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        else
            waiter.resume();
    }
}

WorkspaceStore::DirectoryProvider WorkspaceStore::defaultDirectoryProvider()
{
    return &appDataLocation;
}

WorkspaceStore::WorkspaceStore(SecureSecretStore secretStore, DirectoryProvider directoryProvider,
                               QObject *parent)
    : QObject(parent), m_secretStore(std::move(secretStore)),
      m_directoryProvider(std::move(directoryProvider))
{}

WorkspaceStore::~WorkspaceStore() = default;

QCoro::Task<QString> WorkspaceStore::file()
{
    const QString directory = co_await m_directoryProvider();
    if (directory.isEmpty())
        throw StoreFailure(QStringLiteral("Não foi possível encontrar a pasta de dados do aplicativo"));
    if (!makeFolder(directory))
        throw StoreFailure(QStringLiteral("Não foi possível criar a pasta %1").arg(native(directory)));
    co_return QDir(directory).filePath(fileName());
}

QCoro::Task<WorkspaceLoadResult> WorkspaceStore::loadUnlocked()
{
    const QString path = co_await file();
    co_return readFile(path).read.content;
}

QCoro::Task<> WorkspaceStore::saveUnlocked(QList<Workspace> workspaces,
                                           std::optional<QString> activeWorkspaceId)
{
    const QString path = co_await file();
    const QByteArray bytes = workspaces_yaml::toYamlText(workspaces, activeWorkspaceId);
    // The reader gives up on a file over its limit: written, it would read back as no workspaces
    // at all. Escapes make the text longer than the values, so it is the text that is measured.
    if (bytes.size() > workspaces_yaml::maxFileSize) {
        throw StoreFailure(QStringLiteral("Não foi possível gravar o arquivo %1: com esta mudança ele teria "
                                          "%2 bytes, mais do que os %3 bytes que o aplicativo consegue ler. "
                                          "O arquivo não foi alterado.")
                               .arg(native(path))
                               .arg(bytes.size())
                               .arg(workspaces_yaml::maxFileSize));
    }
    if (readFile(path).needsSettingAside)
        setAside(path);
    writeFile(path, bytes);
}

QCoro::Task<WorkspaceLoadResult> WorkspaceStore::loadAll()
{
    const auto pass = co_await m_gate.enter();
    co_return co_await loadUnlocked();
}

QCoro::Task<> WorkspaceStore::saveAll(QList<Workspace> workspaces, std::optional<QString> activeWorkspaceId)
{
    const auto pass = co_await m_gate.enter();
    co_await saveUnlocked(std::move(workspaces), std::move(activeWorkspaceId));
}

QCoro::Task<> WorkspaceStore::upsert(Workspace workspace)
{
    if (const std::optional<QString> problem = workspace_limits::workspaceProblem(workspace))
        throw StoreFailure(*problem);
    const auto pass = co_await m_gate.enter();
    const WorkspaceLoadResult loaded = co_await loadUnlocked();
    QList<Workspace> kept;
    kept.reserve(loaded.workspaces.size() + 1);
    for (const Workspace &other : loaded.workspaces) {
        if (other.id != workspace.id)
            kept.append(other);
    }
    const QString id = workspace.id;
    kept.append(std::move(workspace));
    co_await saveUnlocked(std::move(kept), id);
}

QCoro::Task<> WorkspaceStore::addWorkspace(Workspace workspace, QString key, std::optional<QString> token)
{
    const QString id = workspace.id;
    const bool withToken = token.has_value();
    // Refused before any secret is written, so that none needs taking back.
    if (const std::optional<QString> problem = workspace_limits::workspaceProblem(workspace))
        throw StoreFailure(*problem);
    std::exception_ptr failure;
    try {
        co_await writeVarnholtKey(id, std::move(key));
        if (withToken)
            co_await writeCachedToken(id, std::move(*token));
        co_await upsert(std::move(workspace));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Best effort: whatever goes wrong here, the user is shown why the workspace was not added. An
    // entry that was never written (the write that failed, or the token after a failed key) is no
    // failure to remove.
    QStringList written{keySecretKey(id)};
    if (withToken)
        written.append(tokenSecretKey(id));
    for (const QString &entry : std::as_const(written)) {
        try {
            co_await m_secretStore.remove(entry);
        } catch (...) {
            qWarning("A secret of a workspace that could not be added stays in the keychain: %s",
                     qPrintable(vek::failureText(std::current_exception())));
        }
    }
    std::rethrow_exception(failure);
}

QCoro::Task<> WorkspaceStore::remove(QString id)
{
    {
        const auto pass = co_await m_gate.enter();
        const WorkspaceLoadResult loaded = co_await loadUnlocked();
        QList<Workspace> kept;
        kept.reserve(loaded.workspaces.size());
        for (const Workspace &other : loaded.workspaces) {
            if (other.id != id)
                kept.append(other);
        }
        std::optional<QString> active = loaded.activeWorkspaceId;
        if (active == id)
            active.reset();
        co_await saveUnlocked(std::move(kept), std::move(active));
    }
    // Only once the file no longer names the workspace: a failed write keeps both secrets. Both are
    // tried even when the first fails, so that as little as possible stays behind.
    const QStringList entries{keySecretKey(id), tokenSecretKey(id)};
    std::optional<QString> reason;
    for (const QString &entry : entries) {
        try {
            co_await m_secretStore.remove(entry);
        } catch (...) {
            if (!reason)
                reason = vek::failureText(std::current_exception());
        }
    }
    if (reason)
        throw StoreFailure(removedWithSecretsLeftMessage() + *reason);
}

QCoro::Task<std::optional<QString>> WorkspaceStore::readVarnholtKey(QString id)
{
    return m_secretStore.read(keySecretKey(id));
}

QCoro::Task<> WorkspaceStore::writeVarnholtKey(QString id, QString key)
{
    return m_secretStore.write(keySecretKey(id), std::move(key));
}

QCoro::Task<std::optional<QString>> WorkspaceStore::readCachedToken(QString id)
{
    return m_secretStore.read(tokenSecretKey(id));
}

QCoro::Task<> WorkspaceStore::writeCachedToken(QString id, QString token)
{
    return m_secretStore.write(tokenSecretKey(id), std::move(token));
}

} // namespace vek::app

#pragma once

// A workspace store of its own for each shell test: a temporary directory for the file and a
// keychain service name of its own, so the entries a test writes can be listed afterwards.

#include "app/storage/workspace_store.h"
#include "tests/app/store_test_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

namespace vek::test {

struct ShellStore
{
    QTemporaryDir directory;
    QString service =
        QStringLiteral("Varnholt Vek test ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::unique_ptr<app::WorkspaceStore> store =
        std::make_unique<app::WorkspaceStore>(app::SecureSecretStore(service), providerFor(directory.path()));

    app::WorkspaceStore *operator->() const { return store.get(); }
    app::WorkspaceStore *get() const { return store.get(); }

    app::WorkspaceLoadResult load() const { return vektest::await(store->loadAll()); }
    bool fileExists() const { return QFile::exists(directory.filePath(app::WorkspaceStore::fileName())); }

    // The names of this store's entries in the Secret Service of the test session, sorted. Only the
    // names are read back from secret-tool; the values it also prints are dropped unseen.
    QStringList secretNames() const
    {
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"),
                   {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"), service});
        if (!tool.waitForFinished(30000))
            qFatal("secret-tool did not finish");
        const QString listing = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        static const QRegularExpression user(QStringLiteral("^attribute\\.user = (.*)$"),
                                             QRegularExpression::MultilineOption);
        QStringList names;
        for (auto it = user.globalMatch(listing); it.hasNext();)
            names << it.next().captured(1);
        names.sort();
        return names;
    }
};

// A directory that can never be made (its parent is a plain file): every file operation of a store
// pointed at it fails as it would on a broken disk.
inline QString unusableDirectory(const QTemporaryDir &root)
{
    const QString blocker = root.filePath(QStringLiteral("not-a-directory"));
    writeBytes(blocker, "x");
    return blocker + QStringLiteral("/workspaces");
}

} // namespace vek::test

// The workspaces file when saving goes wrong: a directory the app may not write to, a full disk,
// a file that would outgrow its reader, and the process killed in the middle of a save, again and
// again. The old file must survive whole every time.
#include "app/storage/workspace_limits.h"
#include "app/storage/workspaces_yaml.h"
#include "app/workspaces/add_workspace_manual_state.h"
#include "tests/app/shell_test_support.h"
#include "tests/app/storage/file_faults.h"
#include "tests/app/storage/workspaces_saver_lists.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <optional>

#ifndef VEK_WORKSPACES_SAVER
#error "VEK_WORKSPACES_SAVER must name the workspaces_saver executable"
#endif

using namespace vek::app;
using vek::test::describe;
using vek::test::manual;
using vek::test::newId;
using vektest::await;

class WorkspaceSaveFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    // Adding a workspace by hand when the file cannot be written: the form shows the failure and
    // stops being busy, the old file keeps every byte and no half-written file is left beside it;
    // once the fault is gone, the same form saves.
    void aFailedSaveIsShownAndKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("read-only directory") << u"read-only"_qs;
        QTest::newRow("disk full") << u"disk full"_qs;
    }

    void aFailedSaveIsShownAndKeepsTheOldFile()
    {
        QFETCH(QString, fault);
        vek::test::ShellStore store;
        await(store->upsert(manual(newId(), u"Já salvo"_qs)));
        const QString directory = store.directory.path();
        const QString file = QDir(directory).filePath(WorkspaceStore::fileName());
        const QByteArray before = vek::test::readBytes(file);
        QVERIFY(!before.isEmpty());

        AddWorkspaceManualState form;
        form.setStore(store.get());
        form.setProperty("name", u"Loja"_qs);
        form.setProperty("url", u"https://loja.example.com"_qs);
        form.setProperty("key", u"k"_qs);
        const QFileDevice::Permissions writable = QFile::permissions(directory);
        {
            std::optional<vek::test::WithoutRootFileOverride> asUser;
            std::optional<vek::test::FileSizeLimit> fullDisk;
            if (fault == u"read-only"_qs) {
                QVERIFY(QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
                asUser.emplace();
                QVERIFY(asUser->holds());
            } else {
                fullDisk.emplace(before.size() / 2);
                QVERIFY(fullDisk->holds());
            }
            form.save();
            QVERIFY(QTest::qWaitFor([&] { return !form.busy(); }, 30000));
        }
        QVERIFY(QFile::setPermissions(directory, writable));

        QVERIFY(form.hasError());
        QVERIFY2(form.errorText().contains(file), qPrintable(form.errorText()));
        QCOMPARE(vek::test::readBytes(file), before);
        QCOMPARE(QDir(directory).entryList(QDir::Files | QDir::Hidden), QStringList{WorkspaceStore::fileName()});
        QCOMPARE(store.secretNames(), QStringList()); // the key written first is taken back

        form.save();
        QVERIFY(QTest::qWaitFor([&] { return !form.busy(); }, 30000));
        QVERIFY2(!form.hasError(), qPrintable(form.errorText()));
        QCOMPARE(store.load().workspaces.size(), 2);
    }

    // A sign-in or an import (key and token) and a manual add (key alone) that cannot be kept: the
    // file cannot be written, the file would grow past what its reader takes, or a value is too
    // long. The secrets written before the file are removed again (or never written), the file
    // keeps every byte, and the step's failure is what comes out.
    void aFailedAddLeavesNoSecretBehind_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("withToken");
        for (const QString &fault : {u"read-only"_qs, u"over the reader's limit"_qs, u"name too long"_qs}) {
            QTest::addRow("%s, key and token", qPrintable(fault)) << fault << true;
            QTest::addRow("%s, key alone", qPrintable(fault)) << fault << false;
        }
    }

    void aFailedAddLeavesNoSecretBehind()
    {
        QFETCH(QString, fault);
        QFETCH(bool, withToken);
        vek::test::ShellStore store;
        const QString kept = newId();
        await(store->addWorkspace(manual(kept, u"Já salvo"_qs), u"k-kept"_qs, u"t-kept"_qs));
        const QString directory = store.directory.path();
        const QString file = QDir(directory).filePath(WorkspaceStore::fileName());
        if (fault == u"over the reader's limit"_qs) {
            // A second workspace whose name fills the file to a few bytes short of the limit.
            const Workspace filler = manual(newId(), QString());
            const QList<Workspace> both{manual(kept, u"Já salvo"_qs), filler};
            const qsizetype room =
                workspaces_yaml::maxFileSize - workspaces_yaml::toYamlText(both, kept).size() - 10;
            await(store->saveAll({both[0], manual(filler.id, QString(room, u'x'))}, kept));
        }
        const QByteArray fileBefore = vek::test::readBytes(file);
        const QStringList listBefore = describe(store.load().workspaces);
        const QStringList secretsBefore = store.secretNames();
        QCOMPARE(secretsBefore.size(), 2);

        const QString id = newId();
        const QString name =
            fault == u"name too long"_qs ? QString(workspace_limits::maxNameLength + 1, u'n') : u"Novo"_qs;
        const std::optional<QString> token = withToken ? std::optional(u"t0ken"_qs) : std::nullopt;
        std::optional<QString> failure;
        const QFileDevice::Permissions writable = QFile::permissions(directory);
        {
            std::optional<vek::test::WithoutRootFileOverride> asUser;
            if (fault == u"read-only"_qs) {
                QVERIFY(QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
                asUser.emplace();
                QVERIFY(asUser->holds());
            }
            try {
                await(store->addWorkspace(manual(id, name), u"k3y"_qs, token));
            } catch (const StoreFailure &error) {
                failure = error.text();
            }
        }
        QVERIFY(QFile::setPermissions(directory, writable));

        QVERIFY(failure);
        const QString expected =
            fault == u"name too long"_qs ? QString::number(workspace_limits::maxNameLength) : file;
        QVERIFY2(failure->contains(expected), qPrintable(*failure));
        QCOMPARE(await(store->readVarnholtKey(id)), std::nullopt);
        QCOMPARE(await(store->readCachedToken(id)), std::nullopt);
        QCOMPARE(store.secretNames(), secretsBefore);
        QCOMPARE(await(store->readVarnholtKey(kept)), std::optional(u"k-kept"_qs));
        QCOMPARE(vek::test::readBytes(file), fileBefore);
        QCOMPARE(describe(store.load().workspaces), listBefore);
    }

    // workspaces_saver writes a short and a long list in turn without end; it is killed at a
    // random moment, forty times over. Each time the file reads back as one list or the other,
    // never as something between, and nothing is set aside as unreadable.
    void killedWhileSavingTheFileIsTheOldOrTheNewList()
    {
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        const QStringList shortList = describe(vek::test::shortList());
        const QStringList longList = describe(vek::test::longList());
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        int seenShort = 0;
        int seenLong = 0;
        for (int round = 0; round < 40; ++round) {
            QProcess saver;
            saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            saver.start(QStringLiteral(VEK_WORKSPACES_SAVER), {directory.path()});
            QVERIFY2(saver.waitForReadyRead(30000), "the saver never saved");
            QCOMPARE(saver.readLine().trimmed(), QByteArray("saved"));
            QTest::qSleep(int(random.bounded(40))); // the saver goes on alone meanwhile
            saver.kill();
            QVERIFY(saver.waitForFinished(30000));

            WorkspaceStore store({}, vek::test::providerFor(directory.path()));
            const QStringList loaded = describe(await(store.loadAll()).workspaces);
            QVERIFY2(loaded == shortList || loaded == longList,
                     qPrintable(u"round %1 (seed %2): %3 workspaces read back"_qs.arg(round).arg(seed).arg(
                         loaded.size())));
            ++(loaded == shortList ? seenShort : seenLong);
            QVERIFY(QDir(directory.path()).entryList({u"*.unreadable-*"_qs}, QDir::Files).isEmpty());
        }
        qInfo("after 40 kills: the short list %d times, the long list %d times", seenShort, seenLong);
    }
};

QTEST_GUILESS_MAIN(WorkspaceSaveFaultsTest)
#include "tst_workspace_save_faults.moc"

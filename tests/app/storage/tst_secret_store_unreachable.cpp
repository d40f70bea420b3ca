// A keychain that cannot be reached: every operation fails with a readable text, and nothing is
// kept in plain text instead. Its own executable, so that no other test has reached the keychain
// before the session bus is taken away.
#include "app/signin/auth_gate_state.h"
#include "app/storage/secure_secret_store.h"
#include "app/storage/workspace_store.h"
#include "app/workspaces/add_workspace_manual_state.h"
#include "app/workspaces/workspace_list_state.h"
#include "common/dev_backend.h"
#include "tests/app/store_test_support.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace vek::app;
using vektest::await;

class SecretStoreUnreachableTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // No Secret Service, no KWallet: the session bus points nowhere.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vek-no-bus");
    }

    void everyOperationFailsReadablyAndNothingIsKeptInPlainText()
    {
        const SecureSecretStore secrets;
        const QString key = u"vek_key_"_qs + vek::test::newId();
        const QString secret = u"PLAIN-TEXT-CANARY-"_qs + vek::test::newId();

        const auto failureOf = [](auto &&operation) -> QString {
            try {
                operation();
            } catch (const StoreFailure &failure) {
                return failure.text().isEmpty() ? u"(empty text)"_qs : failure.text();
            }
            return {};
        };
        const QString onWrite = failureOf([&] { await(secrets.write(key, secret)); });
        QVERIFY2(onWrite.startsWith(u"Falha no cofre de senhas do sistema: "_qs), qPrintable(onWrite));
        QVERIFY(!failureOf([&] { await(secrets.read(key)); }).isEmpty());
        QVERIFY(!failureOf([&] { await(secrets.remove(key)); }).isEmpty());

        // No plain-text fallback (QtKeychain's would be a QSettings file) in the configuration
        // directory of the test session.
        QDirIterator files(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                           QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.size() < 1024 * 1024 && file.open(QIODevice::ReadOnly))
                QVERIFY2(!file.readAll().contains(secret.toUtf8()), qPrintable(file.fileName()));
        }
    }

    // The forms that keep a key or a token: each shows a readable failure, stops being busy, and
    // the workspaces file keeps the bytes it had. A workspace listed without its key would be one
    // nobody can open.
    void formsShowTheFailureAndLeaveTheFileAsItWas_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("add workspace by hand") << u"manual"_qs;
        QTest::newRow("first sign-in at the gate") << u"gate"_qs;
    }

    void formsShowTheFailureAndLeaveTheFileAsItWas()
    {
        QFETCH(QString, form);
        QTemporaryDir directory;
        WorkspaceStore store(SecureSecretStore(u"Varnholt Vek unreachable test"_qs),
                             vek::test::providerFor(directory.path()));
        await(store.upsert(Workspace{vek::test::newId(), u"Já salvo"_qs, u"https://a.example.com"_qs,
                                   WorkspaceSource::Manual, std::nullopt, std::nullopt}));
        const QString file = directory.filePath(WorkspaceStore::fileName());
        const QByteArray before = vek::test::readBytes(file);
        QVERIFY(!before.isEmpty());

        std::unique_ptr<vek::FormState> state;
        if (form == u"manual"_qs) {
            auto manual = std::make_unique<AddWorkspaceManualState>();
            manual->setStore(&store);
            manual->setProperty("name", u"Loja"_qs);
            manual->setProperty("url", u"https://b.example.com"_qs);
            manual->setProperty("key", u"k"_qs);
            manual->save();
            state = std::move(manual);
        } else {
            QVERIFY2(m_backend.start(), qPrintable(m_backend.errorString()));
            auto gate = std::make_unique<AuthGateState>();
            gate->setStore(&store);
            gate->checkExistingSession(); // the saved workspace has no token it could read
            QVERIFY(QTest::qWaitFor([&] { return !gate->checking(); }));
            gate->setProperty("url", m_backend.baseUrl());
            gate->setProperty("key", m_backend.key());
            gate->setProperty("email", m_backend.email());
            gate->setProperty("password", m_backend.password());
            gate->login();
            state = std::move(gate);
        }
        QVERIFY(QTest::qWaitFor([&] { return !state->busy(); }, 30000));
        QVERIFY(state->hasError());
        QVERIFY2(state->errorText().startsWith(u"Falha no cofre de senhas do sistema"_qs),
                 qPrintable(state->errorText()));
        QCOMPARE(vek::test::readBytes(file), before);
    }

    // A removal whose file was written but whose secrets the keychain kept: the list shows what
    // the file holds, without the removed workspace, and the message says the secrets stayed.
    void removalThatLeavesTheSecretsListsWhatTheFileHolds()
    {
        QTemporaryDir directory;
        WorkspaceStore store(SecureSecretStore(u"Varnholt Vek unreachable test"_qs),
                             vek::test::providerFor(directory.path()));
        const Workspace gone = vek::test::manual(vek::test::newId(), u"Sai"_qs);
        const Workspace kept = vek::test::manual(vek::test::newId(), u"Fica"_qs);
        await(store.upsert(gone));
        await(store.upsert(kept));

        WorkspaceListState list;
        list.setStore(&store);
        QSignalSpy messages(&list, &WorkspaceListState::message);
        list.reload();
        QTRY_VERIFY(!list.busy());
        QCOMPARE(list.workspaces()->rowCount(), 2);

        list.remove(gone);
        QTRY_COMPARE(messages.size(), 1);
        const QString text = messages.constFirst().constFirst().toString();
        QVERIFY2(text.startsWith(WorkspaceStore::removedWithSecretsLeftMessage()), qPrintable(text));
        QVERIFY2(text.contains(u"Falha no cofre de senhas do sistema"_qs), qPrintable(text));
        QTRY_VERIFY(!list.busy() && list.workspaces()->rowCount() == 1);
        QCOMPARE(vek::test::describe(list.workspaces()->workspaces()), vek::test::describe(QList{kept}));
        QCOMPARE(vek::test::describe(await(store.loadAll()).workspaces), vek::test::describe(QList{kept}));
        QCOMPARE(messages.size(), 1);
    }

private:
    DevBackend m_backend;
};

QTEST_GUILESS_MAIN(SecretStoreUnreachableTest)
#include "tst_secret_store_unreachable.moc"

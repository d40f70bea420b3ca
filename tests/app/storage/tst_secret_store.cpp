// The keychain side of the store, against the real Secret Service of the test session
// (gnome-keyring on a private D-Bus). Every test uses its own random ids.
#include "app/storage/secure_secret_store.h"
#include "app/storage/workspace_store.h"
#include "tests/app/store_test_support.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace vek::app;
using vek::test::manual;
using vek::test::newId;
using vek::test::readBytes;
using vektest::await;

// Exercises secret storage at two levels: SecureSecretStore by raw entry name, and WorkspaceStore,
// which builds entry names from a workspace id. Both use the same default service name here, so a
// value written through one can be read back, checked or deleted through the other. An outside
// command-line tool confirms that the entries exist beyond this process. The tests share only the
// temporary root and the session's keychain, so each deletes the entries it made, and calls are
// awaited one by one because later checks depend on earlier writes.
class SecretStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    // What libsecret's own tool finds for an entry name (QtKeychain keeps the name as "user").
    static QString secretToolSearch(const QString &entry)
    {
        QProcess tool;
        // Callers look for the secret and its attributes in a single text, so both output streams
        // have to end up in it.
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(u"secret-tool"_qs, {u"search"_qs, u"--all"_qs, u"--unlock"_qs, u"user"_qs, entry});
        // QVERIFY cannot be used in a function that returns a value. The timeout comes back as
        // text instead, which fails the caller's contains() check and shows up in its message.
        if (!tool.waitForFinished(10000))
            return u"secret-tool did not finish"_qs;
        return QString::fromUtf8(tool.readAll());
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes QtTest skip the test functions, so no entry is written.
        QVERIFY(m_root.isValid());
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
                 "run me inside the test session (./test), never against your own keyring");
    }

    void entriesAreWrittenReadAndDeleted()
    {
        const SecureSecretStore secrets;
        const QString key = u"vek_test_"_qs + newId();
        QCOMPARE(await(secrets.read(key)), std::nullopt); // missing: none
        await(secrets.write(key, u"first"_qs));
        QCOMPARE(await(secrets.read(key)), std::optional(u"first"_qs));
        // Covers non-ASCII letters, a character outside the BMP, a quote, a backslash and a
        // newline.
        await(secrets.write(key, u"ção 🌐 \"\\\n"_qs)); // replaced, any text
        QCOMPARE(await(secrets.read(key)), std::optional(u"ção 🌐 \"\\\n"_qs));
        await(secrets.remove(key));
        QCOMPARE(await(secrets.read(key)), std::nullopt);
        await(secrets.remove(key)); // missing: no failure
    }

    void storeKeepsKeyAndTokenUnderTheirEntryNames()
    {
        WorkspaceStore store({}, vek::test::providerFor(m_root.filePath(newId())));
        const SecureSecretStore secrets;
        const QString id = newId();
        QCOMPARE(await(store.readVarnholtKey(id)), std::nullopt);
        QCOMPARE(await(store.readCachedToken(id)), std::nullopt);

        await(store.writeVarnholtKey(id, u"key-1"_qs));
        await(store.writeCachedToken(id, u"token-1"_qs));
        QCOMPARE(await(store.readVarnholtKey(id)), std::optional(u"key-1"_qs));
        QCOMPARE(await(store.readCachedToken(id)), std::optional(u"token-1"_qs));
        // Pins the literal prefixes: changing one would leave entries saved earlier unreachable.
        QCOMPARE(await(secrets.read(u"vek_key_"_qs + id)), std::optional(u"key-1"_qs));
        QCOMPARE(await(secrets.read(u"vek_token_"_qs + id)), std::optional(u"token-1"_qs));
        // Really in the Secret Service, under the entry name and the application's service name.
        const QString keyEntry = secretToolSearch(u"vek_key_"_qs + id);
        // The trailing newline ends the match, so a value such as key-10 would not pass for key-1.
        QVERIFY2(keyEntry.contains(u"secret = key-1\n"_qs) &&
                     keyEntry.contains(u"attribute.server = Varnholt Vek\n"_qs),
                 qPrintable(keyEntry));
        QVERIFY2(secretToolSearch(u"vek_token_"_qs + id).contains(u"secret = token-1\n"_qs),
                 qPrintable(secretToolSearch(u"vek_token_"_qs + id)));

        // Replacing the token must leave the key of the same id alone, since they are separate
        // entries.
        await(store.writeCachedToken(id, u"token-2"_qs));
        QCOMPARE(await(store.readCachedToken(id)), std::optional(u"token-2"_qs));
        QCOMPARE(await(store.readVarnholtKey(id)), std::optional(u"key-1"_qs));

        await(secrets.remove(u"vek_key_"_qs + id));
        await(secrets.remove(u"vek_token_"_qs + id));
        QCOMPARE(await(store.readVarnholtKey(id)), std::nullopt);
        QCOMPARE(await(store.readCachedToken(id)), std::nullopt);
    }

    void removeDeletesBothEntriesAndSecretsNeverReachTheFile()
    {
        const QString directory = m_root.filePath(newId());
        WorkspaceStore store({}, vek::test::providerFor(directory));
        const QString id = newId(), other = newId();
        const QString key = u"SECRET-KEY-"_qs + newId(), token = u"SECRET-TOKEN-"_qs + newId();
        await(store.upsert(manual(other)));
        await(store.writeVarnholtKey(other, u"other-key"_qs));
        await(store.writeVarnholtKey(id, key));
        await(store.writeCachedToken(id, token));
        await(store.upsert(
            {id, u"Loja"_qs, u"https://vek.example.com"_qs, WorkspaceSource::Halvo, u"p"_qs, u"P"_qs}));

        const QByteArray file = readBytes(QDir(directory).filePath(u"workspaces.yaml"_qs));
        // Shows that the file was really written; empty contents would satisfy the three negative
        // checks below.
        QVERIFY(file.contains(id.toUtf8()));
        QVERIFY(!file.contains(key.toUtf8()));
        QVERIFY(!file.contains(token.toUtf8()));
        // Both values begin with SECRET, so this also catches a truncated one.
        QVERIFY(!file.contains("SECRET"));

        await(store.remove(id));
        QCOMPARE(await(store.readVarnholtKey(id)), std::nullopt);
        QCOMPARE(await(store.readCachedToken(id)), std::nullopt);
        QCOMPARE(await(store.readVarnholtKey(other)), std::optional(u"other-key"_qs)); // others untouched
        // Also covers a workspace with a key but no token: the missing entry must not make the
        // removal fail.
        await(store.remove(other));
        QCOMPARE(await(store.readVarnholtKey(other)), std::nullopt);
    }

    // delete removes the secrets only after the file was written: a failed write keeps them.
    void aFailedRemoveKeepsTheSecrets()
    {
        WorkspaceStore store({}, vek::test::providerFor(u"/proc"_qs)); // no new files there, even for root
        const QString id = newId();
        await(store.writeVarnholtKey(id, u"k"_qs));
        await(store.writeCachedToken(id, u"t"_qs));
        // The secrets were written without touching the workspaces file, so the removal is the
        // first step here that fails.
        QVERIFY_THROWS_EXCEPTION(StoreFailure, await(store.remove(id)));
        QCOMPARE(await(store.readVarnholtKey(id)), std::optional(u"k"_qs));
        QCOMPARE(await(store.readCachedToken(id)), std::optional(u"t"_qs));
        const SecureSecretStore secrets;
        // The entries outlive the failed removal, so they are deleted by raw name.
        await(secrets.remove(u"vek_key_"_qs + id));
        await(secrets.remove(u"vek_token_"_qs + id));
    }
};

QTEST_GUILESS_MAIN(SecretStoreTest)
#include "tst_secret_store.moc"

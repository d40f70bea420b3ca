// A keychain that cannot be reached: every operation fails with a readable text, and nothing is
// kept in plain text instead. Its own executable, so that no other test has reached the keychain
// before the session bus is taken away.
#include "app/services/secret_store.h"
#include "store_test_support.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <QtTest>

using namespace vek::app;
using vek::test::run;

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
        const QString onWrite = failureOf([&] { run(secrets.write(key, secret)); });
        qInfo().noquote() << "write failed with:" << onWrite;
        QVERIFY2(!onWrite.isEmpty() && onWrite != u"(empty text)"_qs, "write did not fail with a text");
        QVERIFY(!failureOf([&] { run(secrets.read(key)); }).isEmpty());
        QVERIFY(!failureOf([&] { run(secrets.remove(key)); }).isEmpty());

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
};

QTEST_GUILESS_MAIN(SecretStoreUnreachableTest)
#include "tst_secret_store_unreachable.moc"

// Searches what the journey test's run left (ctest runs it first, through run_journey.sh, in a HOME
// of its own, with its local backend recording every session token it issues and every sync-target
// header value it receives) for those, the workspace key and the password: its standard output
// and error (the app runs inside it, so these are the app's too, and what the test log holds), its
// data directory with the workspaces file, and every file under its HOME. Where a secret is
// found, the place is named, never the secret.
#include "common/dev_backend.h"

#include <QDir>
#include <QDirIterator>
#include <QtTest>

#ifndef VEK_JOURNEY_RUN_DIR
#error "VEK_JOURNEY_RUN_DIR must name the directory where run_journey.sh keeps the journey's run"
#endif

namespace {

struct Secret
{
    QString what;
    QByteArray value;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SecretsAfterJourneyTest : public QObject
{
    Q_OBJECT

private slots:
    void noSecretIsLeftInTheOutputOrTheFiles()
    {
        const QDir run(QStringLiteral(VEK_JOURNEY_RUN_DIR));
        QVERIFY2(run.exists(u"status"_qs),
                 "no finished journey run: run this test through ctest, which runs tst_journey first");
        const QString home = run.filePath(u"home"_qs);
        const QString data = run.filePath(u"data"_qs);
        const QString secretsLog = run.filePath(u"secrets"_qs);
        const QByteArray output = readAll(run.filePath(u"output"_qs));
        // The journey's own failure is its own test's to report.
        QVERIFY2(readAll(run.filePath(u"status"_qs)).trimmed() == "0",
                 "the journey failed; its test reports why");
        // Its summary line, written last: the whole output was kept, not a part of it.
        QVERIFY2(output.contains("Totals: "), "the journey's output was not kept whole");

        const DevBackend::Options defaults;
        QList<Secret> secrets{{u"the workspace key"_qs, defaults.key.toUtf8()},
                              {u"the password"_qs, defaults.password.toUtf8()}};
        int tokens = 0;
        int headerValues = 0;
        for (const QByteArray &line : readAll(secretsLog).split('\n')) {
            if (line.isEmpty())
                continue;
            // Tokens are 32 base64url characters; anything else was a header value.
            const bool token = line.size() == 32;
            ++(token ? tokens : headerValues);
            secrets.append({token ? u"a session token"_qs : u"a sync-target header value"_qs, line});
        }
        // Without them the search below would prove nothing about tokens.
        QVERIFY2(tokens >= 2, "the backends recorded fewer session tokens than the journey signs in");
        QVERIFY2(headerValues >= 1, "the backends recorded no header value of the target the journey creates");
        qInfo("looking for %lld secrets: %d session tokens, %d header values, the key, the password",
              qlonglong(secrets.size()), tokens, headerValues);

        QStringList found;
        const auto search = [&](const QString &place, const QByteArray &bytes) {
            for (const Secret &secret : secrets) {
                if (bytes.contains(secret.value))
                    found << secret.what + u" in "_qs + place;
            }
        };
        search(u"the journey's output"_qs, output);
        QVERIFY2(QFile::exists(data + u"/workspaces.yaml"_qs), "the journey left no workspaces file");
        int files = 0;
        for (const QString &root : {data, home}) {
            QDirIterator walk(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (walk.hasNext()) {
                const QString path = walk.next();
                search(run.relativeFilePath(path), readAll(path));
                ++files;
            }
        }
        qInfo("searched the journey's output and %d files", files);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u"; "_qs)));
    }
};

QTEST_GUILESS_MAIN(SecretsAfterJourneyTest)
#include "tst_secrets_after_journey.moc"

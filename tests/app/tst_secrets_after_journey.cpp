// Runs the journey test as a child, in a HOME of its own, with its local backends recording every
// session token they issue and every sync-target header value they receive. Then looks for those,
// the workspace key and the password in everything the journey left: its standard output and
// error (the app runs inside it, so these are the app's too, and what the test log holds), its
// data directory with the workspaces file, and every file under its HOME. Where a secret is
// found, the place is named, never the secret.
#include "common/dev_backend.h"

#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#ifndef VEK_JOURNEY_TEST
#error "VEK_JOURNEY_TEST must name the journey test's executable"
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
        QTemporaryDir run;
        QVERIFY(run.isValid());
        const QString home = run.filePath(u"home"_qs);
        const QString data = run.filePath(u"data"_qs);
        const QString secretsLog = run.filePath(u"secrets"_qs);
        QVERIFY(QDir().mkpath(home) && QDir().mkpath(data));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_qs, home);
        environment.insert(u"XDG_DATA_HOME"_qs, home + u"/.local/share"_qs);
        environment.insert(u"XDG_CONFIG_HOME"_qs, home + u"/.config"_qs);
        environment.insert(u"XDG_CACHE_HOME"_qs, home + u"/.cache"_qs);
        environment.insert(u"VEK_DEV_BACKEND_SECRETS_LOG"_qs, secretsLog);
        environment.insert(u"VEK_JOURNEY_DATA_DIR"_qs, data);
        QProcess journey;
        journey.setProcessEnvironment(environment);
        journey.setProcessChannelMode(QProcess::MergedChannels);
        journey.start(QStringLiteral(VEK_JOURNEY_TEST));
        QVERIFY(journey.waitForFinished(15 * 60 * 1000));
        const QByteArray output = journey.readAll();
        // The journey's own failure is its own test's to report; its output may be shown only if
        // no secret is in it, so here it is not shown at all.
        QVERIFY2(journey.exitStatus() == QProcess::NormalExit && journey.exitCode() == 0,
                 "the journey failed; run tst_journey for its report");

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
                search(QDir(run.path()).relativeFilePath(path), readAll(path));
                ++files;
            }
        }
        qInfo("searched the journey's output and %d files", files);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u"; "_qs)));
    }
};

QTEST_GUILESS_MAIN(SecretsAfterJourneyTest)
#include "tst_secrets_after_journey.moc"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// The QML of every module imports only public modules: a ".impl" module (Material's Ripple and
// the like) is the style's inside, which changes without notice between Qt releases.
class QmlImportsTest : public QObject
{
    Q_OBJECT

private slots:
    void importsNoPrivateModule()
    {
        const QRegularExpression privateImport(QStringLiteral(R"(^\s*import\s+[\w.]*\.(impl|private)\b)"),
                                               QRegularExpression::MultilineOption);
        QStringList found;
        int read = 0;
        for (const char *folder : {"app", "editor", "ui"}) {
            QDirIterator files(QStringLiteral(VEK_SOURCE_DIR "/") + QString::fromLatin1(folder), {QStringLiteral("*.qml")},
                               QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
                ++read;
                const QRegularExpressionMatch match = privateImport.match(QString::fromUtf8(file.readAll()));
                if (match.hasMatch())
                    found << file.fileName() + u": "_qs + match.captured().trimmed();
            }
        }
        QVERIFY(read > 0);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u"\n"_qs)));
    }
};

QTEST_GUILESS_MAIN(QmlImportsTest)
#include "tst_qml_imports.moc"

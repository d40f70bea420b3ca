// The command line: what each argument asks for, and --url reaching the sign-in gate of the real
// root window, from which a new user signs in against the local backend typing only the key, the
// e-mail and the password.
#include "app/shell/app_settings.h"
#include "app/shell/app_setup.h"
#include "app/shell/command_line.h"
#include "app/version.h"
#include "common/dev_backend.h"
#include "common/quick_helpers.h"
#include "tests/app/shell_test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace vek::app;
using namespace vek::test;

class CommandLineTest : public QObject
{
    Q_OBJECT

    DevBackend backend;
    std::unique_ptr<ShellStore> store;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    void openRootWindow(const QStringList &arguments)
    {
        const CommandLine commandLine = parseCommandLine(QStringList{u"varnholt-vek"_qs} + arguments);
        QVERIFY(commandLine.start);
        engine = std::make_unique<QQmlApplicationEngine>();
        QVERIFY(loadRootWindow(*engine, store->get(), *commandLine.start));
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    // The gate's address field, once "Avançado" is open.
    QQuickItem *openAdvancedUrlField()
    {
        QQuickItem *advanced = waitForAccessibleName(window, u"Avançado"_qs, 30000);
        if (!advanced)
            return nullptr;
        click(advanced);
        return waitForAccessibleName(window, u"URL do varnholt_bff"_qs, 30000);
    }

private slots:
    void initTestCase()
    {
        configureApplication();
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    }

    void init() { store = std::make_unique<ShellStore>(); }

    void cleanup()
    {
        if (QTest::currentTestFailed() && window)
            window->grabWindow().save(QString::fromLatin1(QTest::currentTestFunction()) + u"-failed.png"_qs);
        engine.reset();
        window = nullptr;
        store.reset();
    }

    void parses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output"); // a part of what goes to stdout
        QTest::addColumn<QString>("error");  // a part of what goes to stderr

        const QString version = u"varnholt-vek %1\n"_qs.arg(QString::fromLatin1(applicationVersion));
        QTest::newRow("nothing") << QStringList{} << true << QString() << 0 << QString() << QString();
        QTest::newRow("url") << QStringList{u"--url"_qs, u"http://127.0.0.1:4000"_qs} << true
                             << u"http://127.0.0.1:4000"_qs << 0 << QString() << QString();
        QTest::newRow("url=") << QStringList{u"--url=http://h:1/p"_qs} << true << u"http://h:1/p"_qs << 0
                              << QString() << QString();
        QTest::newRow("version") << QStringList{u"--version"_qs} << false << QString() << 0 << version
                                 << QString();
        QTest::newRow("-v") << QStringList{u"-v"_qs} << false << QString() << 0 << version << QString();
        QTest::newRow("help") << QStringList{u"--help"_qs} << false << QString() << 0 << u"--url <URL>"_qs
                              << QString();
        // Qt's own options are still there when --help is read before the window system starts.
        QTest::newRow("help among Qt options")
            << QStringList{u"-platform"_qs, u"offscreen"_qs, u"-reverse"_qs, u"-h"_qs} << false << QString() << 0
            << u"--version"_qs << QString();
        QTest::newRow("version next to a mistake")
            << QStringList{u"--nope"_qs, u"--version"_qs} << false << QString() << 0 << version << QString();
        QTest::newRow("url without value") << QStringList{u"--url"_qs} << false << QString() << 2 << QString()
                                           << u"--url"_qs;
        QTest::newRow("unknown option") << QStringList{u"--nope"_qs} << false << QString() << 2 << QString()
                                        << u"nope"_qs;
        QTest::newRow("stray argument") << QStringList{u"http://h:1"_qs} << false << QString() << 2 << QString()
                                        << u"http://h:1"_qs;
        // A single dash word is one option, not a row of letters that would contain -v or -h.
        QTest::newRow("single dash word") << QStringList{u"-reverse"_qs} << false << QString() << 2 << QString()
                                          << u"reverse"_qs;
    }

    void parses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, starts);
        QFETCH(QString, url);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, error);

        const CommandLine commandLine = parseCommandLine(QStringList{u"varnholt-vek"_qs} + arguments);
        QCOMPARE(bool(commandLine.start), starts);
        QCOMPARE(commandLine.exitCode, exitCode);
        if (starts) {
            QCOMPARE(commandLine.start->backendUrl, url);
            QVERIFY(commandLine.standardOutput.isEmpty() && commandLine.standardError.isEmpty());
        } else {
            QVERIFY2(commandLine.standardOutput.contains(output), qPrintable(commandLine.standardOutput));
            QVERIFY2(commandLine.standardError.contains(error), qPrintable(commandLine.standardError));
            QCOMPARE(commandLine.standardOutput.isEmpty(), output.isEmpty());
            QCOMPARE(commandLine.standardError.isEmpty(), error.isEmpty());
            if (exitCode != 0)
                QVERIFY(commandLine.standardError.contains(u"--help"_qs));
        }
        // Only --help and --version are answered before a window system exists.
        QCOMPARE(asksForInformationOnly(QStringList{u"varnholt-vek"_qs} + arguments), !starts && exitCode == 0);
    }

    // With --url the gate holds that address, and the key, e-mail and password are all a new user
    // types to get in; a later start without it shows the default again.
    void urlReachesTheGate()
    {
        openRootWindow({u"--url"_qs, backend.baseUrl()});
        QQuickItem *url = openAdvancedUrlField();
        QVERIFY(url);
        QCOMPARE(url->property("text").toString(), backend.baseUrl());

        typeInto(findByAccessibleName(window, u"Varnholt Key"_qs), backend.key());
        typeInto(findByAccessibleName(window, u"E-mail"_qs), backend.email());
        typeInto(findByAccessibleName(window, u"Senha"_qs), backend.password());
        click(findByAccessibleName(window, u"Entrar"_qs));
        QVERIFY(waitForAccessibleName(window, u"Ana Demo"_qs, 30000));
        const WorkspaceLoadResult saved = store->load();
        QCOMPARE(saved.workspaces.size(), 1);
        QCOMPARE(saved.workspaces.first().baseUrl, backend.baseUrl());

        engine.reset();
        store = std::make_unique<ShellStore>();
        openRootWindow({});
        url = openAdvancedUrlField();
        QVERIFY(url);
        QCOMPARE(url->property("text").toString(), defaultBackendBaseUrl());
    }
};

QTEST_MAIN(CommandLineTest)
#include "tst_command_line.moc"

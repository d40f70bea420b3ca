// The command line: what each argument asks for, read before any application object exists (and so
// without a display), commands that run without a window, and --url reaching the sign-in gate of
// the real root window, from which a new user signs in against the local backend typing only the
// key, the e-mail and the password.
#include "app/shell/app_settings.h"
#include "app/shell/app_setup.h"
#include "app/shell/command_line.h"
#include "app/version.h"
#include "common/dev_backend.h"
#include "common/quick_helpers.h"
#include "tests/app/app_window.h"
#include "tests/app/shell_test_support.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QQuickItem>
#include <QtTest>

#include <memory>

using namespace vek::app;
using namespace vek::test;

class CommandLineTest : public QObject, public AppWindow
{
    Q_OBJECT

    DevBackend backend;
    std::unique_ptr<ShellStore> store;

    void openRootWindow(const QStringList &arguments)
    {
        const CommandLine commandLine = parseCommandLine(QStringList{u"varnholt-vek"_qs} + arguments);
        QVERIFY(commandLine.start);
        QVERIFY(open(store->get(), *commandLine.start));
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
        close();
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
        // Qt's own options are still there when the arguments are read: they are let through for
        // QGuiApplication to take, in the forms it takes them.
        QTest::newRow("help among Qt options")
            << QStringList{u"-platform"_qs, u"offscreen"_qs, u"-reverse"_qs, u"-h"_qs} << false << QString() << 0
            << u"--version"_qs << QString();
        QTest::newRow("Qt options with a start")
            << QStringList{u"-platform"_qs, u"offscreen"_qs, u"--style"_qs, u"Material"_qs, u"-style=Material"_qs,
                           u"-reverse"_qs, u"-qmljsdebugger=port:1"_qs, u"--url"_qs, u"http://h:2"_qs}
            << true << u"http://h:2"_qs << 0 << QString() << QString();
        QTest::newRow("Qt option without its value") << QStringList{u"-platform"_qs} << false << QString() << 2
                                                     << QString() << u"Falta o valor de -platform"_qs;
        // Qt would leave these in the arguments, unapplied.
        QTest::newRow("Qt option with = it does not take")
            << QStringList{u"-platform=offscreen"_qs} << false << QString() << 2 << QString() << u"-platform"_qs;
        QTest::newRow("Qt flag with a value") << QStringList{u"-reverse=1"_qs} << false << QString() << 2
                                              << QString() << u"-reverse"_qs;
        QTest::newRow("version next to a mistake")
            << QStringList{u"--nope"_qs, u"--version"_qs} << false << QString() << 0 << version << QString();
        QTest::newRow("url without value") << QStringList{u"--url"_qs} << false << QString() << 2 << QString()
                                           << u"--url"_qs;
        QTest::newRow("unknown option") << QStringList{u"--nope"_qs} << false << QString() << 2 << QString()
                                        << u"Opção desconhecida: --nope"_qs;
        // A first word is a command's name; this build has none.
        QTest::newRow("unknown command") << QStringList{u"http://h:1"_qs} << false << QString() << 2 << QString()
                                         << u"Comando desconhecido: http://h:1"_qs;
        QTest::newRow("unknown command before --help")
            << QStringList{u"exportar"_qs, u"--help"_qs} << false << QString() << 2 << QString()
            << u"Comando desconhecido: exportar"_qs;
        QTest::newRow("stray argument after an option")
            << QStringList{u"--url"_qs, u"http://h:1"_qs, u"solto"_qs} << false << QString() << 2 << QString()
            << u"Argumento inesperado: solto"_qs;
        QTest::newRow("stray argument after --") << QStringList{u"--"_qs, u"--url"_qs} << false << QString() << 2
                                                 << QString() << u"Argumento inesperado: --url"_qs;
        // A single dash word is one option, not a row of letters that would contain -v or -h.
        QTest::newRow("single dash word") << QStringList{u"-verbose"_qs} << false << QString() << 2 << QString()
                                          << u"verbose"_qs;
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
        QVERIFY(!commandLine.command);
    }

    // All of it in Portuguese, none of QCommandLineParser's English words.
    void helpIsInPortuguese()
    {
        const QString help = parseCommandLine({u"varnholt-vek"_qs, u"--help"_qs}).standardOutput;
        QVERIFY2(help.startsWith(u"Uso: varnholt-vek [opções]\n"_qs), qPrintable(help));
        QVERIFY2(help.contains(u"\nOpções:\n"_qs), qPrintable(help));
        for (const QString &english : {u"Usage"_qs, u"Options"_qs, u"Arguments"_qs, u"Displays"_qs})
            QVERIFY2(!help.contains(english), qPrintable(help));
        for (const QString &command : {u"\n  export  "_qs, u"\n  import  "_qs, u"\n  mock    "_qs})
            QVERIFY2(help.contains(command), qPrintable(help));
    }

    // A command named first takes every argument after its name, options included, and the help
    // lists it; anywhere else its name is a stray argument.
    void commandsAreRecognisedFirst()
    {
        const Subcommand exporting{u"exportar"_qs, u"Exporta os contratos."_qs, [](const QStringList &) { return 0; }};
        const QList<Subcommand> commands{exporting};

        CommandLine commandLine =
            parseCommandLine({u"varnholt-vek"_qs, u"exportar"_qs, u"--nope"_qs, u"saida.json"_qs}, commands);
        QVERIFY(commandLine.command);
        QCOMPARE(commandLine.command->name, u"exportar"_qs);
        QCOMPARE(commandLine.commandArguments, (QStringList{u"--nope"_qs, u"saida.json"_qs}));
        QVERIFY(!commandLine.start);

        commandLine = parseCommandLine({u"varnholt-vek"_qs, u"-reverse"_qs, u"exportar"_qs}, commands);
        QVERIFY(!commandLine.command);
        QCOMPARE(commandLine.exitCode, 2);
        QVERIFY2(commandLine.standardError.contains(u"Argumento inesperado: exportar"_qs),
                 qPrintable(commandLine.standardError));

        const QString help = parseCommandLine({u"varnholt-vek"_qs, u"-h"_qs}, commands).standardOutput;
        QVERIFY2(help.contains(u"varnholt-vek <comando> [argumentos]"_qs), qPrintable(help));
        QVERIFY2(help.contains(u"Comandos"_qs) && help.contains(u"exportar"_qs) &&
                     help.contains(u"Exporta os contratos."_qs),
                 qPrintable(help));
    }

    // The whole start in a process of its own with no display of any kind: every answer is given
    // before anything needs one, and a command runs on a QCoreApplication.
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");

        QTest::newRow("command") << QStringList{u"sonda"_qs, u"a"_qs, u"--b"_qs} << 7
                                 << u"QCoreApplication a --b\n"_qs << QString();
        QTest::newRow("unknown option") << QStringList{u"--nope"_qs} << 2 << QString()
                                        << u"Opção desconhecida: --nope\nUse --help para ver as opções.\n"_qs;
        QTest::newRow("unknown command") << QStringList{u"nope"_qs} << 2 << QString()
                                         << u"Comando desconhecido: nope\nUse --help para ver as opções.\n"_qs;
        QTest::newRow("help among Qt options")
            << QStringList{u"-platform"_qs, u"xcb"_qs, u"-h"_qs} << 0
            << parseCommandLine({u"varnholt-vek"_qs, u"--help"_qs}, {Subcommand{u"sonda"_qs, u"Diz em que aplicação roda."_qs, {}}})
                   .standardOutput
            << QString();
    }

    void answersWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, error);

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &name : {u"DISPLAY"_qs, u"WAYLAND_DISPLAY"_qs, u"QT_QPA_PLATFORM"_qs})
            environment.remove(name);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VEK_COMMAND_LINE_RUNNER), arguments);
        QVERIFY(process.waitForFinished(60000));
        const QString standardError = QString::fromLocal8Bit(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == exitCode, qPrintable(standardError));
        QCOMPARE(QString::fromLocal8Bit(process.readAllStandardOutput()), output);
        QCOMPARE(standardError, error);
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

        close();
        store = std::make_unique<ShellStore>();
        openRootWindow({});
        url = openAdvancedUrlField();
        QVERIFY(url);
        QCOMPARE(url->property("text").toString(), defaultBackendBaseUrl());
    }
};

QTEST_MAIN(CommandLineTest)
#include "tst_command_line.moc"

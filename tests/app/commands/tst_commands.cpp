// The commands without a window (export, import, mock) as a user runs them: the built
// varnholt-vek in a process of its own with no display, a HOME of its own holding one saved
// workspace, its key and session in the test session's keychain, against the local backend. No
// output of any run may hold the key or the token, nor a control character a terminal would obey.
#include "app/shell/app_settings.h"
#include "app/storage/workspace_store.h"
#include "backend/client/vek_client.h"
#include "backend/reads/scope_contracts.h"
#include "common/await.h"
#include "common/dev_backend.h"
#include "openapi/openapi_document_reader.h"
#include "tests/app/store_test_support.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <memory>
#include <optional>

using namespace vek;
using namespace vek::app;
using namespace vek::test;
using vektest::await;

namespace {

// Milliseconds for one wait, not for a whole test: 120000 is two minutes, and a test that runs two
// commands may wait that long for each.
constexpr int patience = 120000;
// The expected error texts spell this name out as «Demo local», so a change here has to be made
// there too.
const QString workspaceName = QStringLiteral("Demo local");
// Handed to the backend as its project without contracts. The import tests count on it being
// empty, and unknownNames_data() lists it among the projects.
const QString importProject = QStringLiteral("Importação");

// A function, because the emptyProject option has to be set before the backend member is
// constructed from the options.
DevBackend::Options backendOptions()
{
    DevBackend::Options options;
    options.emptyProject = importProject;
    return options;
}

// What one finished command left behind. The exit code stays -1 when the process crashed or ran
// out of time, which matches none of the codes the tests expect (0 to 3).
struct Run
{
    int exitCode = -1;
    QString output;
    QString error;
};

// Sorted, so two scopes compare equal whatever order their contracts come in. Duplicates stay in
// the list, so a contract written twice still shows as a difference.
QStringList sortedNames(const ScopeContracts &scope)
{
    QStringList names;
    for (const ContractWithExamples &entry : scope.contracts)
        names << entry.contract.name;
    names.sort();
    return names;
}

} // namespace

// The class sets up one backend and one store for all tests; init() then resets the data, signs in
// and saves the workspace before each test or data row. The tests run the real executable and
// compare its streams, exit code and files with what the client reads from the backend. Texts that
// must not be printed are gathered in leaks, which cleanup() turns into a failure.
class CommandsTest : public QObject
{
    Q_OBJECT

    DevBackend backend{backendOptions()};
    // The HOME of the commands. The store writes the workspace below it, which is where the
    // command looks for it.
    QTemporaryDir home;
    // Holds the documents exported and imported. It lives as long as the class, so a file one test
    // leaves behind is still there for the next.
    QTemporaryDir files;
    // Made in initTestCase(), as it needs the data directory; null if the setup stops before that.
    std::unique_ptr<WorkspaceStore> store;
    // The workspace saved last, kept so that it can be removed again; empty until saveWorkspace()
    // has run once.
    QString workspaceId;
    QString token;
    VekClient client; // the test's own, bound to its own session
    // Collected during the runs and judged in cleanup(), so that a leak does not cut short the
    // checks of the test's own body.
    QStringList leaks;

    // Lies under the XDG_DATA_HOME that environment() gives the command. The two paths must change
    // together, or the command would not find the workspace saved here.
    QString dataDirectory() const
    {
        return home.filePath(
            QStringLiteral(".local/share/%1/%2")
                .arg(QString::fromLatin1(organizationName), QString::fromLatin1(applicationName)));
    }

    QProcessEnvironment environment() const
    {
        // Starting from the test's own environment keeps the session bus address, through which
        // the command reaches the same keychain as the store here.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With these gone, a command that tried to open a window would find neither an X11 nor a
        // Wayland display, nor a platform plugin chosen for the test run.
        for (const QString &name : {u"DISPLAY"_qs, u"WAYLAND_DISPLAY"_qs, u"QT_QPA_PLATFORM"_qs})
            environment.remove(name);
        environment.insert(u"HOME"_qs, home.path());
        // Set one by one because inherited XDG values take precedence over HOME: with HOME alone
        // changed, the command could still read and write the directories of whoever runs the
        // tests.
        environment.insert(u"XDG_DATA_HOME"_qs, home.filePath(u".local/share"_qs));
        environment.insert(u"XDG_CONFIG_HOME"_qs, home.filePath(u".config"_qs));
        environment.insert(u"XDG_CACHE_HOME"_qs, home.filePath(u".cache"_qs));
        return environment;
    }

    // Notes what a run printed that it must not: a secret, or a control character other than the
    // line break.
    void inspect(const QString &text)
    {
        // Every text contains the empty text, so the token counts only once a login has set it.
        // The note quotes at most the first 200 characters.
        if (text.contains(backend.key()) || (!token.isEmpty() && text.contains(token)))
            leaks << u"a secret in: "_qs + text.left(200);
        for (const QChar c : text) {
            // Covers C0, DEL and C1. An escape character is noted as U+001b, and a tab or carriage
            // return counts as well; only the line feed passes.
            if ((c.unicode() < 0x20 && c != QLatin1Char('\n')) ||
                (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                leaks << u"control character U+%1 in: "_qs.arg(c.unicode(), 4, 16, QLatin1Char('0')) +
                             text.left(200);
        }
    }

    // An empty env stands for environment(), which as a member function cannot be a default
    // argument. The call does not wait for the end, so a test can talk to a mock server while it
    // runs.
    void startCommand(QProcess &process, const QStringList &arguments,
                      const QProcessEnvironment &env = QProcessEnvironment())
    {
        process.setProcessEnvironment(env.isEmpty() ? environment() : env);
        process.start(QStringLiteral(VEK_EXECUTABLE), arguments);
    }

    // Blocks until the command ends by itself. A mock that is expected to serve is started with
    // startCommand() instead, as it would run into the time limit here.
    Run run(const QStringList &arguments, const QProcessEnvironment &env = QProcessEnvironment())
    {
        QProcess process;
        startCommand(process, arguments, env);
        return finish(process);
    }

    // A run whose --out is given as bytes, which need not be UTF-8: QProcess passes arguments as
    // UTF-8 only, so the shell puts the bytes together from octal escapes (ASCII all of them).
    Run runWithOut(const QStringList &arguments, const QByteArray &out)
    {
        QString escaped;
        // Three octal digits for each byte, so a digit that follows cannot be taken as part of the
        // escape: 0xED becomes \355. The cast to uchar keeps bytes above 0x7F from turning
        // negative where char is signed.
        for (const char byte : out)
            escaped += u"\\%1"_qs.arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
        QProcess process;
        process.setProcessEnvironment(environment());
        // After -c and the script, the first argument becomes $0, here the executable, and the
        // rest "$@". With exec the command replaces the shell, so the exit code and the streams
        // are its own. Command substitution drops trailing line breaks, so the name must not end
        // in one.
        process.start(u"/bin/sh"_qs, QStringList{u"-c"_qs, u"exec \"$0\" \"$@\" --out \"$(printf '%1')\""_qs.arg(escaped),
                                                 QStringLiteral(VEK_EXECUTABLE)} +
                                         arguments);
        return finish(process);
    }

    // Waits for the end, reads both streams and passes them to inspect(), so a run that comes
    // through here has its output checked for secrets and control characters without the test
    // asking for it.
    Run finish(QProcess &process)
    {
        Run result;
        if (!process.waitForFinished(patience) || process.exitStatus() != QProcess::NormalExit) {
            // Reached after a timeout or a crash. The process is killed and waited for, so that
            // what it printed up to then can still be read and shown with the failure.
            process.kill();
            process.waitForFinished();
            result.error = u"(did not finish normally) "_qs;
        } else {
            result.exitCode = process.exitCode();
        }
        result.output = QString::fromUtf8(process.readAllStandardOutput());
        // Appended, not assigned, to keep the note about an abnormal end in front of the command's
        // own messages.
        result.error += QString::fromUtf8(process.readAllStandardError());
        inspect(result.output);
        inspect(result.error);
        return result;
    }

    QStringList scope(const QString &project) const
    {
        return QStringList{u"--workspace"_qs, workspaceName, u"--project"_qs, project};
    }

    // The id of the first project with this name, or nullopt if there is none. contractsOf() takes
    // nullopt as the common contracts, so the names passed here have to exist in the backend's
    // data.
    std::optional<QString> projectId(const QString &name) const
    {
        for (const VekProject &project : await(client.getProjects())) {
            if (project.name == name)
                return project.id;
        }
        return std::nullopt;
    }

    // Asks the backend directly through the test's client, so the expected values do not come from
    // the command being tested. Without a project it fetches the common contracts.
    ScopeContracts contractsOf(const std::optional<QString> &project) const
    {
        return await(ScopeContracts::fetch(client, project, QString()));
    }

    // Produces the input of the import tests with the export command itself.
    QString exportLojaOnline()
    {
        const QString file = files.filePath(u"loja.yaml"_qs);
        const Run done =
            run(QStringList{u"export"_qs} + scope(u"Loja Online"_qs) + QStringList{u"--out"_qs, file});
        // A warning in the log rather than QVERIFY, whose bare return does not fit a function that
        // returns a value.
        if (done.exitCode != 0)
            qWarning("export failed: %s", qPrintable(done.error));
        return file;
    }

    // The saved workspace, its key and (when given) its session, as the window leaves them.
    void saveWorkspace(const std::optional<QString> &session)
    {
        // The old entry goes first, so that one workspace alone carries the name that --workspace
        // looks up. On the first call there is nothing to remove yet.
        if (!workspaceId.isEmpty())
            await(store->remove(workspaceId));
        workspaceId = newId();
        // Without a session the workspace and its key are still saved, which is the state the "no
        // session saved" row needs.
        await(store->addWorkspace(manual(workspaceId, workspaceName, backend.baseUrl()), backend.key(),
                                  session));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid() && files.isValid());
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        // The directory has to exist before the store is opened on it below; the home is a new,
        // empty temporary directory.
        QVERIFY(QDir().mkpath(dataDirectory()));
        // The keychain of the test session under the application's own service name, as the
        // command reads it; the workspace's id is new, so no other test's entries are touched.
        store = std::make_unique<WorkspaceStore>(SecureSecretStore(), providerFor(dataDirectory()));
    }

    void init()
    {
        // Undoes what the previous test imported. importDryRunChangesNothing() and
        // unreadableDocument() check that the import project is empty, and
        // importCreatesTheContracts() expects every contract to be new.
        QVERIFY2(backend.reset(), qPrintable(backend.errorString()));
        const VekSession session =
            await(VekClient(backend.baseUrl(), backend.key()).login(backend.email(), backend.password()));
        // Kept for two uses: it is saved as the workspace's session just below, and inspect()
        // searches the printed texts for it.
        token = session.token;
        client = VekClient(backend.baseUrl(), backend.key()).withSession(session);
        saveWorkspace(token);
        // Cleared for each test and data row, so a leak is reported once, by the test that caused
        // it.
        leaks.clear();
    }

    // Qt Test calls this after each test function and data row, also after a failed one, and a
    // failure here counts against that test.
    void cleanup() { QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u"\n"_qs))); }

    void cleanupTestCase()
    {
        // The home directory deletes itself, but the session's keychain lies outside it, so the
        // last workspace is removed through the store. An empty id means the setup stopped early,
        // and store may then still be null.
        if (!workspaceId.isEmpty())
            await(store->remove(workspaceId));
    }

    // The help lists the three commands; each command explains itself; mistakes in the arguments
    // exit with 2 before anything is read or asked.
    void arguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // Both this and the error column hold a part of the expected text. Empty means that the
        // stream must stay empty, not that its content does not matter.
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");

        QTest::newRow("help") << QStringList{u"--help"_qs} << 0
                              << u"  export  Exporta os contratos de um escopo num documento OpenAPI 3.1.\n"
                                 "  import  Importa um documento OpenAPI 3.0/3.1 num escopo (--dry-run só "
                                 "mostra o que faria).\n"
                                 "  mock    Serve os exemplos de um escopo por HTTP neste computador.\n"_qs
                              << QString();
        QTest::newRow("export help")
            << QStringList{u"export"_qs, u"--help"_qs} << 0
            << u"Uso: varnholt-vek export --workspace <NOME> (--project <NOME> | --common) "
               "--out <ARQUIVO>\n"_qs
            << QString();
        // The unknown --nope after -h goes unreported: a request for help wins, with exit code 0
        // and nothing on the error stream.
        QTest::newRow("import help") << QStringList{u"import"_qs, u"-h"_qs, u"--nope"_qs} << 0
                                     << u"--dry-run"_qs << QString();
        QTest::newRow("mock help") << QStringList{u"mock"_qs, u"--help"_qs} << 0 << u"--host <ENDEREÇO>"_qs
                                   << QString();
        // Also covers the --name=value form, and expects the pointer to the command's help on a
        // line of its own after the reason.
        QTest::newRow("no scope") << QStringList{u"export"_qs, u"--workspace"_qs, workspaceName,
                                                 u"--out=x.yaml"_qs}
                                  << 2 << QString()
                                  << u"Falta o escopo: --project <NOME> ou --common.\n"
                                     "Use \"varnholt-vek export --help\" para ver as opções.\n"_qs;
        QTest::newRow("both scopes") << QStringList{u"mock"_qs,     u"--workspace"_qs, workspaceName,
                                                    u"--common"_qs, u"--project"_qs,   u"Loja Online"_qs}
                                     << 2 << QString() << u"Use --project ou --common, não os dois."_qs;
        QTest::newRow("no workspace") << QStringList{u"import"_qs, u"--common"_qs, u"doc.yaml"_qs} << 2
                                      << QString() << u"Falta --workspace <NOME>"_qs;
        QTest::newRow("no file") << QStringList{u"import"_qs, u"--workspace"_qs, workspaceName,
                                                u"--common"_qs}
                                 << 2 << QString() << u"Falta o argumento ARQUIVO."_qs;
        QTest::newRow("no out") << QStringList{u"export"_qs, u"--workspace"_qs, workspaceName, u"--common"_qs}
                                << 2 << QString() << u"Falta --out <ARQUIVO>"_qs;
        // The workspace and --out are missing too, yet the unknown option is what gets reported,
        // by its name without the "=x".
        QTest::newRow("unknown option") << QStringList{u"export"_qs, u"--common"_qs, u"--saida=x"_qs} << 2
                                        << QString() << u"Opção desconhecida: --saida"_qs;
        QTest::newRow("flag with a value") << QStringList{u"export"_qs, u"--common=sim"_qs} << 2 << QString()
                                           << u"A opção --common não leva valor."_qs;
        // Neither workspace nor scope is given, so this row also fixes the order: a surplus
        // argument is reported ahead of missing options.
        QTest::newRow("two files") << QStringList{u"import"_qs, u"a.yaml"_qs, u"b.yaml"_qs} << 2 << QString()
                                   << u"Argumento inesperado: b.yaml"_qs;
        // The whole value has to be a number; the leading 80 of "80a" is not enough.
        QTest::newRow("port not a number")
            << QStringList{u"mock"_qs,     u"--workspace"_qs, workspaceName,
                           u"--common"_qs, u"--port"_qs,      u"80a"_qs}
            << 2 << QString() << u"A porta deve ser um número de 0 a 65535 (0: qualquer porta livre), não 80a."_qs;
    }

    void arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, error);

        const Run done = run(arguments);
        // QVERIFY2 instead of QCOMPARE, so that a wrong exit code is reported together with what
        // the command wrote to the error stream.
        QVERIFY2(done.exitCode == exitCode, qPrintable(done.error));
        QVERIFY2(done.output.contains(output), qPrintable(done.output));
        QVERIFY2(done.error.contains(error), qPrintable(done.error));
        // Since contains() holds for an empty text, the checks above say nothing about a stream
        // expected to be silent. These two do: for the help rows the error stream must be empty,
        // for the mistakes the output.
        QCOMPARE(done.output.isEmpty(), output.isEmpty());
        QCOMPARE(done.error.isEmpty(), error.isEmpty());
    }

    // The file reads back with exactly the scope's contracts, in the format its name asks for.
    void exportWritesTheScope_data()
    {
        QTest::addColumn<QString>("project"); // empty: --common
        QTest::addColumn<QString>("fileName");
        QTest::newRow("project, YAML") << u"Loja Online"_qs << u"loja.yaml"_qs;
        // The capitals show that the extension chooses the format whatever its case.
        QTest::newRow("common, JSON") << QString() << u"comuns.JSON"_qs;
    }

    void exportWritesTheScope()
    {
        QFETCH(QString, project);
        QFETCH(QString, fileName);

        const QString file = files.filePath(fileName);
        // A file left from an earlier export must not pass for the one this run should write.
        QFile::remove(file);
        QStringList arguments{u"export"_qs, u"--workspace"_qs, workspaceName, u"--out"_qs, file};
        arguments << (project.isEmpty() ? QStringList{u"--common"_qs}
                                        : QStringList{u"--project"_qs, project});
        const Run done = run(arguments);
        QVERIFY2(done.exitCode == 0, qPrintable(done.error));

        const ScopeContracts expected =
            contractsOf(project.isEmpty() ? std::nullopt : projectId(project));
        // With an empty scope the comparisons of names and examples below would hold without
        // proving anything.
        QVERIFY(!expected.contracts.isEmpty());
        QVERIFY2(done.output.startsWith(u"%1 contratos exportados: "_qs.arg(expected.contracts.size())),
                 qPrintable(done.output));
        // Tests both directions at once: a JSON document opens with a brace and the YAML one does
        // not, so both sides are true for comuns.JSON and both false for loja.yaml.
        QCOMPARE(readBytes(file).trimmed().startsWith('{'), fileName.endsWith(u".JSON"_qs));

        const openapi::OpenapiDocumentReader::Result read = openapi::OpenapiDocumentReader::readFile(file);
        QVERIFY2(read.document, qPrintable(read.failure));
        QStringList names;
        int examples = 0;
        for (const openapi::ImportedContract &item : read.document->contracts) {
            names << item.contract.name;
            // Added up over the whole document and compared as one total; which example belongs to
            // which contract is not compared here.
            examples += item.examples.size();
        }
        names.sort();
        QCOMPARE(names, sortedNames(expected));
        int expectedExamples = 0;
        for (const ContractWithExamples &entry : expected.contracts)
            expectedExamples += entry.examples.size();
        QCOMPARE(examples, expectedExamples);
    }

    // A file that cannot be written: exit 1 with the reason, and whatever was there stays.
    void exportToAnUnwritablePlace()
    {
        // The folder does not exist, and the command is expected to fail rather than create it.
        const QString file = files.filePath(u"nenhuma-pasta/saida.yaml"_qs);
        const Run done =
            run(QStringList{u"export"_qs} + scope(u"Loja Online"_qs) + QStringList{u"--out"_qs, file});
        QVERIFY2(done.exitCode == 1, qPrintable(done.error));
        QVERIFY2(done.error.contains(u"saida.yaml"_qs), qPrintable(done.error));
        QVERIFY(done.output.isEmpty());
        QVERIFY(!QFile::exists(file));
    }

    // --out names a regular file to write (or to make), nothing else: a FIFO or a device under the
    // name is refused, with the whole path, and stays what it was instead of being replaced by a
    // file.
    void exportWritesOnlyRegularFiles_data()
    {
        // One of the S_IF constants, as an int for the data table. It selects the call that makes
        // the file and is compared with the file's type after the run.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << int(S_IFIFO) << u"é um FIFO (pipe com nome), não um arquivo comum"_qs;
        QTest::newRow("character device") << int(S_IFCHR) << u"é um dispositivo, não um arquivo comum"_qs;
    }

    void exportWritesOnlyRegularFiles()
    {
        QFETCH(int, type);
        QFETCH(QString, reason);
        const QString file = files.filePath(u"saida.yaml"_qs);
        QFile::remove(file);
        // mkfifo, mknod and lstat take the name as bytes, encoded the way Qt encodes file names
        // for the system.
        const QByteArray path = QFile::encodeName(file);
        // The character device is /dev/null's (1, 3), made where the rights allow.
        const int made = type == S_IFIFO ? ::mkfifo(path.constData(), 0600)
                                         : ::mknod(path.constData(), S_IFCHR | 0600, makedev(1, 3));
        // Making a device node usually takes privileges that a normal user lacks, so this is a
        // skip and not a failure.
        if (made != 0)
            QSKIP("No rights to make such a file here");
        // The test macros return from the function when they fail; the guard removes the file on
        // those paths too, so it is not in the way of the next row.
        const auto removeIt = qScopeGuard([file] { QFile::remove(file); });

        const Run done =
            run(QStringList{u"export"_qs} + scope(u"Loja Online"_qs) + QStringList{u"--out"_qs, file});

        // Opening a FIFO for writing normally blocks until someone reads from it. A command that
        // did so would hit the time limit and show up here as -1.
        QVERIFY2(done.exitCode == 1, qPrintable(done.error));
        QVERIFY2(done.error.startsWith(u"Não foi possível gravar %1: %2"_qs.arg(file, reason)), qPrintable(done.error));
        QVERIFY(done.output.isEmpty());
        struct stat status;
        // lstat looks at the name itself and does not follow a link, so a symbolic link put in the
        // file's place would be noticed as well. S_IFMT then separates the type from the
        // permission bits.
        QVERIFY(::lstat(path.constData(), &status) == 0);
        QCOMPARE(int(status.st_mode & S_IFMT), type);
        // System makes the listing include FIFOs and devices, Hidden the dot files. A temporary
        // file left beside the target, say .saida.yaml.tmp, would appear as a second entry.
        QCOMPARE(QDir(files.path()).entryList({u"*saida*"_qs}, QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{u"saida.yaml"_qs});
    }

    // A name that is not UTF-8 (Latin-1 "saída") is written under its own bytes. Decoded as text
    // it would read "sa\uFFFDda", and that file, another one, was overwritten in its place.
    void exportKeepsTheBytesOfTheName()
    {
        const QByteArray folder = QFile::encodeName(files.path());
        // The literal is split because a hex escape takes in all the hex digits that follow:
        // unsplit, the d and a of "da" would become part of \xED.
        const QByteArray out = folder + "/sa\xED" "da.yaml";
        const QString decodedName = files.filePath(u"sa\uFFFDda.yaml"_qs);
        QFile decoded(decodedName);
        // The bystander file whose name is the decoded form. Its 14 bytes are compared again after
        // the export.
        QVERIFY(decoded.open(QIODevice::WriteOnly) && decoded.write("outro arquivo\n") == 14);
        decoded.close();
        // The second file is removed with unlink and its raw bytes, as a QString, which QFile
        // takes, cannot carry a lone 0xED through UTF-8.
        const auto removeThem = qScopeGuard([&] {
            QFile::remove(decodedName);
            ::unlink(out.constData());
        });

        const Run done = runWithOut(QStringList{u"export"_qs} + scope(u"Loja Online"_qs), out);

        QVERIFY2(done.exitCode == 0, qPrintable(done.error));
        QCOMPARE(readBytes(decodedName), QByteArray("outro arquivo\n"));
        // Opened with the system call for the same reason: the check has to use the exact bytes of
        // the name.
        const int fd = ::open(out.constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        // Eight bytes are the length of "openapi:", the key a YAML export starts with, which is
        // enough to tell that the document landed under this name.
        QByteArray start(8, '\0');
        const ssize_t got = ::read(fd, start.data(), size_t(start.size()));
        ::close(fd);
        QCOMPARE(got, ssize_t(8));
        QCOMPARE(start, QByteArray("openapi:"));

        // Failing there, the message shows the byte for what it is.
        const Run refused = runWithOut(QStringList{u"export"_qs} + scope(u"Loja Online"_qs),
                                       folder + "/nenhuma-pasta/sa\xED" "da.yaml");
        QVERIFY2(refused.exitCode == 1, qPrintable(refused.error));
        // The doubled backslash stands for one, so the message is expected to show the four
        // characters \xED in place of the raw byte.
        QVERIFY2(refused.error.startsWith(u"Não foi possível gravar %1/nenhuma-pasta/sa\\xEDda.yaml: "_qs.arg(files.path())),
                 qPrintable(refused.error));
    }

    // The preview's counts, and nothing sent.
    void importDryRunChangesNothing()
    {
        const QString file = exportLojaOnline();
        // Counted from the source project in the backend and not from the file, so contracts lost
        // in the export would show here too.
        const int count = contractsOf(projectId(u"Loja Online"_qs)).contracts.size();
        const Run done =
            run(QStringList{u"import"_qs} + scope(importProject) + QStringList{file, u"--dry-run"_qs});
        QVERIFY2(done.exitCode == 0, qPrintable(done.error));
        // The target project is empty, so every contract is one to create: five in the project
        // give "5 contratos a criar, 0 a atualizar".
        QVERIFY2(
            done.output.startsWith(u"%1 contratos a criar, 0 a atualizar, 0 sem alterações"_qs.arg(count)),
            qPrintable(done.output));
        QVERIFY2(done.output.contains(u"Criar \"Buscar pedido\" (\"GET /orders/{id}\"), 3 exemplos"_qs),
                 qPrintable(done.output));
        // The plan goes to the output, while the remark that nothing was sent goes to the error
        // stream.
        QVERIFY2(done.error.contains(u"nada foi enviado"_qs), qPrintable(done.error));
        // The claim is checked against the backend itself, not just by the text.
        QVERIFY(contractsOf(projectId(importProject)).contracts.isEmpty());
    }

    // Into the empty project: the same contracts and examples as the exported scope.
    void importCreatesTheContracts()
    {
        const QString file = exportLojaOnline();
        // Read before the import, so the comparison uses the source as it was when it was
        // exported.
        const ScopeContracts source = contractsOf(projectId(u"Loja Online"_qs));
        const Run done = run(QStringList{u"import"_qs} + scope(importProject) + QStringList{file});
        QVERIFY2(done.exitCode == 0, qPrintable(done.error));
        QVERIFY2(done.output.contains(u"Importação concluída: %1 contratos criados, 0 atualizados"_qs.arg(
                     source.contracts.size())),
                 qPrintable(done.output));
        // arg() fills both %1 markers with the same number, so five contracts give "5 de 5
        // contratos (100%)". Progress goes to the error stream and leaves the output to the
        // result.
        QVERIFY2(
            done.error.contains(u"Importando: %1 de %1 contratos (100%)."_qs.arg(source.contracts.size())),
            qPrintable(done.error));

        const ScopeContracts imported = contractsOf(projectId(importProject));
        QCOMPARE(sortedNames(imported), sortedNames(source));
        for (const ContractWithExamples &entry : imported.contracts) {
            // The names were compared as sorted lists just above, so a contract of the same name
            // exists and the iterator can be dereferenced.
            const auto same =
                std::find_if(source.contracts.cbegin(), source.contracts.cend(),
                             [&](const auto &s) { return s.contract.name == entry.contract.name; });
            QCOMPARE(entry.contract.pathOrOperation, same->contract.pathOrOperation);
            QCOMPARE(entry.examples.size(), same->examples.size());
        }
    }

    // A document that cannot be read exits with 1 before anything is sent. Its texts reach the
    // console with their control characters shown (the run's check).
    void unreadableDocument_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        // The bracket and the brace are left open, which makes the YAML invalid. The escape
        // sequence would colour a terminal's text red if a message quoted it raw.
        QTest::newRow("not YAML") << QByteArray("openapi: [3.1\n\x1b[31mvermelho: {\n");
        // Well-formed apart from the raw control characters in the string, which form the sequence
        // that sets a terminal window's title.
        QTest::newRow("not OpenAPI") << QByteArray("{\"swagger\": \"2.0\", \"info\": \"\x1b]0;titulo\x07\"}");
    }

    void unreadableDocument()
    {
        QFETCH(QByteArray, bytes);
        // The name carries a control sequence too, the one that clears the screen, so a message
        // that names the file has to show it in another form to get past inspect().
        const QString file = files.filePath(u"documento-\x1b[2J.yaml"_qs);
        QFile::remove(file);
        // For the "missing" row nothing is written, and the removal above makes sure that no file
        // of an earlier row stands in.
        if (!bytes.isEmpty())
            writeBytes(file, bytes);
        const Run done = run(QStringList{u"import"_qs} + scope(importProject) + QStringList{file});
        QVERIFY2(done.exitCode == 1, qPrintable(done.error));
        QVERIFY2(done.error.contains(u"Nada foi importado."_qs), qPrintable(done.error));
        QVERIFY(done.output.isEmpty());
        QVERIFY(contractsOf(projectId(importProject)).contracts.isEmpty());
    }

    // No session to use: exit 3, telling the user to sign in in the window; nothing is asked for.
    // A keychain that cannot be reached is no session problem: exit 1 with the keychain's reason.
    void sessionProblems_data()
    {
        QTest::addColumn<QString>("savedToken"); // empty: none saved
        QTest::addColumn<bool>("keychain");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        const QString advice = u"Entre no workspace «Demo local» na janela do Varnholt Vek"_qs;
        QTest::newRow("no session saved")
            << QString() << true << 3 << u"Não há sessão salva para o workspace «Demo local»."_qs;
        QTest::newRow("session refused")
            << u"sessao-que-o-servidor-nao-conhece"_qs << true << 3
            << u"O varnholt_bff recusou a sessão salva do workspace «Demo local»"_qs;
        // The "-" keeps the valid session that init() saved, so the unreachable keychain is the
        // sole problem and the exit code must be 1, not 3.
        QTest::newRow("no keychain") << u"-"_qs << false << 1 << u"não pôde ser consultado"_qs;
    }

    void sessionProblems()
    {
        QFETCH(QString, savedToken);
        QFETCH(bool, keychain);
        QFETCH(int, exitCode);
        QFETCH(QString, error);

        // Replaces the workspace init() saved with one that has no session, or one with a token
        // the backend did not issue.
        if (savedToken != u"-"_qs)
            saveWorkspace(savedToken.isEmpty() ? std::nullopt : std::optional<QString>(savedToken));
        QProcessEnvironment env = environment();
        // Points the command at a bus socket that does not exist, which cuts it off from the
        // keychain service. The test's own process keeps its connection.
        if (!keychain)
            env.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, u"unix:path=/nonexistent/vek-no-bus"_qs);
        const QString file = files.filePath(u"nunca.yaml"_qs);
        const Run done =
            run(QStringList{u"export"_qs} + scope(u"Loja Online"_qs) + QStringList{u"--out"_qs, file}, env);
        QVERIFY2(done.exitCode == exitCode, qPrintable(done.error));
        QVERIFY2(done.error.contains(error), qPrintable(done.error));
        // Exit code 3 means that signing in again helps, so the advice has to come with it
        // whichever of the two reasons led there.
        if (exitCode == 3)
            QVERIFY2(done.error.contains(u"Entre no workspace «Demo local» na janela do Varnholt Vek"_qs),
                     qPrintable(done.error));
        QVERIFY(done.output.isEmpty());
        // No other test uses this name, so the file could only come from this run.
        QVERIFY(!QFile::exists(file));
    }

    void unknownNames_data()
    {
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("error");
        QTest::newRow("workspace")
            << u"Outro"_qs << u"Loja Online"_qs
            << u"Não há workspace salvo chamado «Outro». Os salvos são: «Demo local»."_qs;
        // "Loja" is the beginning of an existing name, so the row also shows that a project is
        // matched by its whole name.
        QTest::newRow("project")
            << workspaceName << u"Loja"_qs
            << u"O workspace «Demo local» não tem projeto chamado «Loja». Os projetos são: "
               "«Loja Online», «Pagamentos», «Logística», «Importação»."_qs;
    }

    void unknownNames()
    {
        QFETCH(QString, workspace);
        QFETCH(QString, project);
        QFETCH(QString, error);
        // Port 0 leaves the choice to the system, so no port in use can get in the way and hide
        // the error about the name.
        const Run done =
            run({u"mock"_qs, u"--workspace"_qs, workspace, u"--project"_qs, project, u"--port"_qs, u"0"_qs});
        QCOMPARE(done.exitCode, 1);
        QVERIFY2(done.error.contains(error), qPrintable(done.error));
        QVERIFY(done.output.isEmpty());
    }

    // Serves the scope, logs each request, and ends cleanly on SIGTERM.
    void mockServesLogsAndStops()
    {
        // If a check fails and the function returns early, QProcess's destructor kills the server,
        // so none is left running.
        QProcess process;
        startCommand(process,
                     QStringList{u"mock"_qs} + scope(u"Loja Online"_qs) + QStringList{u"--port"_qs, u"0"_qs});
        QString output;
        // Multiline lets the anchors match at line ends within the collected text. The first
        // capture is the base address with the port the system chose; the counts are those of the
        // backend's demo data.
        static const QRegularExpression address(u"^Servindo «Loja Online» \\(5 contratos, 3 exemplos\\) em "
                                                "(http://127\\.0\\.0\\.1:\\d+)$"_qs,
                                                QRegularExpression::MultilineOption);
        QRegularExpressionMatch match;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Output arrives in pieces of any length, so it is collected and the whole text is
                // matched again on each pass.
                output += QString::fromUtf8(process.readAllStandardOutput());
                match = address.match(output);
                // A server that has already exited will not print its address, so the wait ends at
                // once instead of after two minutes; the check that follows then shows the error
                // stream.
                return match.hasMatch() || process.state() == QProcess::NotRunning;
            },
            patience));
        QVERIFY2(match.hasMatch(), qPrintable(output + QString::fromUtf8(process.readAllStandardError())));

        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(match.captured(1) + u"/orders/PED-1001"_qs)));
        // qWaitFor() keeps the event loop running, which the network reply needs in order to make
        // progress.
        QVERIFY(QTest::qWaitFor([&] { return reply->isFinished(); }, patience));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(reply->readAll().contains("\"PED-1001\""));
        delete reply;

        // The expected form: UTC time with milliseconds, method, path, status, contract and
        // example, and the duration with one decimal.
        static const QRegularExpression logged(
            u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z GET /orders/PED-1001 200 "
            "«Buscar pedido» / «Pedido encontrado» \\d+\\.\\d ms$"_qs,
            QRegularExpression::MultilineOption);
        // The reply can reach the test before the log line does, so the line is waited for and not
        // expected at once.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         output += QString::fromUtf8(process.readAllStandardOutput());
                         return logged.match(output).hasMatch();
                     },
                     patience),
                 qPrintable(output));

        process.terminate(); // SIGTERM
        QVERIFY(process.waitForFinished(patience));
        // A process that SIGTERM simply ended would be reported as CrashExit. NormalExit with code
        // 0 shows that the command caught the signal and finished on its own terms.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        output += QString::fromUtf8(process.readAllStandardOutput());
        const QString error = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(error.contains(u"Servidor de exemplos parado."_qs), qPrintable(error));
        // This process does not pass through finish(), so its streams are handed to inspect()
        // here; otherwise secrets in the request log would go unnoticed.
        inspect(output);
        inspect(error);
    }

    // Only this computer, and only the port asked for: anything else is refused before the keychain
    // or the backend is asked, with exit code 1.
    void mockCannotListen_data()
    {
        QTest::addColumn<QStringList>("options"); // "taken": a port another server holds
        QTest::addColumn<QString>("error");
        const QString onlyHere =
            u"O servidor de exemplos só escuta neste computador (127.0.0.1 ou ::1), não em "_qs;
        QTest::newRow("any address") << QStringList{u"--host"_qs, u"0.0.0.0"_qs} << onlyHere + u"0.0.0.0."_qs;
        // An address from the block reserved for documentation, given in the --host=value form.
        QTest::newRow("a network's address")
            << QStringList{u"--host=192.0.2.10"_qs} << onlyHere + u"192.0.2.10."_qs;
        QTest::newRow("a name") << QStringList{u"--host"_qs, u"example.com"_qs}
                                << onlyHere + u"example.com."_qs;
        // The port is not known when the rows are built: the test replaces "taken" in the options
        // and %1 in the error once it holds one.
        QTest::newRow("port taken") << QStringList{u"--port"_qs, u"taken"_qs}
                                    << u"A porta %1 está em uso."_qs;
    }

    void mockCannotListen()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, error);

        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost));
        const QString taken = QString::number(holder.serverPort());
        options.replaceInStrings(u"taken"_qs, taken);
        const Run done = run(QStringList{u"mock"_qs} + scope(u"Loja Online"_qs) + options);
        QCOMPARE(done.exitCode, 1);
        // replace() instead of arg(), because the host rows have no %1 and arg() would log a
        // warning about the missing marker.
        QVERIFY2(done.error.contains(error.replace(u"%1"_qs, taken)), qPrintable(done.error));
        QVERIFY(done.output.isEmpty());
    }
};

// Runs the tests under QCoreApplication, so the test program needs no display either, while its
// event loop still serves the network calls.
QTEST_GUILESS_MAIN(CommandsTest)
#include "tst_commands.moc"

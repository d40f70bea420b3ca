// The one reader of every command line (the application's own and each command's): what a
// declared option, exclusive group or positional argument accepts, which mistake is told when
// there are several, and the help made from the declarations.
#include "app/commands/command_scope.h"
#include "app/shell/command_line_parser.h"

#include <QtTest>

using namespace vek::app;

namespace {

// A command as the scope's commands declare theirs: --workspace, --project | --common, a file,
// a flag, and a value with a check.
CommandLineParser sampleCommand()
{
    // CommandScope has already declared --workspace and the --project | --common group on the
    // parser it returns, so their rules come before those added below. The order of declaration
    // matters: it decides which broken rule is told and how the help lists the options.
    CommandLineParser parser = CommandScope::parser(u"amostra"_qs, u"Uma linha.\nOutra linha."_qs);
    parser.addPositional(u"ARQUIVO"_qs, u"O documento."_qs);
    parser.addOption({.names = {u"dry-run"_qs}, .description = u"Só mostra."_qs});
    // A check returns the mistake to tell, or an empty string to accept the value. This one
    // refuses only "80a", so that odd values such as "8=0" and "-1" get through and show how they
    // were read.
    parser.addOption({.names = {u"port"_qs},
                      .valueName = u"N"_qs,
                      .description = u"A porta."_qs,
                      .check = [](const QString &value) {
                          return value == u"80a"_qs ? u"Porta ruim: %1."_qs.arg(value) : QString();
                      }});
    parser.addHelpOption();
    return parser;
}

// The least that meets the scope's own rules: a workspace and one member of the group. A row that
// adds it can fail only by what else it gives.
const QStringList scope{u"--workspace"_qs, u"W"_qs, u"--common"_qs};

} // namespace

// Mistakes are compared as whole messages, so a change of wording, of the order of the rules or of
// the names listed in a message shows up here.
class CommandLineParserTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the arguments, the one mistake expected and what can still be read from the
    // file argument and --port, since a mistake does not empty the values already taken.
    void reads_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("mistake"); // empty: read without one
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("port");

        QTest::newRow("value as the next argument")
            << scope + QStringList{u"a.yaml"_qs, u"--port"_qs, u"8080"_qs} << QString() << u"a.yaml"_qs
            << u"8080"_qs;
        QTest::newRow("value after =, which may hold =")
            << QStringList{u"--port=8=0"_qs, u"a.yaml"_qs} + scope << QString() << u"a.yaml"_qs << u"8=0"_qs;
        // An option with a value takes the next argument whatever it looks like, so "-1" is not
        // looked up as an option.
        QTest::newRow("a value that starts with a dash is still the value")
            << scope + QStringList{u"--port"_qs, u"-1"_qs, u"a.yaml"_qs} << QString() << u"a.yaml"_qs
            << u"-1"_qs;
        QTest::newRow("after --, words with dashes are arguments")
            << scope + QStringList{u"--"_qs, u"--port"_qs} << QString() << u"--port"_qs << QString();
        QTest::newRow("a lone dash is an argument")
            << scope + QStringList{u"-"_qs} << QString() << u"-"_qs << QString();

        // Each command's options are spelt one way: one dash for one letter, two for a word.
        QTest::newRow("a word with one dash") << scope + QStringList{u"-dry-run"_qs, u"a"_qs}
                                              << u"Opção desconhecida: -dry-run"_qs << u"a"_qs << QString();
        QTest::newRow("a letter with two dashes") << scope + QStringList{u"--h"_qs, u"a"_qs}
                                                  << u"Opção desconhecida: --h"_qs << u"a"_qs << QString();
        // The first value stays: port is still "1" after the second --port is refused.
        QTest::newRow("given twice") << scope + QStringList{u"--port=1"_qs, u"a"_qs, u"--port"_qs, u"2"_qs}
                                     << u"A opção --port foi dada mais de uma vez."_qs << u"a"_qs << u"1"_qs;
        QTest::newRow("a value missing at the end") << scope + QStringList{u"a"_qs, u"--port"_qs}
                                                    << u"Falta o valor de --port."_qs << u"a"_qs << QString();
        // The = alone makes it a value, even with nothing after it.
        QTest::newRow("a flag with a value")
            << scope + QStringList{u"a"_qs, u"--dry-run="_qs} << u"A opção --dry-run não leva valor."_qs
            << u"a"_qs << QString();
        QTest::newRow("a second argument")
            << scope + QStringList{u"a"_qs, u"b"_qs} << u"Argumento inesperado: b"_qs << u"a"_qs << QString();

        // The declared rules, once every argument is read.
        QTest::newRow("required given empty")
            << QStringList{u"--workspace="_qs, u"--common"_qs, u"a"_qs}
            << u"Falta --workspace <NOME>: o workspace salvo a usar."_qs << u"a"_qs << QString();
        QTest::newRow("neither of the group")
            << QStringList{u"--workspace"_qs, u"W"_qs, u"a"_qs}
            << u"Falta o escopo: --project <NOME> ou --common."_qs << u"a"_qs << QString();
        QTest::newRow("both of the group")
            << scope + QStringList{u"--project"_qs, u"P"_qs, u"a"_qs}
            << u"Use --project ou --common, não os dois."_qs << u"a"_qs << QString();
        // An empty --project= still counts as the group's choice, so the message comes from the
        // member's check and not from the group's missing-choice rule.
        QTest::newRow("a member's own check")
            << QStringList{u"--workspace"_qs, u"W"_qs, u"--project="_qs, u"a"_qs}
            << u"O nome do projeto em --project está vazio."_qs << u"a"_qs << QString();
        // The check runs after the value is stored, which is why port still reads "80a".
        QTest::newRow("a value's check") << scope + QStringList{u"a"_qs, u"--port"_qs, u"80a"_qs}
                                         << u"Porta ruim: 80a."_qs << u"a"_qs << u"80a"_qs;

        // The first mistake is told: those in the arguments as they come, then a missing argument,
        // then the declared rules in the order they are declared.
        QTest::newRow("the first of the arguments")
            << QStringList{u"--nope"_qs, u"a"_qs, u"--port"_qs} << u"Opção desconhecida: --nope"_qs << u"a"_qs
            << QString();
        // Workspace, group and port check are all broken here as well, yet the missing ARQUIVO is
        // told first.
        QTest::newRow("an argument missing before the rules")
            << QStringList{u"--port=80a"_qs} << u"Falta o argumento ARQUIVO."_qs << QString() << u"80a"_qs;
        // Three rules are broken: no workspace, both members of the group, and a bad port. The
        // workspace is told because it was declared first.
        QTest::newRow("rules in their order")
            << QStringList{u"a"_qs, u"--port=80a"_qs, u"--common"_qs, u"--project"_qs, u"P"_qs}
            << u"Falta --workspace <NOME>: o workspace salvo a usar."_qs << u"a"_qs << u"80a"_qs;
    }

    void reads()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, mistake);
        QFETCH(QString, file);
        QFETCH(QString, port);

        const ParsedArguments parsed = sampleCommand().parse(arguments);
        QCOMPARE(parsed.mistake, mistake);
        // An argument that was not given reads as an empty string, which is what the QString() in
        // a row stands for; the same goes for the port.
        QCOMPARE(parsed.positional(u"ARQUIVO"_qs), file);
        QCOMPARE(parsed.value(u"port"_qs), port);
        QVERIFY(!parsed.help);
        QVERIFY(!parsed.command);
    }

    // The help is asked for wherever it stands, and answers next to any mistake.
    void helpWinsOverMistakes()
    {
        // The three lists cover help with the required arguments missing, help after an unknown
        // option, and help asked for twice.
        for (const QStringList &arguments :
             {QStringList{u"-h"_qs}, QStringList{u"--nope"_qs, u"b"_qs, u"--help"_qs},
              QStringList{u"--port"_qs, u"1"_qs, u"-h"_qs, u"-h"_qs}}) {
            const ParsedArguments parsed = sampleCommand().parse(arguments);
            QVERIFY2(parsed.help, qPrintable(arguments.join(u' ')));
        }
        // As a value or an argument it is no request for help.
        QVERIFY(!sampleCommand().parse({u"--port"_qs, u"-h"_qs}).help);
        // After -- the word is taken as ARQUIVO, and in the check above --port has already taken
        // it as its value.
        QVERIFY(!sampleCommand().parse({u"--"_qs, u"-h"_qs}).help);
    }

    // A group of more than two, and one that may be left out.
    void groups()
    {
        CommandLineParser parser(u"grupos"_qs, u"."_qs);
        // With no last argument given, the group is required: leaving it out is a mistake.
        parser.addExclusiveGroup(u"a cor"_qs, {{.names = {u"red"_qs}, .description = u"R"_qs},
                                               {.names = {u"green"_qs}, .description = u"G"_qs},
                                               {.names = {u"blue"_qs}, .description = u"B"_qs}});
        // The false at the end makes this group optional. Its members also differ in kind, a flag
        // and an option with a value, and still exclude each other.
        parser.addExclusiveGroup(u"o tamanho"_qs,
                                 {{.names = {u"big"_qs}, .description = u"G"_qs},
                                  {.names = {u"small"_qs}, .valueName = u"N"_qs, .description = u"P"_qs}},
                                 false);
        // The group's label follows "Falta", then come its members, with "ou" before the last.
        QCOMPARE(parser.parse({}).mistake, u"Falta a cor: --red, --green ou --blue."_qs);
        // The members are named in the order declared, not the order typed, and only those given:
        // --blue --red is told as --red ou --blue. With three given, the ending changes from "não
        // os dois" to "só um deles".
        QCOMPARE(parser.parse({u"--blue"_qs, u"--red"_qs}).mistake, u"Use --red ou --blue, não os dois."_qs);
        QCOMPARE(parser.parse({u"--blue"_qs, u"--red"_qs, u"--green"_qs}).mistake,
                 u"Use --red, --green ou --blue, só um deles."_qs);
        // One member of the required group is enough, and the optional group may stay out.
        QCOMPARE(parser.parse({u"--green"_qs}).mistake, QString());
        QCOMPARE(parser.parse({u"--green"_qs, u"--small=1"_qs, u"--big"_qs}).mistake,
                 u"Use --big ou --small, não os dois."_qs);
        // Round brackets mark the required group and square ones the optional group.
        QVERIFY(parser.helpText().startsWith(
            u"Uso: varnholt-vek grupos (--red | --green | --blue) [--big | --small <N>]\n"_qs));
    }

    // The help of a command, made from its declarations: what the scope's commands print.
    void commandHelp()
    {
        // The usage line puts what is required first, then the positional argument, then the
        // optional options in square brackets, without --help. In the list below, descriptions
        // start two spaces after the longest entry: "--workspace <NOME>" has 18 characters, so
        // "--common", with 8, is followed by 12 spaces.
        QCOMPARE(sampleCommand().helpText(),
                 u"Uso: varnholt-vek amostra --workspace <NOME> (--project <NOME> | "
                 "--common) <ARQUIVO> [--dry-run] [--port <N>]\n"
                 "\n"
                 "Uma linha.\n"
                 "Outra linha.\n"
                 "\n"
                 "Argumento:\n"
                 "  ARQUIVO  O documento.\n"
                 "\n"
                 "Opções:\n"
                 "  --workspace <NOME>  O workspace salvo, pelo nome que a lista de "
                 "workspaces mostra.\n"
                 "  --project <NOME>    Os contratos deste projeto.\n"
                 "  --common            Os contratos comuns a todos os projetos.\n"
                 "  --dry-run           Só mostra.\n"
                 "  --port <N>          A porta.\n"
                 "  -h, --help          Mostra esta ajuda e sai.\n"
                 "\n"
                 "Códigos de saída:\n"
                 "  0  feito\n"
                 "  1  arquivo, workspace ou projeto inacessível, ou falha do "
                 "varnholt_bff\n"
                 "  2  argumentos errados\n"
                 "  3  sem sessão válida: entre no workspace na janela do Varnholt "
                 "Vek\n"_qs);
        // The hint names the command, so the user is sent to its own help and not to the
        // application's.
        QCOMPARE(sampleCommand().mistakeText(u"Algo errado."_qs),
                 u"Algo errado.\nUse \"varnholt-vek amostra --help\" para ver as opções.\n"_qs);
    }
};

// No application object is created: reading arguments and making the help text must work without
// one.
QTEST_APPLESS_MAIN(CommandLineParserTest)
#include "tst_command_line_parser.moc"

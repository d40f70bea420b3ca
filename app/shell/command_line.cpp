#include "app/shell/command_line.h"

#include "app/commands/export_command.h"
#include "app/commands/import_command.h"
#include "app/commands/mock_command.h"
#include "app/shell/command_line_parser.h"
#include "app/version.h"

#include <algorithm>
#include <initializer_list>

namespace vek::app {

namespace {

// What QGuiApplication 6.4 takes out of the arguments on Linux (its own, the style's, and the xcb
// platform's), read here before it exists so that a window start may carry them. They are let
// through unread and left out of the help: QGuiApplication applies them when it is made. Qt takes
// few of them in the "=" form, and one (the QML debugger's) only in that form.
void addWindowSystemOptions(CommandLineParser &parser)
{
    const auto withValue = [&parser](std::initializer_list<const char *> names, bool afterEquals,
                                     bool asNext) {
        for (const char *name : names) {
            parser.addOption({.names = {QString::fromLatin1(name)},
                              .valueName = QStringLiteral("valor"),
                              .valueAfterEquals = afterEquals,
                              .valueAsNextArgument = asNext});
        }
    };
    withValue({"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowtitle",
               "qwindowicon", "session", "geometry", "title", "icon", "display", "name", "visual"},
              false, true);
    withValue({"style"}, true, true);
    withValue({"qmljsdebugger"}, true, false);
    for (const char *name : {"reverse", "testability", "nograb", "dograb"})
        parser.addOption({.names = {QString::fromLatin1(name)}});
}

CommandLineParser applicationParser(const QList<Subcommand> &commands)
{
    CommandLineParser parser(
        QString(),
        QStringLiteral("Varnholt Vek: edite os contratos de API dos seus serviços no varnholt_bff."),
        CommandLineParser::Spelling::Qt);
    parser.setSynopsis(QStringLiteral("[opções]"));
    parser.addHelpOption();
    parser.addOption({.names = {QStringLiteral("v"), QStringLiteral("version")},
                      .description = QStringLiteral("Mostra a versão e sai.")});
    parser.addOption(
        {.names = {QStringLiteral("url")},
         .valueName = QStringLiteral("URL"),
         .description = QStringLiteral("Abre a tela de entrada com URL em \"URL do varnholt_bff\".")});
    addWindowSystemOptions(parser);
    parser.addHelpSection(
        QStringLiteral("As opções de janela do Qt (-platform, -style, -reverse…) também valem."));
    QList<std::pair<QString, QString>> rows;
    for (const Subcommand &command : commands)
        rows.append({command.name, command.summary});
    parser.addCommands(
        QStringLiteral("Comandos (sem janela; \"varnholt-vek <comando> --help\" explica cada um):"), rows);
    return parser;
}

} // namespace

QList<Subcommand> applicationCommands()
{
    return {exportCommand(), importCommand(), mockCommand()};
}

CommandLine parseCommandLine(const QStringList &arguments, const QList<Subcommand> &commands)
{
    const CommandLineParser parser = applicationParser(commands);
    const ParsedArguments parsed = parser.parse(arguments.mid(1));
    CommandLine result;
    if (parsed.command) {
        result.command = *std::find_if(commands.cbegin(), commands.cend(), [&](const Subcommand &command) {
            return command.name == *parsed.command;
        });
        result.commandArguments = parsed.commandArguments;
        return result;
    }
    // --help and --version answer even next to a mistake: the help is what the mistake needs.
    if (parsed.help) {
        result.standardOutput = parser.helpText();
        return result;
    }
    if (parsed.has(QStringLiteral("version"))) {
        result.standardOutput =
            QStringLiteral("varnholt-vek %1\n").arg(QString::fromLatin1(applicationVersion));
        return result;
    }
    if (!parsed.mistake.isEmpty()) {
        result.exitCode = 2;
        result.standardError = parser.mistakeText(parsed.mistake);
        return result;
    }
    result.start = StartOptions{parsed.value(QStringLiteral("url"))};
    return result;
}

} // namespace vek::app

#include "app/shell/command_line.h"

#include "app/commands/export_command.h"
#include "app/commands/import_command.h"
#include "app/commands/mock_command.h"
#include "app/version.h"

#include <algorithm>
#include <utility>

namespace vek::app {

namespace {

// An option as the command line spells it: one dash or two before any of its names, a value (when
// it takes one) after "=" or as the next argument.
struct Option
{
    QStringList names;
    QString valueName; // empty: the option takes no value
    QString description;
    // Only for the window system's options: Qt takes few of them in the "=" form, and one (the
    // QML debugger's) only in that form.
    bool valueAfterEquals = true;
    bool valueAsNextArgument = true;
};

enum class Known
{
    Help,
    Version,
    Url,
    WindowSystem,
};

struct KnownOption
{
    Known kind;
    Option option;
};

// What QGuiApplication 6.4 takes out of the arguments on Linux (its own, the style's, and the xcb
// platform's), read here before it exists so that a window start may carry them. They are let
// through unread: QGuiApplication applies them when it is made.
QList<KnownOption> windowSystemOptions()
{
    QList<KnownOption> options;
    const auto withValue = [&options](std::initializer_list<const char *> names, bool afterEquals) {
        for (const char *name : names) {
            Option option{{QString::fromLatin1(name)}, QStringLiteral("valor"), {}, afterEquals, true};
            options.append({Known::WindowSystem, option});
        }
    };
    withValue({"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowtitle",
               "qwindowicon", "session", "geometry", "title", "icon", "display", "name", "visual"},
              false);
    withValue({"style"}, true);
    for (const char *name : {"reverse", "testability", "nograb", "dograb"})
        options.append({Known::WindowSystem, Option{{QString::fromLatin1(name)}, {}, {}, false, false}});
    options.append({Known::WindowSystem,
                    Option{{QStringLiteral("qmljsdebugger")}, QStringLiteral("valor"), {}, true, false}});
    return options;
}

QList<KnownOption> applicationOptions()
{
    return {
        {Known::Help, {{QStringLiteral("h"), QStringLiteral("help")}, {}, QStringLiteral("Mostra esta ajuda e sai.")}},
        {Known::Version,
         {{QStringLiteral("v"), QStringLiteral("version")}, {}, QStringLiteral("Mostra a versão e sai.")}},
        {Known::Url,
         {{QStringLiteral("url")},
          QStringLiteral("URL"),
          QStringLiteral("Abre a tela de entrada com URL em \"URL do varnholt_bff\".")}},
    };
}

// "-h, --help" and "--url <URL>", as the help lists them.
QString spelling(const Option &option)
{
    QStringList names;
    for (const QString &name : option.names)
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName.isEmpty())
        text += QStringLiteral(" <%1>").arg(option.valueName);
    return text;
}

QString helpText(const QList<Subcommand> &commands)
{
    QString text = QStringLiteral("Uso: varnholt-vek [opções]\n");
    if (!commands.isEmpty())
        text += QStringLiteral("     varnholt-vek <comando> [argumentos]\n");
    text += QStringLiteral("\nVarnholt Vek: edite os contratos de API dos seus serviços no varnholt_bff.\n\n"
                           "Opções:\n");
    QList<std::pair<QString, QString>> rows;
    for (const KnownOption &known : applicationOptions())
        rows.append({spelling(known.option), known.option.description});
    text += helpTable(rows);
    text += QStringLiteral("\nAs opções de janela do Qt (-platform, -style, -reverse…) também valem.\n");
    if (!commands.isEmpty()) {
        rows.clear();
        for (const Subcommand &command : commands)
            rows.append({command.name, command.summary});
        text += QStringLiteral("\nComandos (sem janela; \"varnholt-vek <comando> --help\" explica cada um):\n") +
                helpTable(rows);
    }
    return text;
}

QString versionText()
{
    return QStringLiteral("varnholt-vek %1\n").arg(QString::fromLatin1(applicationVersion));
}

CommandLine mistake(const QString &text)
{
    CommandLine result;
    result.exitCode = 2;
    result.standardError = text + QStringLiteral("\nUse --help para ver as opções.\n");
    return result;
}

} // namespace

QList<Subcommand> applicationCommands()
{
    return {exportCommand(), importCommand(), mockCommand()};
}

QString helpTable(const QList<std::pair<QString, QString>> &rows)
{
    qsizetype width = 0;
    for (const auto &row : rows)
        width = std::max(width, row.first.size());
    QString text;
    for (const auto &[left, right] : rows)
        text += QStringLiteral("  ") + left.leftJustified(width + 2) + right + QLatin1Char('\n');
    return text;
}

CommandLine parseCommandLine(const QStringList &arguments, const QList<Subcommand> &commands)
{
    // A command is named first: whatever follows is its own to read.
    if (arguments.size() > 1 && !arguments.at(1).startsWith(QLatin1Char('-'))) {
        for (const Subcommand &command : commands) {
            if (command.name == arguments.at(1)) {
                CommandLine result;
                result.command = command;
                result.commandArguments = arguments.mid(2);
                return result;
            }
        }
        return mistake(QStringLiteral("Comando desconhecido: %1").arg(arguments.at(1)));
    }

    const QList<KnownOption> known = applicationOptions() + windowSystemOptions();
    bool help = false;
    bool version = false;
    QString url;
    QString firstMistake;
    const auto note = [&firstMistake](const QString &text) {
        if (firstMistake.isEmpty())
            firstMistake = text;
    };
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QStringLiteral("-")) {
            note(QStringLiteral("Argumento inesperado: %1").arg(argument));
            continue;
        }
        if (argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        // "-platform" is one of Qt's options, not seven letters: one dash or two, a name is a name.
        const QString body = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        const qsizetype equals = body.indexOf(QLatin1Char('='));
        const QString name = body.left(equals);
        const QString typed = argument.left(argument.size() - body.size()) + name;
        const auto match = std::find_if(known.cbegin(), known.cend(),
                                        [&name](const KnownOption &k) { return k.option.names.contains(name); });
        if (match == known.cend()) {
            note(QStringLiteral("Opção desconhecida: %1").arg(typed));
            continue;
        }
        const Option &option = match->option;
        const bool withEquals = equals >= 0;
        if (withEquals && option.valueName.isEmpty()) {
            note(QStringLiteral("A opção %1 não leva valor.").arg(typed));
            continue;
        }
        if (withEquals && !option.valueAfterEquals) {
            note(QStringLiteral("A opção %1 leva o valor no argumento seguinte, sem \"=\".").arg(typed));
            continue;
        }
        if (!withEquals && !option.valueName.isEmpty() && !option.valueAsNextArgument) {
            note(QStringLiteral("A opção %1 leva o valor depois de \"=\".").arg(typed));
            continue;
        }
        QString value;
        if (!option.valueName.isEmpty()) {
            if (withEquals) {
                value = body.mid(equals + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments.at(++i);
            } else {
                note(QStringLiteral("Falta o valor de %1.").arg(typed));
                continue;
            }
        }
        switch (match->kind) {
        case Known::Help:
            help = true;
            break;
        case Known::Version:
            version = true;
            break;
        case Known::Url:
            url = value;
            break;
        case Known::WindowSystem:
            break;
        }
    }

    CommandLine result;
    // --help and --version answer even next to a mistake: the help is what the mistake needs.
    if (help) {
        result.standardOutput = helpText(commands);
        return result;
    }
    if (version) {
        result.standardOutput = versionText();
        return result;
    }
    if (!firstMistake.isEmpty())
        return mistake(firstMistake);
    result.start = StartOptions{url};
    return result;
}

} // namespace vek::app

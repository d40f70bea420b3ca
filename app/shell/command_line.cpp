#include "app/shell/command_line.h"

#include "app/version.h"

#include <QCommandLineParser>

namespace vek::app {

namespace {

// One parser for both uses, so that --help always lists what the strict reading accepts.
struct Parser
{
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Mostra esta ajuda e sai.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Mostra a versão e sai.")};
    QCommandLineOption url{QStringLiteral("url"),
                           QStringLiteral("Abre a tela de entrada com URL em \"URL do varnholt_bff\"."),
                           QStringLiteral("URL")};

    Parser()
    {
        parser.setApplicationDescription(
            QStringLiteral("Varnholt Vek: edite os contratos de API dos seus serviços no varnholt_bff."));
        // "-platform" is one of Qt's options, not seven letters of ours.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions({help, version, url});
    }
};

QString versionText()
{
    return QStringLiteral("varnholt-vek %1\n").arg(QString::fromLatin1(applicationVersion));
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    Parser p;
    CommandLine result;
    // --help and --version answer even next to a mistake: the help is what the mistake needs.
    const bool parsed = p.parser.parse(arguments);
    if (p.parser.isSet(p.help)) {
        result.standardOutput = p.parser.helpText();
        return result;
    }
    if (p.parser.isSet(p.version)) {
        result.standardOutput = versionText();
        return result;
    }
    const QString mistake = !parsed ? p.parser.errorText()
                            : p.parser.positionalArguments().isEmpty()
                                ? QString()
                                : QStringLiteral("Argumento inesperado: %1").arg(p.parser.positionalArguments().constFirst());
    if (!mistake.isEmpty()) {
        result.exitCode = 2;
        result.standardError = mistake + QStringLiteral("\nUse --help para ver as opções.\n");
        return result;
    }
    result.start = StartOptions{p.parser.value(p.url)};
    return result;
}

bool asksForInformationOnly(const QStringList &arguments)
{
    const CommandLine commandLine = parseCommandLine(arguments);
    return !commandLine.start && commandLine.exitCode == 0;
}

} // namespace vek::app

/*
 * Provides the export command: its parser, and a body that opens the scope, fetches its contracts
 * and writes them to the --out file. Each step throws on failure, so the summary reaches stdout
 * only after the file has been written. CommandScope::run drives the body and prints what it
 * throws.
 */
#include "app/commands/export_command.h"

#include "app/commands/command_failure.h"
#include "app/commands/command_scope.h"
#include "app/commands/console_output.h"
#include "app/commands/exit_code.h"
#include "openapi/openapi_exporter.h"

namespace vek::app {

namespace {

CommandLineParser exportParser()
{
    const QString description = QStringLiteral(
        "Escreve todos os contratos do escopo, ativos ou não, com seus exemplos, num documento OpenAPI 3.1:\n"
        "YAML, ou JSON quando ARQUIVO termina em .json. Um arquivo que já existe só é trocado quando o\n"
        "novo está todo escrito. Usa a sessão salva pela janela: nenhuma senha é pedida.");
    // The shared parser brings the scope options and the exit codes; --out is added after them and
    // the help option last, the order CommandScope asks for.
    CommandLineParser parser = CommandScope::parser(QStringLiteral("export"), description);
    parser.addOption({.names = {QStringLiteral("out")},
                      .valueName = QStringLiteral("ARQUIVO"),
                      .description = QStringLiteral("O arquivo a escrever."),
                      .requiredFor = QStringLiteral("o arquivo a escrever")});
    parser.addHelpOption();
    return parser;
}

QCoro::Task<int> exportScope(ParsedArguments arguments, CommandScope::Choice choice)
{
    const QString out = arguments.value(QStringLiteral("out"));
    const CommandScope scope = co_await CommandScope::open(std::move(choice));
    const ScopeContracts contracts = co_await scope.fetchContracts();
    openapi::ExportSummary summary;
    QString error;
    // writeFile reports a failure by returning false with a text, which is turned here into the
    // exception that ends the command. consoleText keeps that text on one line.
    if (!openapi::OpenapiExporter::writeFile(out, contracts, &summary, &error))
        throw CommandFailure(exit_code::failed, consoleText(error));
    printResult(summary.text());
    co_return exit_code::success;
}

} // namespace

Subcommand exportCommand()
{
    return {QStringLiteral("export"),
            QStringLiteral("Exporta os contratos de um escopo num documento OpenAPI 3.1."),
            [](const QStringList &arguments) {
                return CommandScope::run(exportParser(), arguments, &exportScope);
            }};
}

} // namespace vek::app

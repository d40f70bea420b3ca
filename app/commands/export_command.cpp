#include "app/commands/export_command.h"

#include "app/commands/command_failure.h"
#include "app/commands/command_scope.h"
#include "app/commands/console_output.h"
#include "app/commands/exit_code.h"
#include "openapi/openapi_exporter.h"

namespace vek::app {

namespace {

CommandSyntax exportSyntax()
{
    CommandSyntax syntax;
    syntax.name = QStringLiteral("export");
    syntax.synopsis = QStringLiteral("--workspace <NOME> (--project <NOME> | --common) --out <ARQUIVO>");
    syntax.description = QStringLiteral(
        "Escreve todos os contratos do escopo, ativos ou não, com seus exemplos, num documento OpenAPI 3.1:\n"
        "YAML, ou JSON quando ARQUIVO termina em .json. Um arquivo que já existe só é trocado quando o\n"
        "novo está todo escrito. Usa a sessão salva pela janela: nenhuma senha é pedida.");
    syntax.options = CommandScope::options();
    syntax.options.append(
        {QStringLiteral("out"), QStringLiteral("ARQUIVO"), QStringLiteral("O arquivo a escrever.")});
    return syntax;
}

QCoro::Task<int> exportScope(CommandArguments arguments, CommandScope::Choice choice)
{
    const QString out = arguments.value(QStringLiteral("out"));
    if (out.isEmpty())
        throw CommandFailure(exit_code::wrongArguments,
                             QStringLiteral("Falta --out <ARQUIVO>: o arquivo a escrever."));

    const CommandScope scope = co_await CommandScope::open(std::move(choice));
    const ScopeContracts contracts = co_await scope.fetchContracts();
    openapi::ExportSummary summary;
    QString error;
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
                return CommandScope::run(exportSyntax(), arguments, &exportScope);
            }};
}

} // namespace vek::app

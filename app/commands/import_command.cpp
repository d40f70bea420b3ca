/*
 * Provides the import command, which reads an OpenAPI document, compares it with the contracts
 * already in the scope and sends the differences. The plan made from both is printed before
 * anything is sent; a dry run and an empty plan stop there with code 0. Otherwise ImportRun sends
 * the plan while two signal connections report progress and pass on a request to stop. The exit
 * code then comes from the summary it returns.
 */
#include "app/commands/import_command.h"

#include "app/commands/command_failure.h"
#include "app/commands/command_scope.h"
#include "app/commands/console_output.h"
#include "app/commands/exit_code.h"
#include "app/commands/termination_signals.h"
#include "core/shown_text.h"
#include "openapi/import_plan.h"
#include "openapi/import_run.h"
#include "openapi/openapi_document_reader.h"

namespace vek::app {

namespace {

CommandLineParser importParser()
{
    const QString description = QStringLiteral(
        "Lê um documento OpenAPI 3.0 ou 3.1 (YAML ou JSON) e mostra o que a importação faria no escopo:\n"
        "contratos a criar, a atualizar (com as diferenças) e o que o documento tem e fica de fora. Sem\n"
        "--dry-run, cria e atualiza os contratos e seus exemplos; nada é apagado. Ctrl+C interrompe após\n"
        "os contratos em envio, e o que já foi enviado fica. Usa a sessão salva pela janela: nenhuma senha\n"
        "é pedida.");
    CommandLineParser parser = CommandScope::parser(QStringLiteral("import"), description);
    parser.addPositional(QStringLiteral("ARQUIVO"), QStringLiteral("O documento OpenAPI a importar."));
    parser.addOption({.names = {QStringLiteral("dry-run")},
                      .description = QStringLiteral("Só mostra o que seria feito.")});
    parser.addHelpOption();
    return parser;
}

// A line at every tenth of the contracts, and at the last one: enough to see a long import move.
void printProgress(int done, int total, int *lastTenth)
{
    // Integer division gives the tenth reached. With 40 contracts and lastTenth still 0, done 3
    // gives 0 and prints nothing, while done 4 gives 1 and prints 10%.
    const int tenth = total > 0 ? done * 10 / total : 10;
    if (tenth == *lastTenth && done != total)
        return;
    *lastTenth = tenth;
    printMessage(
        QStringLiteral("Importando: %1 de %2 contratos (%3%).").arg(done).arg(total).arg(done * 100 / total));
}

QCoro::Task<int> importDocument(ParsedArguments arguments, CommandScope::Choice choice)
{
    // The document first: one that cannot be read costs neither the keychain nor the backend.
    const QString file = arguments.positional(QStringLiteral("ARQUIVO"));
    const openapi::OpenapiDocumentReader::Result read = openapi::OpenapiDocumentReader::readFile(file);
    if (!read.document) {
        throw CommandFailure(
            exit_code::failed,
            QStringLiteral("%1\nNada foi importado.").arg(withVisibleControls(shownText(read.failure))));
    }

    const CommandScope scope = co_await CommandScope::open(std::move(choice));
    const ScopeContracts contracts = co_await scope.fetchContracts();
    const openapi::ImportPlan plan = openapi::ImportPlan::make(*read.document, contracts);
    // The preview goes to stdout in a real import too, while the notes about the run go to stderr,
    // so a script can read them apart.
    printResults(plan.previewLines());
    // Tested before the empty plan, so a dry run gives its own message even when there is nothing
    // to import.
    if (arguments.has(QStringLiteral("dry-run"))) {
        printMessage(QStringLiteral("Simulação (--dry-run): nada foi enviado ao varnholt_bff."));
        co_return exit_code::success;
    }
    if (plan.isEmpty()) {
        printMessage(QStringLiteral("Nada a importar: %1 já tem o que o documento descreve.")
                         .arg(consoleQuoted(scope.title)));
        co_return exit_code::success;
    }

    openapi::ImportRun run(scope.client, plan);
    int lastTenth = 0;
    // The lambda holds a reference to lastTenth, which lives in this coroutine's frame and so
    // lasts through the co_await below.
    QObject::connect(&run, &openapi::ImportRun::progressChanged, &run,
                     [&lastTenth](int done, int total) { printProgress(done, total, &lastTenth); });
    const TerminationSignals stop;
    // Cancelling does not leave this function: the co_await below still has to finish and hand
    // back the summary, whose cancelled flag then decides the exit code.
    QObject::connect(&stop, &TerminationSignals::received, &run, [&run] {
        printMessage(QStringLiteral("Cancelando: os contratos já enviados ficam."));
        run.cancel();
    });
    openapi::ImportSummary summary = co_await run.run();

    // The failures carry the backend's texts, and the contracts' names from the document.
    for (QString &failure : summary.failures)
        failure = withVisibleControls(failure);
    printResult(summary.text());
    // Code 0 needs a run with no failure that was not cancelled. One failure among 20 contracts
    // gives 1, and so does a cancelled run without failures, although what was already sent stays.
    co_return summary.failures.isEmpty() && !summary.cancelled ? exit_code::success : exit_code::failed;
}

} // namespace

Subcommand importCommand()
{
    return {
        QStringLiteral("import"),
        QStringLiteral("Importa um documento OpenAPI 3.0/3.1 num escopo (--dry-run só mostra o que faria)."),
        [](const QStringList &arguments) {
            return CommandScope::run(importParser(), arguments, &importDocument);
        }};
}

} // namespace vek::app

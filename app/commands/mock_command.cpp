/*
 * Runs a local HTTP server that answers with the examples of one scope until SIGINT or SIGTERM
 * arrives. CommandScope::run() gets the parser built here and the coroutine serveScope(), which
 * binds the port, opens the scope, fetches its contracts, hands them to the server and only then
 * prints the address. From there on the server's logged signal feeds logLine(), while the
 * coroutine stays suspended until TerminationSignals wakes it.
 */
#include "app/commands/mock_command.h"

#include "app/commands/command_failure.h"
#include "app/commands/command_scope.h"
#include "app/commands/console_output.h"
#include "app/commands/exit_code.h"
#include "app/commands/termination_signals.h"
#include "mock/mock_server.h"

#include <QCoroSignal>
#include <QLocale>

namespace vek::app {

namespace {

// Adds up the examples over the contracts for the start line: two contracts with 3 and 0 examples
// give 3.
qsizetype exampleCount(const ScopeContracts &scope)
{
    qsizetype count = 0;
    for (const ContractWithExamples &entry : scope.contracts)
        count += entry.examples.size();
    return count;
}

CommandLineParser mockParser()
{
    const QString description = QStringLiteral(
        "Serve os exemplos dos contratos do escopo por HTTP, só neste computador, até Ctrl+C ou SIGTERM.\n"
        "Mostra o endereço e uma linha por pedido: hora (UTC), método, caminho, status, contrato e exemplo\n"
        "escolhidos, e o tempo da resposta. Usa a sessão salva pela janela: nenhuma senha é pedida.");
    CommandLineParser parser = CommandScope::parser(QStringLiteral("mock"), description);
    parser.addOption(
        {.names = {QStringLiteral("port")},
         .valueName = QStringLiteral("N"),
         .description = QStringLiteral("A porta (0: qualquer livre). Sem ela, 4010 ou a próxima livre."),
         .check = [](const QString &typed) {
             // An empty string accepts the value; any other text is the reason it is refused. Both
             // this check and serveScope() read the port with portFromText(), so they agree on
             // what a port is.
             return mock::portFromText(typed)
                        ? QString()
                        : QStringLiteral("%1, não %2.").arg(mock::portRuleText(), typed);
         }});
    parser.addOption({.names = {QStringLiteral("host")},
                      .valueName = QStringLiteral("ENDEREÇO"),
                      .description = QStringLiteral(
                          "127.0.0.1 (o padrão) ou ::1; nenhum endereço fora deste computador.")});
    parser.addHelpOption();
    return parser;
}

QString logLine(const mock::MockLogEntry &entry)
{
    QString chosen;
    if (entry.contractName.isEmpty())
        chosen = QStringLiteral("(nenhum contrato)");
    else if (entry.exampleName.isEmpty())
        chosen = consoleQuoted(entry.contractName);
    else
        chosen = QStringLiteral("%1 / %2").arg(consoleQuoted(entry.contractName),
                                               consoleQuoted(entry.exampleName));
    // The time is in UTC, and microseconds become milliseconds with one decimal in the default
    // locale, which runApplication() sets to US English: 12345 prints as 12.3 ms and 1234567 as
    // 1,234.6 ms.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 ms")
        .arg(entry.time.toUTC().toString(Qt::ISODateWithMs), consoleText(entry.method),
             consoleText(entry.path))
        .arg(entry.status)
        .arg(chosen, QLocale().toString(double(entry.microseconds) / 1000.0, 'f', 1));
}

// Takes its parameters by value: the coroutine outlives the call that starts it, and a reference
// could dangle after the first co_await.
QCoro::Task<int> serveScope(ParsedArguments arguments, CommandScope::Choice choice)
{
    mock::MockServerOptions options;
    if (arguments.has(QStringLiteral("host")))
        options.host = arguments.value(QStringLiteral("host"));
    // Without --port the options keep their defaults. The dereference below relies on the parser's
    // check having refused text that portFromText() cannot read.
    if (arguments.has(QStringLiteral("port"))) {
        // A port asked for by number is that port or a failure, never a neighbour the user did not ask for.
        options.port = *mock::portFromText(arguments.value(QStringLiteral("port")));
        options.nextFreePort = false;
    }

    // Listening first: an address that is not this computer's, or a port that cannot be had, is
    // refused before the keychain or the backend is asked anything.
    mock::MockServer server;
    if (!server.start(options))
        throw CommandFailure(exit_code::failed, consoleText(server.errorText()));

    const CommandScope scope = co_await CommandScope::open(std::move(choice));
    const ScopeContracts contracts = co_await scope.fetchContracts();
    // The address is printed once these contracts are what the server answers with.
    auto scopeServed = qCoro(&server, &mock::MockServer::scopeServed);
    // The wait for scopeServed is set up before this call, so that a signal emitted at once is not
    // missed.
    server.setScope(contracts.contracts);
    co_await std::move(scopeServed);

    QObject::connect(&server, &mock::MockServer::logged, &server,
                     [](const QList<mock::MockLogEntry> &entries) {
                         for (const mock::MockLogEntry &entry : entries)
                             printResult(logLine(entry));
                     });
    // The signals are taken over only now; until here Ctrl+C keeps the effect it had. The wait
    // exists before the address is printed, so a stop right after that line is still seen.
    TerminationSignals stop;
    auto stopped = qCoro(&stop, &TerminationSignals::received);
    printResult(QStringLiteral("Servindo %1 (%2 contratos, %3 exemplos) em %4")
                    .arg(consoleQuoted(scope.title))
                    .arg(contracts.contracts.size())
                    .arg(exampleCount(contracts))
                    .arg(server.url()));
    printMessage(QStringLiteral("Ctrl+C para parar."));
    co_await std::move(stopped);
    server.stop();
    printMessage(QStringLiteral("Servidor de exemplos parado."));
    co_return exit_code::success;
}

} // namespace

Subcommand mockCommand()
{
    // The parser is built inside the lambda, when the command runs, because applicationCommands()
    // creates this entry for every start.
    return {
        QStringLiteral("mock"), QStringLiteral("Serve os exemplos de um escopo por HTTP neste computador."),
        [](const QStringList &arguments) { return CommandScope::run(mockParser(), arguments, &serveScope); }};
}

} // namespace vek::app

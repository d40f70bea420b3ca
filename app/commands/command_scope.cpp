/*
 * Carries a scope command from its arguments to its exit code. run parses, answers help and
 * mistakes at once, and otherwise starts the body on the event loop under finish, which turns the
 * body's result or exception into an exit code and stops the loop. The body calls open, which goes
 * from workspace name to key, cached token, client and project, each step needing the one before.
 * Failures travel as CommandFailure exceptions, with code 3 for what a new sign-in can mend and
 * code 1 for the other failures raised here.
 */
#include "app/commands/command_scope.h"

#include "app/commands/command_call.h"
#include "app/commands/command_failure.h"
#include "app/commands/console_output.h"
#include "app/commands/exit_code.h"
#include "app/storage/workspace_store.h"
#include "core/failure.h"

#include <QCoreApplication>
#include <QTimer>

#include <exception>

namespace vek::app {

namespace {

QString signInAdvice(const QString &workspace)
{
    return QStringLiteral(
               "Entre no workspace %1 na janela do Varnholt Vek (varnholt-vek, sem argumentos) e rode "
               "o comando de novo.")
        .arg(consoleQuoted(workspace));
}

QString quotedList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << consoleQuoted(name);
    return quoted.join(QStringLiteral(", "));
}

// A failure of the store (the workspaces file, the keychain) as a command's failure.
CallFailureWording storeFailure(const QString &what)
{
    // The refused flag is left unread: a store failure ends with code 1 whatever its kind. The
    // text is captured by value because the wording outlives this function's parameter.
    return [what](const FailedCall &failed) {
        return CommandFailure(exit_code::failed, QStringLiteral("%1: %2").arg(what, failed.reason));
    };
}

// Runs the body's task to its end and leaves the event loop with its exit code.
QCoro::Task<> finish(CommandLineParser parser, QCoro::Task<int> task, int *exitCode)
{
    // Whatever the body throws has to end here, since the exit() below is what lets run return; an
    // exception that got past would leave the loop running.
    try {
        *exitCode = co_await std::move(task);
    } catch (const CommandFailure &failure) {
        *exitCode = failure.exitCode();
        // A body can still find an argument wrong after parsing. With code 2 its message goes
        // through the same mistakeText that run uses for a parse mistake.
        printMessage(failure.exitCode() == exit_code::wrongArguments ? parser.mistakeText(failure.message())
                                                                     : failure.message());
    } catch (...) {
        *exitCode = exit_code::failed;
        // A CommandFailure is printed as it stands because its outside texts were already treated.
        // Other exceptions carry raw text, so it is cut to one printable line here.
        printMessage(consoleText(failureText(std::current_exception())));
    }
    QCoreApplication::exit(*exitCode);
}

} // namespace

CommandLineParser CommandScope::parser(const QString &command, const QString &description)
{
    CommandLineParser parser(command, description);
    parser.addOption(
        {.names = {QStringLiteral("workspace")},
         .valueName = QStringLiteral("NOME"),
         .description = QStringLiteral("O workspace salvo, pelo nome que a lista de workspaces mostra."),
         .requiredFor = QStringLiteral("o workspace salvo a usar")});
    // An empty project name is reported as a mistake in the arguments instead of reaching the
    // project search in open. An empty result means the name is accepted.
    const auto notEmpty = [](const QString &name) {
        return name.isEmpty() ? QStringLiteral("O nome do projeto em --project está vazio.") : QString();
    };
    parser.addExclusiveGroup(QStringLiteral("o escopo"),
                             {{.names = {QStringLiteral("project")},
                               .valueName = QStringLiteral("NOME"),
                               .description = QStringLiteral("Os contratos deste projeto."),
                               .check = notEmpty},
                              {.names = {QStringLiteral("common")},
                               .description = QStringLiteral("Os contratos comuns a todos os projetos.")}});
    parser.addHelpSection(
        QStringLiteral("Códigos de saída:"),
        {
            {QString::number(exit_code::success), QStringLiteral("feito")},
            {QString::number(exit_code::failed),
             QStringLiteral("arquivo, workspace ou projeto inacessível, ou falha do varnholt_bff")},
            {QString::number(exit_code::wrongArguments), QStringLiteral("argumentos errados")},
            {QString::number(exit_code::signInNeeded),
             QStringLiteral("sem sessão válida: entre no workspace na janela do Varnholt Vek")},
        });
    return parser;
}

CommandScope::Choice CommandScope::choiceFrom(const ParsedArguments &arguments)
{
    // A missing --project is what stands for the common contracts, so the --common flag itself is
    // not read here.
    Choice choice{arguments.value(QStringLiteral("workspace")), std::nullopt};
    if (arguments.has(QStringLiteral("project")))
        choice.project = arguments.value(QStringLiteral("project"));
    return choice;
}

QCoro::Task<CommandScope> CommandScope::open(Choice choice)
{
    WorkspaceStore store;
    const CallFailureWording unreadable =
        storeFailure(QStringLiteral("Os workspaces salvos não puderam ser lidos"));
    const WorkspaceLoadResult loaded = co_await commandCall(store.loadAll(), unreadable);

    QList<Workspace> named;
    QStringList names;
    // The loop does not stop at a match: names is needed whole for the message, and a second
    // workspace of the same name has to be found. Names are compared exactly, so "Dev" does not
    // match "dev".
    for (const Workspace &workspace : std::as_const(loaded.workspaces)) {
        names << workspace.name;
        if (workspace.name == choice.workspace)
            named << workspace;
    }
    if (named.isEmpty()) {
        throw CommandFailure(
            exit_code::failed,
            names.isEmpty()
                ? QStringLiteral("Não há workspace salvo chamado %1: nenhum workspace foi salvo ainda.")
                      .arg(consoleQuoted(choice.workspace))
                : QStringLiteral("Não há workspace salvo chamado %1. Os salvos são: %2.")
                      .arg(consoleQuoted(choice.workspace), quotedList(names)));
    }
    // Taking the first of two could send an import to the wrong backend, so a doubtful name ends
    // the command just as an unknown one does.
    if (named.size() > 1) {
        throw CommandFailure(
            exit_code::failed,
            QStringLiteral("Há %1 workspaces salvos chamados %2: não há como saber qual usar.")
                .arg(named.size())
                .arg(consoleQuoted(choice.workspace)));
    }
    const Workspace workspace = named.constFirst();

    const CallFailureWording keychainFailure =
        storeFailure(QStringLiteral("O cofre de senhas do sistema, onde ficam a Varnholt Key e a sessão do "
                                    "workspace, não pôde ser consultado"));
    const std::optional<QString> key =
        co_await commandCall(store.readVarnholtKey(workspace.id), keychainFailure);
    std::optional<QString> token;
    // The token is read only when there is a key. An absent key and an empty one are treated alike
    // and end with code 1, while a key without a token ends with code 3 and the advice to sign in.
    if (key && !key->isEmpty())
        token = co_await commandCall(store.readCachedToken(workspace.id), keychainFailure);
    if (!key || key->isEmpty())
        throw CommandFailure(exit_code::failed, WorkspaceStore::missingKeyMessage());
    if (!token || token->isEmpty()) {
        throw CommandFailure(exit_code::signInNeeded,
                             QStringLiteral("Não há sessão salva para o workspace %1.\n%2")
                                 .arg(consoleQuoted(workspace.name), signInAdvice(workspace.name)));
    }

    CommandScope scope;
    scope.workspaceName = workspace.name;
    scope.client = VekClient(workspace.baseUrl, *key, std::nullopt, *token);

    // The projects answer for the session too: every later request would be refused the same way.
    const CallFailureWording sessionFailure = [&workspace](const FailedCall &failed) {
        // commandCall sets refused only for a VekException. With the saved token in use that is
        // read as a bad session and gives code 3; a backend that cannot be reached gives code 1
        // and a message with its address.
        if (failed.refused) {
            return CommandFailure(
                exit_code::signInNeeded,
                QStringLiteral("O varnholt_bff recusou a sessão salva do workspace %1 (ela pode ter "
                               "expirado): %2\n%3")
                    .arg(consoleQuoted(workspace.name), failed.reason, signInAdvice(workspace.name)));
        }
        return CommandFailure(exit_code::failed,
                              QStringLiteral("Não foi possível falar com o varnholt_bff em %1: %2")
                                  .arg(consoleText(workspace.baseUrl), failed.reason));
    };
    const QList<VekProject> projects = co_await commandCall(scope.client.getProjects(), sessionFailure);

    // Decided after getProjects has answered, so --common has its session checked as well.
    // projectId stays empty, which is what marks the common contracts.
    if (!choice.project) {
        scope.title = commonScopeTitle();
        co_return scope;
    }
    QStringList projectNames;
    QList<VekProject> matches;
    for (const VekProject &project : std::as_const(projects)) {
        projectNames << project.name;
        if (project.name == *choice.project)
            matches << project;
    }
    // Exactly one match may go on. With none the message lists the projects there are; with two or
    // more it gives their number, since the name alone cannot choose an id.
    if (matches.size() != 1) {
        throw CommandFailure(
            exit_code::failed,
            matches.isEmpty()
                ? QStringLiteral("O workspace %1 não tem projeto chamado %2. Os projetos são: %3.")
                      .arg(consoleQuoted(workspace.name), consoleQuoted(*choice.project),
                           projectNames.isEmpty() ? QStringLiteral("(nenhum)") : quotedList(projectNames))
                : QStringLiteral("O workspace %1 tem %2 projetos chamados %3: não há como saber qual usar.")
                      .arg(consoleQuoted(workspace.name))
                      .arg(matches.size())
                      .arg(consoleQuoted(*choice.project)));
    }
    scope.projectId = matches.constFirst().id;
    scope.title = matches.constFirst().name;
    co_return scope;
}

// The coroutine reads members of this scope, so the scope has to stay alive until the task is
// done, as it does when a body keeps it in a local variable across the co_await.
QCoro::Task<ScopeContracts> CommandScope::fetchContracts() const
{
    const CallFailureWording unread = [title = title](const FailedCall &failed) {
        return CommandFailure(exit_code::failed,
                              QStringLiteral("Os contratos de %1 não puderam ser lidos: %2")
                                  .arg(consoleQuoted(title), failed.reason));
    };
    co_return co_await commandCall(ScopeContracts::fetch(client, projectId, title), unread);
}

int CommandScope::run(const CommandLineParser &parser, const QStringList &arguments, Body body)
{
    const ParsedArguments read = parser.parse(arguments);
    // Help is looked at before mistake, so it wins when both are set. Neither answer needs the
    // event loop.
    if (read.help) {
        printResult(parser.helpText());
        return exit_code::success;
    }
    if (!read.mistake.isEmpty()) {
        printMessage(parser.mistakeText(read.mistake));
        return exit_code::wrongArguments;
    }

    // Starts as a failure, so a loop ended by anything but finish is not reported as success. The
    // timer's lambda holds references to this and other locals, which stay valid while exec()
    // below is running.
    int exitCode = exit_code::failed;
    // Started from the running loop, so that a body that ends before its first wait still finds a
    // loop to leave.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [&] { finish(parser, body(read, choiceFrom(read)), &exitCode); });
    QCoreApplication::exec();
    return exitCode;
}

} // namespace vek::app

#include "app/commands/command_scope.h"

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
QString storeFailureText(const QString &what, std::exception_ptr failure)
{
    return QStringLiteral("%1: %2").arg(what, consoleText(failureText(failure)));
}

// Runs the body's task to its end and leaves the event loop with its exit code.
QCoro::Task<> finish(CommandSyntax syntax, QCoro::Task<int> task, int *exitCode)
{
    try {
        *exitCode = co_await std::move(task);
    } catch (const CommandFailure &failure) {
        *exitCode = failure.exitCode();
        printMessage(failure.exitCode() == exit_code::wrongArguments ? syntax.mistakeText(failure.message())
                                                                     : failure.message());
    } catch (...) {
        *exitCode = exit_code::failed;
        printMessage(consoleText(failureText(std::current_exception())));
    }
    QCoreApplication::exit(*exitCode);
}

} // namespace

QList<CommandOption> CommandScope::options()
{
    return {
        {QStringLiteral("workspace"), QStringLiteral("NOME"),
         QStringLiteral("O workspace salvo, pelo nome que a lista de workspaces mostra.")},
        {QStringLiteral("project"), QStringLiteral("NOME"), QStringLiteral("Os contratos deste projeto.")},
        {QStringLiteral("common"), QString(), QStringLiteral("Os contratos comuns a todos os projetos.")},
    };
}

std::optional<CommandScope::Choice> CommandScope::choiceFrom(const CommandArguments &arguments,
                                                             QString *mistake)
{
    if (!arguments.has(QStringLiteral("workspace")) ||
        arguments.value(QStringLiteral("workspace")).isEmpty()) {
        *mistake = QStringLiteral("Falta --workspace <NOME>: o workspace salvo a usar.");
        return std::nullopt;
    }
    const bool project = arguments.has(QStringLiteral("project"));
    const bool common = arguments.has(QStringLiteral("common"));
    if (project == common) {
        *mistake = project ? QStringLiteral("Use --project ou --common, não os dois.")
                           : QStringLiteral("Falta o escopo: --project <NOME> ou --common.");
        return std::nullopt;
    }
    if (project && arguments.value(QStringLiteral("project")).isEmpty()) {
        *mistake = QStringLiteral("O nome do projeto em --project está vazio.");
        return std::nullopt;
    }
    Choice choice{arguments.value(QStringLiteral("workspace")), std::nullopt};
    if (project)
        choice.project = arguments.value(QStringLiteral("project"));
    return choice;
}

QCoro::Task<CommandScope> CommandScope::open(Choice choice)
{
    WorkspaceStore store;
    // Awaited outside the catch: a coroutine may not await inside a handler.
    std::exception_ptr failure;
    WorkspaceLoadResult loaded;
    try {
        loaded = co_await store.loadAll();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw CommandFailure(
            exit_code::failed,
            storeFailureText(QStringLiteral("Os workspaces salvos não puderam ser lidos"), failure));

    QList<Workspace> named;
    QStringList names;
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
    if (named.size() > 1) {
        throw CommandFailure(
            exit_code::failed,
            QStringLiteral("Há %1 workspaces salvos chamados %2: não há como saber qual usar.")
                .arg(named.size())
                .arg(consoleQuoted(choice.workspace)));
    }
    const Workspace workspace = named.constFirst();

    std::optional<QString> key;
    std::optional<QString> token;
    try {
        key = co_await store.readVarnholtKey(workspace.id);
        if (key && !key->isEmpty())
            token = co_await store.readCachedToken(workspace.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        throw CommandFailure(
            exit_code::failed,
            storeFailureText(
                QStringLiteral("O cofre de senhas do sistema, onde ficam a Varnholt Key e a sessão do "
                               "workspace, não pôde ser consultado"),
                failure));
    }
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
    QList<VekProject> projects;
    bool refused = false;
    try {
        projects = co_await scope.client.getProjects();
    } catch (const VekException &) {
        failure = std::current_exception();
        refused = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (refused) {
        throw CommandFailure(
            exit_code::signInNeeded,
            QStringLiteral("O varnholt_bff recusou a sessão salva do workspace %1 (ela pode ter "
                           "expirado): %2\n%3")
                .arg(consoleQuoted(workspace.name), consoleText(failureText(failure)),
                     signInAdvice(workspace.name)));
    }
    if (failure) {
        throw CommandFailure(exit_code::failed,
                             QStringLiteral("Não foi possível falar com o varnholt_bff em %1: %2")
                                 .arg(consoleText(workspace.baseUrl), consoleText(failureText(failure))));
    }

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

QCoro::Task<ScopeContracts> CommandScope::fetchContracts() const
{
    std::exception_ptr failure;
    try {
        co_return co_await ScopeContracts::fetch(client, projectId, title);
    } catch (...) {
        failure = std::current_exception();
    }
    throw CommandFailure(exit_code::failed,
                         QStringLiteral("Os contratos de %1 não puderam ser lidos: %2")
                             .arg(consoleQuoted(title), consoleText(failureText(failure))));
}

int CommandScope::run(const CommandSyntax &syntax, const QStringList &arguments, Body body)
{
    const CommandArguments read = CommandArguments::read(syntax, arguments);
    if (read.help) {
        printResult(syntax.helpText());
        return exit_code::success;
    }
    QString mistake = read.mistake;
    std::optional<Choice> choice;
    if (mistake.isEmpty())
        choice = choiceFrom(read, &mistake);
    if (!choice) {
        printMessage(syntax.mistakeText(mistake));
        return exit_code::wrongArguments;
    }

    int exitCode = exit_code::failed;
    // Started from the running loop, so that a body that ends before its first wait still finds a
    // loop to leave.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [&] { finish(syntax, body(read, *choice), &exitCode); });
    QCoreApplication::exec();
    return exitCode;
}

} // namespace vek::app

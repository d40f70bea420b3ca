#pragma once

#include "app/shell/command_line_parser.h"
#include "backend/client/vek_client.h"
#include "backend/reads/scope_contracts.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace vek::app {

// What the commands that work on one scope of a saved workspace share (export, import, mock):
// the options that name the scope, finding the workspace, its key and its cached session, the
// project by name, the client, and turning every failure into a message and an exit code.
//
//     Subcommand{u"export"_qs, summary, [](const QStringList &arguments) {
//         return CommandScope::run(exportParser(), arguments, &exportScope); }};
//     QCoro::Task<int> exportScope(ParsedArguments arguments, CommandScope::Choice choice)
//     {
//         const CommandScope scope = co_await CommandScope::open(choice);
//         ...
//
// The password is never asked for: a command uses the session the window left in the keychain,
// and without one it says to sign in there (exit code 3).
struct CommandScope
{
    // The workspace and scope the arguments name.
    struct Choice
    {
        QString workspace;
        std::optional<QString> project; // none: the contracts common to all projects (--common)
    };

    QString workspaceName;
    VekClient client;                 // bound to the cached session
    std::optional<QString> projectId; // none: the common contracts
    QString title;                    // the project's name, or commonScopeTitle()

    // A command's parser with what every scope's command takes: --workspace, and --project or
    // --common; its help ends with the exit codes. The command declares its own options after
    // these, and then the help option.
    static CommandLineParser parser(const QString &command, const QString &description);
    // What --workspace, --project and --common name, in arguments the parser read without a mistake.
    static Choice choiceFrom(const ParsedArguments &arguments);

    // Finds the workspace by name among the saved ones, reads its key and cached session from the
    // keychain and checks the session with the backend by listing the projects, which names the
    // project too. Throws CommandFailure: a name that is not there (1), a keychain that cannot be
    // reached (1), a backend that cannot be reached (1), no session or a refused one (3).
    static QCoro::Task<CommandScope> open(Choice choice);

    // Every contract of the scope with their examples. Throws CommandFailure (1).
    QCoro::Task<ScopeContracts> fetchContracts() const;

    // A command's body: runs once the arguments are read, on the event loop; gives the exit code
    // or throws (CommandFailure; any other failure is printed and exits with 1).
    using Body = QCoro::Task<int> (*)(ParsedArguments arguments, Choice choice);

    // The whole run of a command: reads the arguments (--help prints the parser's help; a mistake
    // prints why and gives 2), then runs the body on the QCoreApplication's event loop until it
    // ends, printing its failure. Returns the exit code.
    static int run(const CommandLineParser &parser, const QStringList &arguments, Body body);
};

} // namespace vek::app

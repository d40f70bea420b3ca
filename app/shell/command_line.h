#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vek::app {

// What a start that opens the window takes from the command line.
struct StartOptions
{
    // The address the sign-in gate's URL field starts with; empty keeps the default.
    QString backendUrl;
};

// A command that opens no window (varnholt-vek NAME ARGUMENTS...): named by the first argument, and
// run on a QCoreApplication, so that it works on a console without a display. It reads its own
// arguments, --help among them.
struct Subcommand
{
    QString name;
    // One line for the application's --help.
    QString summary;
    // Runs with the arguments after the name once the QCoreApplication exists; gives the exit code.
    std::function<int(const QStringList &arguments)> run;
};

// The commands of this build: export, import and mock (app/commands/).
QList<Subcommand> applicationCommands();

// What the command line asks for: a start with options, a command with its arguments, or an exit
// with a code and the texts to print (the help, the version, or what is wrong with the arguments).
struct CommandLine
{
    std::optional<StartOptions> start;
    std::optional<Subcommand> command;
    QStringList commandArguments;
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
};

// Reads the arguments (the program's name first) as they are before any application object
// exists, so that everything is decided without a display: a command named first; otherwise the
// options, among which the window system's own (-platform, -style, …) are let through for
// QGuiApplication to take. Anything else is a mistake (exit code 2). --help and --version win over
// a mistake in the options.
CommandLine parseCommandLine(const QStringList &arguments,
                             const QList<Subcommand> &commands = applicationCommands());

} // namespace vek::app

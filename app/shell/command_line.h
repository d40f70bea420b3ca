#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vek::app {

// What a start that opens the window takes from the command line.
struct StartOptions
{
    // The address the sign-in gate's URL field starts with; empty keeps the default.
    QString backendUrl;
};

// What the command line asks for: a start with options, or an exit with a code and the texts to
// print (the help, the version, or what is wrong with the arguments).
struct CommandLine
{
    std::optional<StartOptions> start;
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
};

// Reads the arguments (the program's name first). Qt's own options (-platform, -style, …) must
// already be taken out, as QGuiApplication does: anything this application does not know is a
// mistake here. --help and --version win over any mistake.
CommandLine parseCommandLine(const QStringList &arguments);

// True when the arguments ask for --help or --version, whatever else they hold (Qt's own options
// included): those two are answered before any window system is reached, so that they work on a
// console without a display.
bool asksForInformationOnly(const QStringList &arguments);

} // namespace vek::app

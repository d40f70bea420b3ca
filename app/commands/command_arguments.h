#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vek::app {

// One option of a command: "--out <ARQUIVO>", or a flag such as "--dry-run".
struct CommandOption
{
    QString name;      // without the dashes
    QString valueName; // empty: a flag, which takes no value
    QString description;
};

// What a command takes, and how its --help tells it.
struct CommandSyntax
{
    QString name;        // "export"
    QString synopsis;    // what follows the name on the usage line
    QString description; // a paragraph, lines already broken
    QList<CommandOption> options;
    // The one argument without dashes the command takes ("ARQUIVO"); empty when it takes none.
    QString argumentName;
    QString argumentDescription;

    // "Uso: varnholt-vek NAME SYNOPSIS", the description, the options (--help last) and what the
    // exit codes mean.
    QString helpText() const;
    // What a mistake in the arguments prints: the mistake, and where the help is.
    QString mistakeText(const QString &mistake) const;
};

// A command's arguments as read against its syntax. Options are spelt "--name value" or
// "--name=value", each at most once; "--" ends the options; -h and --help ask for the help, which
// wins over any mistake.
struct CommandArguments
{
    QHash<QString, QString> options; // by name; a flag's value is empty
    std::optional<QString> argument;
    bool help = false;
    QString mistake; // the first one, in Portuguese; empty when there is none

    bool has(const QString &name) const { return options.contains(name); }
    QString value(const QString &name) const { return options.value(name); }

    static CommandArguments read(const CommandSyntax &syntax, const QStringList &arguments);
};

} // namespace vek::app

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace vek::app {

// One option: "--out <ARQUIVO>", a flag such as "--dry-run", or one with a short name as well
// ("-h, --help").
struct CommandLineOption
{
    // Without dashes, the short one first. The last is the name the parsed arguments know it by.
    QStringList names{};
    QString valueName{};   // empty: a flag, which takes no value
    QString description{}; // empty: left out of the help and the usage line (Qt's window options)
    // Set: the option must be given, with a value that is not empty, or the mistake is
    // "Falta --out <ARQUIVO>: " and this ("o arquivo a escrever").
    QString requiredFor{};
    // The mistake in a value given ("A porta deve ser…"), or an empty text for a good one.
    std::function<QString(const QString &value)> check{};
    // Only for Qt's window options, some of which QGuiApplication takes in one form alone.
    bool valueAfterEquals = true;
    bool valueAsNextArgument = true;
};

// The arguments as a CommandLineParser read them.
struct ParsedArguments
{
    bool help = false;                   // -h or --help: the help is printed whatever else was wrong
    QString mistake;                     // the first one, in Portuguese; empty when there is none
    QHash<QString, QString> options;     // by the option's last name; a flag's value is empty
    QHash<QString, QString> positionals; // by the argument's name ("ARQUIVO")
    // A command named first (varnholt-vek export …), and every argument after its name, unread.
    std::optional<QString> command;
    QStringList commandArguments;

    bool has(const QString &name) const { return options.contains(name); }
    QString value(const QString &name) const { return options.value(name); }
    QString positional(const QString &name) const { return positionals.value(name); }
};

// The command line of varnholt-vek, its own or one command's: what it takes, declared once, from
// which both the reading and the help are made. Every command line is read the same way: an
// option's value after "=" or as the next argument, "--" ending the options, "-" and any word
// without a dash being a positional argument, the first mistake being the one told, and -h or
// --help winning over any mistake. Everything is in Portuguese, with none of QCommandLineParser's
// English words.
class CommandLineParser
{
public:
    enum class Spelling
    {
        // "-h" for a one-letter name, "--name" for a longer one; each option given at most once.
        Strict,
        // As Qt's own options: one dash or two before any name, and an option given again
        // replaces its value. The window start reads Qt's options this way to let them through.
        Qt,
    };

    // command: the command's name ("export"), or empty for the application's own options.
    explicit CommandLineParser(QString command, QString description, Spelling spelling = Spelling::Strict);

    // What follows the name on the usage line; made from the declarations unless set.
    void setSynopsis(const QString &synopsis) { m_synopsis = synopsis; }

    // Everything below is listed in the help and the usage line in the order it is declared.
    void addOption(CommandLineOption option);
    // -h, --help.
    void addHelpOption();
    // Options of which at most one may be given; when required, exactly one, or the mistake is
    // "Falta " what ": --project <NOME> ou --common.".
    void addExclusiveGroup(const QString &what, const QList<CommandLineOption> &options,
                           bool required = true);
    // An argument without dashes that must be given ("ARQUIVO").
    void addPositional(const QString &name, const QString &description);
    // A part of the help after the options: a heading and its table of two columns, or a note
    // alone when there are no rows.
    void addHelpSection(const QString &heading, const QList<std::pair<QString, QString>> &rows = {});
    // Commands, named by the first argument, which take every argument after their name; listed
    // in the help under heading.
    void addCommands(const QString &heading, const QList<std::pair<QString, QString>> &namesAndSummaries);

    // Reads the arguments (without the program's name).
    ParsedArguments parse(const QStringList &arguments) const;

    // "Uso: …", the description, the arguments and options, and the sections.
    QString helpText() const;
    // What a mistake in the arguments prints: the mistake, and where the help is.
    QString mistakeText(const QString &mistake) const;

private:
    struct Group
    {
        QString what;
        QList<qsizetype> members; // in m_options
        bool required = true;
    };
    struct Positional
    {
        QString name;
        QString description;
    };
    struct Section
    {
        QString heading;
        QList<std::pair<QString, QString>> rows;
    };
    // What the usage line shows and the final checks visit, in the order declared: an option (its
    // index in m_options), a group, or a positional argument.
    using Entry = std::variant<qsizetype, Group, Positional>;

    const CommandLineOption *optionTyped(const QString &typed) const;
    QString synopsis() const;
    QString usageName() const;
    // The checks once every argument is read: required options, exclusive groups, values.
    QString declaredMistake(const ParsedArguments &parsed) const;
    QString optionMistake(const CommandLineOption &option, const ParsedArguments &parsed) const;

    QString m_command;
    QString m_description;
    Spelling m_spelling;
    QString m_synopsis;
    QList<CommandLineOption> m_options;
    qsizetype m_helpOption = -1; // in m_options; -1: none
    QList<Entry> m_entries;
    QList<Positional> m_positionals;
    QList<Section> m_sections;
    QStringList m_commands;
};

} // namespace vek::app

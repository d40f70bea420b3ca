/*
 * Turns a list of declarations into a reader of arguments and a help text. The add functions fill
 * m_options, m_positionals and m_entries; parse() walks the arguments once against them, keeps the
 * first mistake, and then lets declaredMistake() check what was collected, while helpText() and
 * synopsis() print from the same lists. m_entries and m_helpOption refer to options by their index
 * in m_options, so options may be appended but not removed or reordered. Declarations count only
 * for calls made after them.
 */
#include "app/shell/command_line_parser.h"

#include <algorithm>

namespace vek::app {

namespace {

const QString programName = QStringLiteral("varnholt-vek");

// Rows of two columns, as the help lists arguments, options, commands and exit codes: what is
// typed, and what it does; each row indented and ended by a line break.
QString helpTable(const QList<std::pair<QString, QString>> &rows)
{
    // The left column is as wide as its longest text plus two blanks: with "-h, --help" (10
    // characters) as the longest, every text on the right starts after 2 + 12 characters.
    qsizetype width = 0;
    for (const auto &row : rows)
        width = std::max(width, row.first.size());
    QString text;
    for (const auto &[left, right] : rows)
        text += QStringLiteral("  ") + left.leftJustified(width + 2) + right + QLatin1Char('\n');
    return text;
}

QString dashed(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QString withValue(QString text, const CommandLineOption &option)
{
    if (!option.valueName.isEmpty())
        text += QStringLiteral(" <%1>").arg(option.valueName);
    return text;
}

// "-h, --help", "--url <URL>": as the help's table lists the option.
QString listed(const CommandLineOption &option)
{
    QStringList names;
    for (const QString &name : option.names)
        names << dashed(name);
    return withValue(names.join(QStringLiteral(", ")), option);
}

// "--project <NOME>": as the usage line and the mistakes name the option.
QString named(const CommandLineOption &option)
{
    return withValue(dashed(option.names.constLast()), option);
}

// "a ou b", "a, b ou c".
QString alternatives(const QStringList &texts)
{
    // An empty list has to leave here, since first(-1) and constLast() below need at least one
    // text.
    if (texts.size() < 2)
        return texts.join(QString());
    return texts.first(texts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" ou ") +
           texts.constLast();
}

} // namespace

CommandLineParser::CommandLineParser(QString command, QString description, Spelling spelling)
    : m_command(std::move(command)), m_description(std::move(description)), m_spelling(spelling)
{}

void CommandLineParser::addOption(CommandLineOption option)
{
    // The size before the append is the index the option is about to get, so these two lines
    // cannot change places.
    m_entries.append(m_options.size());
    m_options.append(std::move(option));
}

void CommandLineParser::addHelpOption()
{
    // Taken before addOption() for the same reason: afterwards the size would point one past the
    // help option.
    m_helpOption = m_options.size();
    addOption({.names = {QStringLiteral("h"), QStringLiteral("help")},
               .description = QStringLiteral("Mostra esta ajuda e sai.")});
}

void CommandLineParser::addExclusiveGroup(const QString &what, const QList<CommandLineOption> &options,
                                          bool required)
{
    // Members join m_options, so they are found and listed like any other option, but only the
    // group goes into m_entries. That way the usage line and the final checks meet each member
    // once, through its group.
    Group group{what, {}, required};
    for (const CommandLineOption &option : options) {
        group.members.append(m_options.size());
        m_options.append(option);
    }
    m_entries.append(std::move(group));
}

void CommandLineParser::addPositional(const QString &name, const QString &description)
{
    m_positionals.append({name, description});
    // Two copies with two uses: m_positionals is what parse() fills by position, m_entries gives
    // the place on the usage line.
    m_entries.append(m_positionals.constLast());
}

void CommandLineParser::addHelpSection(const QString &heading, const QList<std::pair<QString, QString>> &rows)
{
    m_sections.append({heading, rows});
}

void CommandLineParser::addCommands(const QString &heading,
                                    const QList<std::pair<QString, QString>> &namesAndSummaries)
{
    // With no commands the help gets no empty heading, and parse() goes on reading a first word
    // without a dash as a positional argument.
    if (namesAndSummaries.isEmpty())
        return;
    for (const auto &command : namesAndSummaries)
        m_commands << command.first;
    addHelpSection(heading, namesAndSummaries);
}

// The pointer goes into m_options and holds only until another option is added. When two options
// share a name, the one declared first is found.
const CommandLineOption *CommandLineParser::optionTyped(const QString &typed) const
{
    const auto found =
        std::find_if(m_options.cbegin(), m_options.cend(), [&](const CommandLineOption &option) {
            return std::any_of(option.names.cbegin(), option.names.cend(), [&](const QString &name) {
                if (m_spelling == Spelling::Strict)
                    return typed == dashed(name);
                // "-platform" is one of Qt's options, not eight letters: one dash or two, a name is a name.
                return typed.mid(typed.startsWith(QStringLiteral("--")) ? 2 : 1) == name;
            });
        });
    return found == m_options.cend() ? nullptr : &*found;
}

ParsedArguments CommandLineParser::parse(const QStringList &arguments) const
{
    ParsedArguments result;
    // A command is named first: whatever follows is its own to read.
    if (!m_commands.isEmpty() && !arguments.isEmpty() && !arguments.first().startsWith(QLatin1Char('-'))) {
        if (m_commands.contains(arguments.first())) {
            result.command = arguments.first();
            result.commandArguments = arguments.mid(1);
        } else {
            result.mistake = QStringLiteral("Comando desconhecido: %1").arg(arguments.first());
        }
        // The final checks are skipped, as they concern the application's own options. A --help
        // after the command's name stays in commandArguments and leaves result.help false.
        return result;
    }

    // Later mistakes are dropped but the loop goes on, so that a --help further along is still
    // found.
    const auto note = [&result](const QString &text) {
        if (result.mistake.isEmpty())
            result.mistake = text;
    };
    bool optionsEnded = false;
    qsizetype positionalsRead = 0;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Only the first "--" is swallowed; a second one is read as a positional argument.
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QStringLiteral("-")) {
            if (positionalsRead < m_positionals.size())
                result.positionals.insert(m_positionals.at(positionalsRead++).name, argument);
            else
                note(QStringLiteral("Argumento inesperado: %1").arg(argument));
            continue;
        }
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const bool withEquals = equals >= 0;
        // Without "=" the index is -1, and left(-1) gives the whole argument. "--url=a=b" is cut
        // at the first "=": typed is "--url" and the value is "a=b".
        const QString typed = argument.left(equals);
        const CommandLineOption *option = optionTyped(typed);
        if (!option) {
            // Whether an unknown option takes a value cannot be told, so the next argument is not
            // skipped: in "--foo bar", bar is read as a positional argument.
            note(QStringLiteral("Opção desconhecida: %1").arg(typed));
            continue;
        }
        // One key for all spellings of an option, so "-h" and "--help" count as the same one.
        // Given together in the strict spelling, the second is noted as a repeat, yet the first is
        // already stored and the help still wins.
        const QString &key = option->names.constLast();
        if (m_spelling == Spelling::Strict && result.options.contains(key)) {
            note(QStringLiteral("A opção %1 foi dada mais de uma vez.").arg(typed));
            continue;
        }
        const bool takesValue = !option->valueName.isEmpty();
        if (withEquals && !takesValue) {
            note(QStringLiteral("A opção %1 não leva valor.").arg(typed));
            continue;
        }
        if (withEquals && !option->valueAfterEquals) {
            note(QStringLiteral("A opção %1 leva o valor no argumento seguinte, sem \"=\".").arg(typed));
            continue;
        }
        if (!withEquals && takesValue && !option->valueAsNextArgument) {
            note(QStringLiteral("A opção %1 leva o valor depois de \"=\".").arg(typed));
            continue;
        }
        QString value;
        if (withEquals) {
            value = argument.mid(equals + 1);
        } else if (takesValue) {
            if (i + 1 == arguments.size()) {
                note(QStringLiteral("Falta o valor de %1.").arg(typed));
                continue;
            }
            // The next argument is taken whatever it looks like: "--out --help" gives "--help" as
            // the value of --out and does not ask for the help.
            value = arguments.at(++i);
        }
        result.options.insert(key, value);
    }
    // Arguments fill the positionals in order, so the first one not reached is the one missing.
    // Noted before the declared checks, it is told ahead of a missing required option.
    if (positionalsRead < m_positionals.size())
        note(QStringLiteral("Falta o argumento %1.").arg(m_positionals.at(positionalsRead).name));
    // An empty text from declaredMistake() leaves result.mistake empty, so no test is needed here.
    note(declaredMistake(result));
    // Help and a mistake can both be set; the caller has to look at help first for it to win.
    result.help = m_helpOption >= 0 && result.has(m_options.at(m_helpOption).names.constLast());
    return result;
}

QString CommandLineParser::optionMistake(const CommandLineOption &option, const ParsedArguments &parsed) const
{
    const QString &key = option.names.constLast();
    // value() is also empty for an option never given, so this one test covers both a missing
    // "--out" and an empty "--out=".
    if (!option.requiredFor.isEmpty() && parsed.value(key).isEmpty())
        return QStringLiteral("Falta %1: %2.").arg(named(option), option.requiredFor);
    // An optional option left out is not checked, so check never has to accept an empty text on
    // its account.
    if (option.check && parsed.has(key))
        return option.check(parsed.value(key));
    return {};
}

QString CommandLineParser::declaredMistake(const ParsedArguments &parsed) const
{
    // The order of declaration decides which mistake is told. Positional arguments match neither
    // branch, as parse() has already counted them.
    for (const Entry &entry : m_entries) {
        QString mistake;
        if (const qsizetype *option = std::get_if<qsizetype>(&entry)) {
            mistake = optionMistake(m_options.at(*option), parsed);
        } else if (const Group *group = std::get_if<Group>(&entry)) {
            QStringList given;
            QStringList all;
            for (const qsizetype member : group->members) {
                const CommandLineOption &option = m_options.at(member);
                all << named(option);
                if (parsed.has(option.names.constLast()))
                    given << dashed(option.names.constLast());
            }
            // Two given read "Use --project ou --common, não os dois."; three or more end in "só
            // um deles."
            if (given.size() > 1) {
                mistake = QStringLiteral("Use %1, %2.")
                              .arg(alternatives(given), given.size() == 2 ? QStringLiteral("não os dois")
                                                                          : QStringLiteral("só um deles"));
            } else if (given.isEmpty() && group->required) {
                mistake = QStringLiteral("Falta %1: %2.").arg(group->what, alternatives(all));
            }
            // Runs only when the group itself is in order. It visits the members not given too, so
            // a member with requiredFor would be demanded even when another was chosen; group
            // members have to leave it empty.
            for (qsizetype i = 0; mistake.isEmpty() && i < group->members.size(); ++i)
                mistake = optionMistake(m_options.at(group->members.at(i)), parsed);
        }
        if (!mistake.isEmpty())
            return mistake;
    }
    return {};
}

QString CommandLineParser::usageName() const
{
    return m_command.isEmpty() ? programName : programName + QLatin1Char(' ') + m_command;
}

QString CommandLineParser::synopsis() const
{
    if (!m_synopsis.isEmpty())
        return m_synopsis;
    QStringList parts;
    for (const Entry &entry : m_entries) {
        if (const qsizetype *index = std::get_if<qsizetype>(&entry)) {
            const CommandLineOption &option = m_options.at(*index);
            // The help option is missing from the usage line only; the table of options still
            // lists it.
            if (*index == m_helpOption || option.description.isEmpty())
                continue;
            // A required option stands bare, as "--out <ARQUIVO>", and an optional one in
            // brackets, as "[--url <URL>]".
            parts << (option.requiredFor.isEmpty() ? QStringLiteral("[%1]").arg(named(option))
                                                   : named(option));
        } else if (const Group *group = std::get_if<Group>(&entry)) {
            QStringList members;
            for (const qsizetype member : group->members)
                members << named(m_options.at(member));
            // Gives "(--project <NOME> | --common)" for a required group and the same in square
            // brackets for an optional one.
            parts << (group->required ? QStringLiteral("(%1)") : QStringLiteral("[%1]"))
                         .arg(members.join(QStringLiteral(" | ")));
        } else {
            parts << QStringLiteral("<%1>").arg(std::get<Positional>(entry).name);
        }
    }
    return parts.join(QLatin1Char(' '));
}

QString CommandLineParser::helpText() const
{
    QString text = QStringLiteral("Uso: %1 %2\n").arg(usageName(), synopsis());
    // The five blanks match the length of "Uso: ", so the form with a command lines up under the
    // first one.
    if (!m_commands.isEmpty())
        text += QStringLiteral("     %1 <comando> [argumentos]\n").arg(usageName());
    text += QStringLiteral("\n%1\n").arg(m_description);
    QList<std::pair<QString, QString>> rows;
    if (!m_positionals.isEmpty()) {
        for (const Positional &positional : m_positionals)
            rows.append({positional.name, positional.description});
        text +=
            m_positionals.size() == 1 ? QStringLiteral("\nArgumento:\n") : QStringLiteral("\nArgumentos:\n");
        text += helpTable(rows);
        // The list is used again for the options, which would otherwise repeat the positional
        // arguments.
        rows.clear();
    }
    for (const CommandLineOption &option : m_options) {
        if (!option.description.isEmpty())
            rows.append({listed(option), option.description});
    }
    text += QStringLiteral("\nOpções:\n") + helpTable(rows);
    for (const Section &section : m_sections)
        text += QLatin1Char('\n') + section.heading + QLatin1Char('\n') + helpTable(section.rows);
    return text;
}

QString CommandLineParser::mistakeText(const QString &mistake) const
{
    // The application's own help is one option away; a command's is asked of the command.
    if (m_command.isEmpty())
        return QStringLiteral("%1\nUse --help para ver as opções.\n").arg(mistake);
    return QStringLiteral("%1\nUse \"%2 --help\" para ver as opções.\n").arg(mistake, usageName());
}

} // namespace vek::app

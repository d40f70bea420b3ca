/*
 * Turns a command's declared syntax into its help page and reads the typed arguments against that
 * same syntax. Reading is a single left-to-right pass that does not stop at a mistake: it keeps
 * the first one's text and goes on, so a help option later on the line can still be seen. The
 * caller therefore has to look at help first and at mistake next, before it uses the options or
 * the argument.
 */
#include "app/commands/command_arguments.h"

#include "app/commands/exit_code.h"
#include "app/shell/command_line.h"

#include <algorithm>

namespace vek::app {

namespace {

QString spelling(const CommandOption &option)
{
    QString text = QStringLiteral("--") + option.name;
    if (!option.valueName.isEmpty())
        text += QStringLiteral(" <%1>").arg(option.valueName);
    return text;
}

} // namespace

QString CommandSyntax::helpText() const
{
    // The three texts go in through one arg() call, so a percent sign with a digit inside one of
    // them is not taken for a placeholder.
    QString text = QStringLiteral("Uso: varnholt-vek %1 %2\n\n%3\n").arg(name, synopsis, description);
    QList<std::pair<QString, QString>> rows;
    if (!argumentName.isEmpty()) {
        text += QStringLiteral("\nArgumento:\n");
        rows.append({argumentName, argumentDescription});
        text += helpTable(rows);
        rows.clear();
    }
    text += QStringLiteral("\nOpções:\n");
    for (const CommandOption &option : options)
        rows.append({spelling(option), option.description});
    rows.append({QStringLiteral("-h, --help"), QStringLiteral("Mostra esta ajuda e sai.")});
    text += helpTable(rows);
    text += QStringLiteral("\nCódigos de saída:\n");
    text += helpTable({
        {QString::number(exit_code::success), QStringLiteral("feito")},
        {QString::number(exit_code::failed),
         QStringLiteral("arquivo, workspace ou projeto inacessível, ou falha do varnholt_bff")},
        {QString::number(exit_code::wrongArguments), QStringLiteral("argumentos errados")},
        {QString::number(exit_code::signInNeeded),
         QStringLiteral("sem sessão válida: entre no workspace na janela do Varnholt Vek")},
    });
    return text;
}

QString CommandSyntax::mistakeText(const QString &mistake) const
{
    return QStringLiteral("%1\nUse \"varnholt-vek %2 --help\" para ver as opções.\n").arg(mistake, name);
}

CommandArguments CommandArguments::read(const CommandSyntax &syntax, const QStringList &arguments)
{
    CommandArguments result;
    // Only the first mistake is kept because it can cause others: in "--out a --out b" the
    // repeated --out is skipped without its value, so b is then read as an argument without
    // dashes.
    const auto note = [&result](const QString &text) {
        if (result.mistake.isEmpty())
            result.mistake = text;
    };
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        // A lone "-" counts as a plain argument, and after "--" so does everything else, for
        // example a file named "-x.yaml".
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QStringLiteral("-")) {
            if (syntax.argumentName.isEmpty() || result.argument)
                note(QStringLiteral("Argumento inesperado: %1").arg(argument));
            else
                result.argument = argument;
            continue;
        }
        if (argument == QStringLiteral("-h") || argument == QStringLiteral("--help")) {
            result.help = true;
            continue;
        }
        // With no equals sign indexOf gives -1, and left(-1) returns the whole text. The first
        // sign splits, so "--out=a=b" gives typed "--out" and the value "a=b".
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString typed = argument.left(equals);
        const auto match = std::find_if(
            syntax.options.cbegin(), syntax.options.cend(),
            [&typed](const CommandOption &option) { return QStringLiteral("--") + option.name == typed; });
        if (match == syntax.options.cend()) {
            note(QStringLiteral("Opção desconhecida: %1").arg(typed));
            continue;
        }
        if (result.options.contains(match->name)) {
            note(QStringLiteral("A opção %1 foi dada mais de uma vez.").arg(typed));
            continue;
        }
        QString value;
        if (match->valueName.isEmpty()) {
            if (equals >= 0) {
                note(QStringLiteral("A opção %1 não leva valor.").arg(typed));
                continue;
            }
        } else if (equals >= 0) {
            value = argument.mid(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like, and the increment keeps the loop
            // from reading it a second time.
            value = arguments.at(++i);
        } else {
            note(QStringLiteral("Falta o valor de %1.").arg(typed));
            continue;
        }
        result.options.insert(match->name, value);
    }
    // This also runs when help was asked for, so mistake can be set together with help.
    if (!syntax.argumentName.isEmpty() && !result.argument)
        note(QStringLiteral("Falta o argumento %1.").arg(syntax.argumentName));
    return result;
}

} // namespace vek::app

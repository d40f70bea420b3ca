/*
 * Writes the commands' output: each text is split into lines, its control characters are made
 * visible line by line, and the result is sent as one UTF-8 block that is flushed at once.
 */
#include "app/commands/console_output.h"

#include "core/shown_text.h"

#include <cstdio>

namespace vek::app {

namespace {

void print(std::FILE *stream, const QString &lines)
{
    QStringList parts = lines.split(QLatin1Char('\n'));
    // One closing line break is dropped because one is added back below, so "a" prints the same
    // with or without it.
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    for (QString &part : parts)
        part = withVisibleControls(part);
    const QByteArray bytes = (parts.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void printResult(const QString &lines)
{
    print(stdout, lines);
}

void printResults(const QStringList &lines)
{
    // An empty list would otherwise join to an empty text and print a blank line.
    if (!lines.isEmpty())
        print(stdout, lines.join(QLatin1Char('\n')));
}

void printMessage(const QString &lines)
{
    print(stderr, lines);
}

QString consoleText(const QString &text)
{
    return withVisibleControls(shownLine(text));
}

QString consoleQuoted(const QString &text)
{
    return quotedText(text, maxShownLineChars, QuoteMarks::Guillemets);
}

} // namespace vek::app

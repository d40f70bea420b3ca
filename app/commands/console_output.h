#pragma once

#include <QString>
#include <QStringList>

namespace vek::app {

// What the commands print. Results (summaries, previews, addresses, log lines) go to stdout,
// messages to stderr. Each call writes whole lines and flushes them, so that whoever reads the
// other end of a pipe sees a line as soon as it is written. Control characters other than the
// line breaks between lines are shown as \uXXXX: a text from a document, the backend or a request
// can never drive the terminal with escape sequences.
void printResult(const QString &lines);
void printResults(const QStringList &lines);
void printMessage(const QString &lines);

// A text from outside (a name, a path, a failure) inside a printed line: cut to a line's length
// (shownLine) and with every control character shown, line breaks included, so that it stays on
// the line it is put in.
QString consoleText(const QString &text);
// consoleText in «».
QString consoleQuoted(const QString &text);

} // namespace vek::app

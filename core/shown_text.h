#pragma once

#include <QString>

namespace vek {

// Characters of one text from outside (a failure, a backend's message) that a label draws. Laying
// out a whole answer body of megabytes in one label freezes the window for seconds to minutes.
inline constexpr qsizetype maxShownChars = 4000;

// The text as a label should draw it: unchanged up to maxShownChars characters; else its first
// maxShownChars characters (never half a surrogate pair) and "… (N bytes)", N the whole text's
// length in UTF-8.
QString shownText(const QString &text);

// Characters of a one-line text from outside (a contract's name or path) that a list row or a
// heading draws: far more than any real name, far less than what stalls a layout. A name of a
// hundred thousand characters without a space took seconds to lay out whenever it was shown.
inline constexpr qsizetype maxShownLineChars = 1000;

// shownText with maxShownLineChars.
QString shownLine(const QString &text);

// shownText with another limit.
QString shownText(const QString &text, qsizetype maxChars);

// The text with every control character (C0, DEL and C1, line breaks included) and every
// invisible or bidirectional format character (zero-width spaces and joiners, the direction marks,
// embeddings, overrides and isolates, the byte order mark) written as \uXXXX: what reaches a
// terminal or a one-line preview can then neither break the line, drive the terminal with escape
// sequences, nor read backwards or hide a character from the reader.
QString withVisibleControls(const QString &text);

// Whether withVisibleControls writes c as \uXXXX.
bool isShownEscaped(char16_t c);

// The quotation marks around a quoted text: "…" in previews and messages, «…» in the console,
// where the straight quote is what a shell reader would copy.
enum class QuoteMarks { Straight, Guillemets };

// A text from outside (a name, a path, a key of a document) inside a one-line message: cut to
// maxChars like shownText, with every character withVisibleControls escapes escaped, in quotes.
QString quotedText(const QString &text, qsizetype maxChars, QuoteMarks marks = QuoteMarks::Straight);

// The length of text in UTF-8, without encoding it.
qsizetype utf8Length(const QString &text);

} // namespace vek

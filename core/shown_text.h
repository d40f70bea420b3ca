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

// The length of text in UTF-8, without encoding it.
qsizetype utf8Length(const QString &text);

} // namespace vek

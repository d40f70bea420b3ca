#pragma once

namespace vek::ui {

// Qt 6.4 hands the text of a hidden (password) input to assistive technology in clear: its text
// interface reads the input's `text` property, and its text-change events carry the typed text.
// This wraps Qt's own interface of every single-line input (TextInput, TextField): while the input
// hides its text, it reads what the screen draws, a bullet per character, and passes the input's
// text-change events on with bullets too; it also keeps a hidden input's name, which Qt Quick
// blanks (the input's `accessibleLabel` property gives it then). Everything else is Qt's own
// answer, plus what Qt Quick 6.4 leaves out for these inputs: where each character is drawn,
// changing the selection, and setting the text through the editable-text interface, as dictation
// does.
//
// Call once, after the QGuiApplication exists and before any window is shown.
void installHiddenInputAccessibility();

} // namespace vek::ui

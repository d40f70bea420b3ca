#pragma once

namespace vek::ui {

// Qt 6.4 hands the text of a hidden (password) input to assistive technology in clear: its text
// interface reads the input's `text` property, and its text-change events carry the typed text.
// This gives every single-line input (TextInput, TextField) an accessible interface that reads
// what the screen draws, one bullet per character while the input hides its text, and passes
// its text-change events on with bullets too. The input keeps its name, description, states,
// caret, selection and focus action, and its text can still be set through the editable-text
// interface, as dictation does.
//
// Call once, after the QGuiApplication exists and before any window is shown.
void installHiddenInputAccessibility();

} // namespace vek::ui

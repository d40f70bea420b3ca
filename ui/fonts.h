#pragma once

namespace vek::ui {

// Registers the embedded Material Icons font and makes Roboto the application font.
// Call once after the QGuiApplication exists and before any QML is loaded.
void installFonts();

} // namespace vek::ui

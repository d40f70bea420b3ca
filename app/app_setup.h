#pragma once

class QGuiApplication;
class QQmlApplicationEngine;

namespace vek::app {

// Names, locale, style and fonts of the application. Call once, right after the
// QGuiApplication exists; the executable and the window tests share it.
void configureApplication();

// Loads the root window into the engine. Returns false when it could not be created.
bool loadRootWindow(QQmlApplicationEngine &engine);

} // namespace vek::app

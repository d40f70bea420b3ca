#pragma once

#include "app/shell/command_line.h"

#include <functional>

class QObject;
class QQmlApplicationEngine;

namespace vek::app {

class WorkspaceStore;

// Names, locale, style and fonts of the application. Call once, right after the
// QGuiApplication exists; the executable and the window tests share it.
void configureApplication();

// Makes sure the platform services behind the workspace store can be found: the per-user
// application-support directory. A service that is missing costs one line on the console and
// start-up goes on (the screens then show the store's own failure when they reach it).
void checkPlatformServices();

// Loads the root window into the engine, with the store that every screen uses; the store must
// outlive the engine. The options are those of the command line (parseCommandLine); the default
// ones are a start without arguments. Returns false when the window could not be created.
bool loadRootWindow(QQmlApplicationEngine &engine, WorkspaceStore *store, const StartOptions &options = {});

// The whole life of the application: reads the command line before anything that needs a display
// (--help and --version print and return at once, a mistake in it prints why and returns 2, a
// command runs on a QCoreApplication and returns its code), then sets the application up, loads
// the root window and runs the event loop until the window closes; returns the exit code.
// onLoaded, when given, sees the root window once it exists (a start-up measurement hooks in there
// without the application knowing of it).
int runApplication(int &argc, char **argv, const std::function<void(QObject *root)> &onLoaded = {},
                   const QList<Subcommand> &commands = applicationCommands());

} // namespace vek::app

#include "app/shell/app_setup.h"

#include "app/shell/app_settings.h"
#include "app/storage/workspace_store.h"
#include "app/version.h"
#include "core/local_file_name.h"
#include "ui/fonts.h"
#include "ui/hidden_input_accessibility.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

#include <cstdio>

namespace vek::app {

namespace {

// Prints what the command line answered and gives its exit code.
int report(const CommandLine &commandLine)
{
    std::fputs(commandLine.standardOutput.toLocal8Bit().constData(), stdout);
    std::fputs(commandLine.standardError.toLocal8Bit().constData(), stderr);
    return commandLine.exitCode;
}

// The arguments as given, before any application object has taken its own out of them. Every
// byte is kept (see localFileName), so that a file name that is not UTF-8 names the file it names.
QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << localFileName(argv[i]);
    return arguments;
}

void setNames()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(organizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(applicationName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(applicationVersion));
}

} // namespace

void configureApplication()
{
    setNames();
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(applicationTitle));
    // Ties the window to the installed launcher entry (varnholt-vek.desktop) on Linux desktops.
    QGuiApplication::setDesktopFileName(QStringLiteral("varnholt-vek"));
    QLocale::setDefault(applicationLocale());
    QQuickStyle::setStyle(QStringLiteral("Material"));
    ui::installFonts();
    ui::installHiddenInputAccessibility();
}

void checkPlatformServices()
{
    if (QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).isEmpty())
        qWarning("Varnholt Vek: no per-user application data directory on this system; workspaces cannot be "
                 "saved");
}

bool loadRootWindow(QQmlApplicationEngine &engine, WorkspaceStore *store, const StartOptions &options)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml")); // the default only from Qt 6.5
    engine.setInitialProperties({{QStringLiteral("store"), QVariant::fromValue(store)},
                                 {QStringLiteral("gateStartUrl"), gateStartUrl(options.backendUrl)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Vek/App/VarnholtVekApp.qml")));
    return !engine.rootObjects().isEmpty();
}

int runApplication(int &argc, char **argv, const std::function<void(QObject *root)> &onLoaded,
                   const QList<Subcommand> &commands)
{
    // Read before any application object exists: nothing decided here may need a display.
    const CommandLine commandLine = parseCommandLine(argumentsOf(argc, argv), commands);
    if (commandLine.command) {
        const QCoreApplication console(argc, argv);
        setNames();
        QLocale::setDefault(applicationLocale());
        return commandLine.command->run(commandLine.commandArguments);
    }
    if (!commandLine.start)
        return report(commandLine);
    QGuiApplication application(argc, argv);
    configureApplication();
    checkPlatformServices();

    // Declared before the engine so that it outlives every screen that uses it.
    WorkspaceStore store;
    QQmlApplicationEngine engine;
    if (!loadRootWindow(engine, &store, *commandLine.start))
        return 2;
    if (onLoaded)
        onLoaded(engine.rootObjects().constFirst());
    return QGuiApplication::exec();
}

} // namespace vek::app

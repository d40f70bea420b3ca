#include "app/shell/app_setup.h"

#include "app/shell/app_settings.h"
#include "app/storage/workspace_store.h"
#include "app/version.h"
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

// --help and --version, answered with a console application only: a terminal without a display
// must be able to ask them. Nothing when the arguments ask for a window.
std::optional<int> answerWithoutWindow(int &argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!asksForInformationOnly(arguments))
        return std::nullopt;
    const QCoreApplication console(argc, argv); // the help's usage line names the executable
    return report(parseCommandLine(QCoreApplication::arguments()));
}

} // namespace

void configureApplication()
{
    QGuiApplication::setOrganizationName(QString::fromLatin1(organizationName));
    QGuiApplication::setApplicationName(QString::fromLatin1(applicationName));
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(applicationTitle));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(applicationVersion));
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
    setGateStartUrl(options.backendUrl);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml")); // the default only from Qt 6.5
    engine.setInitialProperties({{QStringLiteral("store"), QVariant::fromValue(store)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Vek/App/VarnholtVekApp.qml")));
    return !engine.rootObjects().isEmpty();
}

int runApplication(int &argc, char **argv, const std::function<void(QObject *root)> &onLoaded)
{
    if (const std::optional<int> exitCode = answerWithoutWindow(argc, argv))
        return *exitCode;
    QGuiApplication application(argc, argv);
    configureApplication();
    // Read again without Qt's own options, which QGuiApplication has taken out by now.
    const CommandLine commandLine = parseCommandLine(QGuiApplication::arguments());
    if (!commandLine.start)
        return report(commandLine);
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

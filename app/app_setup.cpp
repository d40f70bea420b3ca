/*
 * Brings the GUI process up in a fixed order: application object, names and style, a storage
 * check, the store, the QML engine, then the event loop. The names come before the storage check
 * because Qt builds the application data path from them. The store is handed to the root window as
 * a property. The exit code is 2 when that window fails to load, otherwise what the event loop
 * returns.
 */
#include "app/app_setup.h"

#include "app/app_settings.h"
#include "app/services/workspace_store.h"
#include "ui/fonts.h"
#include "ui/hidden_input_accessibility.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

namespace vek::app {

void configureApplication()
{
    QGuiApplication::setOrganizationName(QString::fromLatin1(organizationName));
    QGuiApplication::setApplicationName(QString::fromLatin1(applicationName));
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(applicationTitle));
    // Ties the window to the installed launcher entry (varnholt-vek.desktop) on Linux desktops.
    QGuiApplication::setDesktopFileName(QStringLiteral("varnholt-vek"));
    QLocale::setDefault(applicationLocale());
    // Qt Quick Controls fixes its style when QML that imports it is first loaded, so this has to
    // run before loadRootWindow.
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

bool loadRootWindow(QQmlApplicationEngine &engine, WorkspaceStore *store)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml")); // the default only from Qt 6.5
    // Initial properties reach only root objects created afterwards, so they are set before
    // load().
    engine.setInitialProperties({{QStringLiteral("store"), QVariant::fromValue(store)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Vek/App/VarnholtVekApp.qml")));
    // load() returns nothing; an empty root list is how a failed load shows.
    return !engine.rootObjects().isEmpty();
}

int runApplication(int &argc, char **argv, const std::function<void(QObject *root)> &onLoaded)
{
    QGuiApplication application(argc, argv);
    configureApplication();
    checkPlatformServices();

    // Declared before the engine so that it outlives every screen that uses it.
    WorkspaceStore store;
    QQmlApplicationEngine engine;
    if (!loadRootWindow(engine, &store))
        return 2;
    if (onLoaded)
        onLoaded(engine.rootObjects().constFirst());
    return QGuiApplication::exec();
}

} // namespace vek::app

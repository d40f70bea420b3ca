#include "app/app_setup.h"
#include "app/services/workspace_store.h"
#include "bench/first_frame_probe.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vek_AppPlugin)
Q_IMPORT_QML_PLUGIN(Vek_EditorPlugin)
Q_IMPORT_QML_PLUGIN(Vek_UiPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    vek::app::configureApplication();
    vek::app::checkPlatformServices();

    // Declared before the engine so that it outlives every screen that uses it.
    vek::app::WorkspaceStore store;
    QQmlApplicationEngine engine;
    if (!vek::app::loadRootWindow(engine, &store))
        return 2;
    // For the start-up benchmark; does nothing unless VEK_EXIT_AFTER_FIRST_FRAME is set.
    vek::bench::exitAfterFirstFrameIfAsked(engine.rootObjects().constFirst());
    return QGuiApplication::exec();
}

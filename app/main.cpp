#include "app/app_setup.h"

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

    QQmlApplicationEngine engine;
    if (!vek::app::loadRootWindow(engine))
        return 2;
    return QGuiApplication::exec();
}

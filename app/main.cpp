/*
 * Registers the statically linked QML plugins, then leaves the whole run and the exit code to
 * runApplication().
 */
#include "app/shell/app_setup.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vek_AppPlugin)
Q_IMPORT_QML_PLUGIN(Vek_EditorPlugin)
Q_IMPORT_QML_PLUGIN(Vek_BackendPlugin)
Q_IMPORT_QML_PLUGIN(Vek_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vek_UiPlugin)

int main(int argc, char *argv[])
{
    return vek::app::runApplication(argc, argv);
}

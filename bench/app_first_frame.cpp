// The app as the start-up benchmark starts it: the same set-up and root window as the
// executable, with the first-frame probe of bench/first_frame_probe.h hooked onto its window.
#include "app/shell/app_setup.h"
#include "bench/first_frame_probe.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vek_AppPlugin)
Q_IMPORT_QML_PLUGIN(Vek_EditorPlugin)
Q_IMPORT_QML_PLUGIN(Vek_BackendPlugin)
Q_IMPORT_QML_PLUGIN(Vek_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vek_UiPlugin)

int main(int argc, char *argv[])
{
    return vek::app::runApplication(argc, argv, vek::bench::exitAfterFirstFrameIfAsked);
}

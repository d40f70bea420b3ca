// The application's QML module on top of the editor's and the toolkit's (import_editor_plugins.cpp).
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vek_AppPlugin)

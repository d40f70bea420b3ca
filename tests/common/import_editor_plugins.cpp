// Our QML modules are static libraries: each executable imports their plugins once. This object
// file is linked directly (an object library), since nothing references it by name.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vek_EditorPlugin)
Q_IMPORT_QML_PLUGIN(Vek_BackendPlugin)
Q_IMPORT_QML_PLUGIN(Vek_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vek_UiPlugin)

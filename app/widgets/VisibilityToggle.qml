import QtQuick
import QtQuick.Controls
import Vek.Ui

// The show/hide button that sits at the end of a hidden input. The owner keeps the flag.
ToolButton {
    id: root

    required property bool hidden

    contentItem: MaterialIcon {
        glyph: root.hidden ? Icons.visibilityOff : Icons.visibility
        color: Theme.dimmedText
    }
    focusPolicy: Qt.TabFocus

    ToolTip.visible: hovered
    ToolTip.text: Accessible.name
    Accessible.name: hidden ? "Mostrar" : "Ocultar"
    Accessible.role: Accessible.Button
    Accessible.onPressAction: root.clicked()
}

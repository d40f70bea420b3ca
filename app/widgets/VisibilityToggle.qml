import QtQuick
import QtQuick.Controls
import Vek.Ui

// The show/hide button that sits at the end of a hidden input. The owner keeps the flag.
IconButton {
    required property bool hidden

    glyph: hidden ? Icons.visibilityOff : Icons.visibility
    tip: hidden ? "Mostrar" : "Ocultar"
    iconColor: Theme.dimmedText
    // Tab goes from field to field; the toggle is reached by the pointer.
    focusPolicy: Qt.TabFocus
}

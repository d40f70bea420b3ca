import QtQuick

// The show/hide button that sits at the end of a hidden input. The owner keeps the flag.
IconButton {
    required property bool hidden

    glyph: hidden ? Icons.visibilityOff : Icons.visibility
    tip: hidden ? "Mostrar" : "Ocultar"
    iconColor: Theme.dimmedText
    // Tab reaches it right after its field, where it is drawn, so the keyboard can show the text
    // too; a click does not take the focus, so the caret stays in the field.
    focusPolicy: Qt.TabFocus
}

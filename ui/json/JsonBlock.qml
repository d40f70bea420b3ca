import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.Ui

// A stored text shown read-only under its label, exactly as stored, its JSON tokens coloured,
// with "Copiar" to put the text on the clipboard. No text shows "—" and offers nothing to copy.
ColumnLayout {
    id: block

    required property string label
    // The text, or an empty one for none.
    required property string content
    readonly property bool present: content.length > 0

    spacing: 6
    Layout.fillWidth: true

    RowLayout {
        spacing: 4
        Layout.fillWidth: true

        Label {
            text: block.label
            textFormat: Text.PlainText
            color: Theme.dimmedText
            font.pixelSize: 12
            font.weight: Font.DemiBold
            Layout.fillWidth: true
        }
        Button {
            id: copyButton

            visible: block.present
            flat: true
            text: "Copiar"
            font.pixelSize: 12
            topInset: 0
            bottomInset: 0
            implicitHeight: 28
            focusPolicy: Qt.StrongFocus
            Accessible.name: text
            Accessible.description: block.label
            // Out of the accessibility tree while hidden, not to stand between two controls.
            Accessible.ignored: !block.present
            Accessible.onPressAction: clicked()
            onClicked: Clipboard.copy(block.content)
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: shapeText.implicitHeight + 24
        radius: 8
        color: Theme.translucentDarkFill

        TextEdit {
            id: shapeText

            anchors.fill: parent
            anchors.margins: 12
            // Exactly as stored: never markup, never reformatted.
            text: block.present ? block.content : "—"
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            color: Theme.codeText
            selectionColor: Theme.primaryContainer
            selectedTextColor: Theme.text
            font.family: Theme.monospaceFont
            font.pixelSize: 12
            activeFocusOnTab: false
            Accessible.name: block.label
        }
        JsonColouring {
            document: shapeText.textDocument
        }
    }
}

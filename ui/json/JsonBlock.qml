import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.Ui

// A stored text shown read-only under its label, exactly as stored, its JSON tokens coloured,
// with "Copiar" to put the text on the clipboard. No text shows "—" and offers nothing to copy.
// A large text shows its start, uncoloured, with a note saying so (JsonText.shownPart).
ColumnLayout {
    id: block

    required property string label
    // The text, or an empty one for none.
    required property string content
    readonly property bool present: content.length > 0
    readonly property bool large: JsonText.isLarge(content)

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
            text: block.present ? JsonText.shownPart(block.content) : "—"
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
            // Qt Quick 6.4 gives a read-only TextEdit no text a screen reader can read (a filler
            // with its name only): the words go as its description, exactly as drawn.
            Accessible.description: text
        }
        JsonColouring {
            document: block.large ? null : shapeText.textDocument
        }
    }
    Label {
        visible: block.large
        text: JsonText.shownNote(block.content)
        textFormat: Text.PlainText
        color: Theme.dimmedText
        font.pixelSize: 12
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        // Out of the accessibility tree while not drawn, not to stand between two controls.
        Accessible.ignored: !block.large
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.Ui

// A multi-line input for JSON that stays free-form: it colours JSON tokens, says under it where
// text that opens like JSON stops being valid (a hint only; the form still saves it), and
// "Formatar" or Ctrl+Shift+F re-indents valid JSON. Formatting goes out through `edited` like
// any keystroke, so the owner's state follows, and one undo takes it back. A text too large to
// lay out (JsonInputState.large) is kept as it is, with a note in place of the input, "Formatar"
// and "Limpar".
ColumnLayout {
    id: root

    required property string label
    property string text
    property int maxLines: 5
    readonly property alias field: field
    readonly property string problem: jsonState.problem
    readonly property alias jsonState: jsonState

    signal edited(string text)

    // An edit of the input's own document, reported through `edited` like typing, and undone
    // by one Ctrl+Z; for a large text, an edit reported once the thread pool is done.
    function format() {
        jsonState.format((field.input as TextArea)?.textDocument ?? null);
    }

    spacing: 2

    JsonInputState {
        id: jsonState

        text: root.text
        onFormatted: (text) => root.edited(text)
    }

    VekTextField {
        id: field

        visible: !jsonState.large
        // Keys typed on after the text grew large would land in the emptied input.
        enabled: !jsonState.large
        label: root.label
        maxLines: root.maxLines
        longestText: JsonText.longestLaidOut
        // A large text never reaches the input's document.
        text: jsonState.inputText
        onEdited: (text) => root.edited(text)
        Layout.fillWidth: true
    }

    Rectangle {
        visible: jsonState.large
        implicitHeight: largeColumn.implicitHeight + 24
        radius: 8
        color: Theme.inputFill
        Layout.fillWidth: true

        ColumnLayout {
            id: largeColumn

            anchors.fill: parent
            anchors.margins: 12
            anchors.leftMargin: 16
            spacing: 4

            Label {
                text: root.label
                textFormat: Text.PlainText
                color: Theme.dimmedText
                font.pixelSize: 12
                Layout.fillWidth: true
                Accessible.ignored: true // the note carries the label as its name
            }
            Label {
                objectName: "jsonLargeNote"
                text: jsonState.largeNote
                textFormat: Text.PlainText
                color: Theme.text
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: root.label
                Accessible.description: text
                Accessible.ignored: !jsonState.large
            }
        }
    }

    JsonColouring {
        document: (field.input as TextArea)?.textDocument ?? null
    }

    Shortcut {
        sequence: "Ctrl+Shift+F"
        enabled: field.input?.activeFocus ?? false
        onActivated: root.format()
    }

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        Layout.leftMargin: 16

        Label {
            objectName: "jsonHint"
            text: root.problem
            textFormat: Text.PlainText
            color: Theme.error
            font.pixelSize: 12
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            // Out of the accessibility tree while empty, not to stand between two inputs.
            Accessible.ignored: root.problem.length === 0
        }
        Button {
            id: formatButton

            flat: true
            text: "Formatar"
            font.pixelSize: 12
            enabled: jsonState.canFormat
            focusPolicy: Qt.StrongFocus
            ToolTip.text: "Ctrl+Shift+F"
            ToolTip.visible: formatButton.hovered
            ToolTip.delay: 500
            Accessible.name: text
            Accessible.description: root.label
            Accessible.onPressAction: clicked()
            onClicked: root.format()
        }
        Button {
            visible: jsonState.large
            flat: true
            text: "Limpar"
            font.pixelSize: 12
            focusPolicy: Qt.StrongFocus
            Accessible.name: text
            Accessible.description: root.label
            // Out of the accessibility tree while hidden, not to stand between two controls.
            Accessible.ignored: !jsonState.large
            Accessible.onPressAction: clicked()
            onClicked: root.edited("")
        }
    }
}

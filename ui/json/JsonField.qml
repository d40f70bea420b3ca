import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.Ui

// A multi-line input for JSON that stays free-form: it colours JSON tokens, says under it where
// text that opens like JSON stops being valid (a hint only; the form still saves it), and
// "Formatar" or Ctrl+Shift+F re-indents valid JSON. Formatting goes out through `edited` like
// any keystroke, so the owner's state follows, and one undo takes it back.
ColumnLayout {
    id: root

    required property string label
    property string text
    property int maxLines: 5
    readonly property alias field: field
    readonly property string problem: JsonText.problem(root.text)

    signal edited(string text)

    // An edit of the input's own document, reported through `edited` like typing, and undone
    // by one Ctrl+Z.
    function format() {
        JsonText.formatIn((field.input as TextArea)?.textDocument ?? null, root.text);
    }

    spacing: 2

    VekTextField {
        id: field

        label: root.label
        maxLines: root.maxLines
        text: root.text
        onEdited: (text) => root.edited(text)
        Layout.fillWidth: true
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
            enabled: root.problem.length === 0 && JsonText.looksLikeJson(root.text)
            focusPolicy: Qt.StrongFocus
            ToolTip.text: "Ctrl+Shift+F"
            ToolTip.visible: formatButton.hovered
            ToolTip.delay: 500
            Accessible.name: text
            Accessible.description: root.label
            Accessible.onPressAction: clicked()
            onClicked: root.format()
        }
    }
}

import QtQuick
import QtQuick.Controls
import Vek.Ui

// A filled, borderless single-line input with a floating label. It holds no text of its own:
// the owner binds `text` to its state and writes back on `edited`. Enter submits nothing.
Item {
    id: root

    required property string label
    property string text
    property bool obscure: false
    // Shown at the right end inside the input (the screens pass a VisibilityToggle).
    property Component suffix: null
    // Input-method hint, e.g. Qt.ImhEmailCharactersOnly for e-mail inputs.
    property int keyboardType: Qt.ImhNone

    readonly property bool floating: input.activeFocus || input.text.length > 0
    readonly property alias input: input

    signal edited(string text)

    implicitWidth: 320
    implicitHeight: 56
    activeFocusOnTab: false

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: hover.hovered ? Theme.inputFillHover : Theme.inputFill
        border.width: 0
    }

    HoverHandler {
        id: hover
    }

    Label {
        id: floatingLabel
        text: root.label
        color: Theme.dimmedText
        x: 16
        y: root.floating ? 7 : (root.height - height) / 2
        font.pixelSize: root.floating ? 12 : 16
        Accessible.ignored: true // the input carries the label as its accessible name

        Behavior on y {
            NumberAnimation {
                duration: 120
            }
        }
        Behavior on font.pixelSize {
            NumberAnimation {
                duration: 120
            }
        }
    }

    TextField {
        id: input

        anchors.left: parent.left
        anchors.right: suffixLoader.active ? suffixLoader.left : parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: suffixLoader.active ? 0 : 16
        height: parent.height - 18
        leftPadding: 0
        rightPadding: 0
        topPadding: 0
        bottomPadding: 8
        verticalAlignment: TextInput.AlignVCenter

        text: root.text
        color: Theme.text
        font.pixelSize: 16
        echoMode: root.obscure ? TextInput.Password : TextInput.Normal
        passwordCharacter: "\u2022"
        inputMethodHints: root.keyboardType | (root.obscure ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText : 0)
        background: null
        selectByMouse: true

        Accessible.name: root.label

        onTextEdited: root.edited(text)
    }

    Loader {
        id: suffixLoader
        active: root.suffix !== null
        sourceComponent: root.suffix
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
    }
}

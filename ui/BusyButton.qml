import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The filled action button of a form. While busy it is disabled and shows a small white circular
// busy indicator in place of its label; it keeps the label as its accessible name.
Button {
    id: button

    property bool busy: false

    enabled: !busy
    focusPolicy: Qt.StrongFocus
    implicitHeight: 48

    // The label keeps its size while busy, so the button does not change width; it only turns
    // transparent under the indicator.
    contentItem: Label {
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.busy ? Theme.transparent : Theme.accentForeground
        font.pixelSize: 15
        font.weight: Font.Medium
        Accessible.ignored: true // the button carries its label

        BusyIndicator {
            anchors.centerIn: parent
            width: 24
            height: 24
            visible: button.busy
            running: button.busy
            Material.accent: Theme.accentForeground
            Accessible.name: "Carregando"
        }
    }

    background: Rectangle {
        implicitHeight: 48
        radius: 8
        color: Theme.accent
        opacity: button.enabled || button.busy ? 1 : 0.5
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.accentForeground
    }

    Accessible.name: text
    Accessible.onPressAction: button.clicked()
}

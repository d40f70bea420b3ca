pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Vek.Ui

// A drop-down with the look of VekTextField: filled, borderless, its label floating above the
// chosen entry. The owner binds currentIndex and hears `activated`.
Item {
    id: root

    required property string label
    property alias model: box.model
    property alias textRole: box.textRole
    property alias currentIndex: box.currentIndex
    property alias displayText: box.displayText
    readonly property alias comboBox: box

    signal activated(int index)

    implicitWidth: 320
    implicitHeight: 56

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: hover.hovered ? Theme.inputFillHover : Theme.inputFill
    }

    HoverHandler {
        id: hover
    }

    Label {
        text: root.label
        textFormat: Text.PlainText
        color: Theme.dimmedText
        x: 16
        y: 7
        font.pixelSize: 12
        Accessible.ignored: true // the drop-down carries the label as its accessible name
    }

    ComboBox {
        id: box

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 4
        height: parent.height - 14
        flat: true
        topInset: 0
        bottomInset: 0

        Accessible.name: root.label
        delegate: ComboBoxEntry {
            comboBox: box
        }

        onActivated: (index) => root.activated(index)
    }
}

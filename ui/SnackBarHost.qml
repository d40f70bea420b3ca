import QtQuick
import QtQuick.Controls
import Vek.Ui

// Draws SnackBar messages at the bottom of the window, one at a time, each for its duration.
Item {
    id: host

    readonly property string text: message.text
    readonly property bool showing: timer.running
    readonly property int durationMs: timer.interval

    anchors.fill: parent
    z: 1000

    Connections {
        target: SnackBar
        function onRequested(text, durationMs) {
            message.text = text;
            timer.interval = durationMs;
            timer.restart();
        }
    }

    Timer {
        id: timer
    }

    Rectangle {
        id: bar
        objectName: "snackBar"

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(parent.width - 48, Math.max(344, message.implicitWidth + 32))
        height: message.implicitHeight + 28
        radius: 4
        color: Theme.surfaceContainerHighest
        opacity: timer.running ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation {
                duration: 150
            }
        }

        Label {
            id: message
            anchors.fill: parent
            anchors.margins: 14
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            color: Theme.surfaceForeground
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.AlertMessage
        }
    }
}

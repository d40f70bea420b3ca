import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.Ui

// Draws SnackBar messages at the bottom of the window, one at a time, each for its duration, with
// the message's action button when it has one. A message stays while the pointer rests on it or
// its button has the keyboard focus.
Item {
    id: host

    readonly property string text: message.text
    readonly property bool showing: host._open
    readonly property int durationMs: timer.interval
    readonly property string actionLabel: host._actionLabel

    property bool _open: false
    property string _actionLabel: ""
    property var _action: null

    anchors.fill: parent
    z: 1000

    Connections {
        target: SnackBar
        function onRequested(text, durationMs, actionLabel, action) {
            message.text = text;
            host._actionLabel = action ? actionLabel : "";
            host._action = action;
            timer.interval = durationMs;
            host._open = true;
            timer.restart();
        }
    }

    Timer {
        id: timer
        onTriggered: {
            if (hover.hovered || actionButton.activeFocus)
                timer.restart();
            else
                host._open = false;
        }
    }

    Rectangle {
        id: bar
        objectName: "snackBar"

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(parent.width - 48, Math.max(344, row.implicitWidth + 32))
        height: row.implicitHeight + 28
        radius: 4
        color: Theme.surfaceContainerHighest
        opacity: host._open ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation {
                duration: 150
            }
        }

        HoverHandler {
            id: hover
        }

        RowLayout {
            id: row

            anchors.fill: parent
            anchors.margins: 14
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 8

            Label {
                id: message
                textFormat: Text.PlainText
                color: Theme.surfaceForeground
                wrapMode: Text.Wrap
                verticalAlignment: Text.AlignVCenter
                Layout.fillWidth: true
                Accessible.role: Accessible.AlertMessage
            }

            Button {
                id: actionButton

                objectName: "snackBarAction"
                visible: host._actionLabel.length > 0
                text: host._actionLabel
                flat: true
                focusPolicy: Qt.StrongFocus
                Layout.alignment: Qt.AlignVCenter
                Accessible.name: text
                Accessible.description: message.text
                Accessible.ignored: !visible
                Accessible.onPressAction: clicked()
                onClicked: {
                    const action = host._action;
                    host._open = false;
                    host._action = null;
                    host._actionLabel = "";
                    if (action)
                        action();
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.Ui
import Vek.Editor

// "Servir exemplos": the port and "Iniciar" while stopped; the address with "Copiar", the route
// count and "Parar" while serving, with the scope served and a note when the port asked for was
// in use; and the log of the last requests, newest first, which folds away. MockPanelState holds
// the server; this draws it and forwards the buttons.
Rectangle {
    id: panel

    required property MockPanelState mockState

    // The panel's close button: the page hides the panel (and stops the server).
    signal closeRequested

    color: Theme.surfaceContainerHigh
    radius: 12
    implicitHeight: column.implicitHeight + 24

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            spacing: 12
            Layout.fillWidth: true

            Label {
                text: "Servir exemplos"
                font.bold: true
                color: Theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            // Stopped: where to listen, and start.
            VekTextField {
                id: portField

                objectName: "mockPortField"
                visible: !panel.mockState.running
                label: "Porta"
                // Once: a binding would put back the last valid port over what is being typed.
                Component.onCompleted: portField.text = String(panel.mockState.port)
                keyboardType: Qt.ImhDigitsOnly
                Layout.preferredWidth: 120
                onEdited: (value) => panel.mockState.setPortText(value)
            }
            BusyButton {
                objectName: "mockStartButton"
                visible: !panel.mockState.running
                text: "Iniciar"
                busy: panel.mockState.busy
                onClicked: panel.mockState.start()
            }

            // Serving: "Parar" first, where it stays while the route count changes with the edits.
            Button {
                objectName: "mockStopButton"
                visible: panel.mockState.running
                text: "Parar"
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: panel.mockState.stop()
            }

            // The address, to paste into a front end.
            Label {
                objectName: "mockAddress"
                visible: panel.mockState.running
                text: panel.mockState.url
                textFormat: Text.PlainText
                color: Theme.primary
                Accessible.name: "Endereço: " + text
            }
            Button {
                objectName: "mockCopyButton"
                visible: panel.mockState.running
                text: "Copiar"
                flat: true
                Accessible.name: text
                Accessible.description: "Copia o endereço do servidor"
                Accessible.onPressAction: clicked()
                onClicked: {
                    Clipboard.copy(panel.mockState.url);
                    SnackBar.show("Endereço copiado.");
                }
            }
            Label {
                objectName: "mockRouteCount"
                visible: panel.mockState.running
                text: panel.mockState.routeCountText
                color: Theme.dimmedText
                Accessible.name: text
            }
            Item {
                Layout.fillWidth: true
            }
            IconButton {
                glyph: Icons.close
                tip: "Fechar painel de exemplos"
                iconSize: 18
                onClicked: panel.closeRequested()
            }
        }

        // What is served, and where when it is not the port typed.
        Label {
            objectName: "mockScope"
            visible: panel.mockState.running
            text: "Escopo servido: " + panel.mockState.servedScope
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.text
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Label {
            objectName: "mockPortNote"
            visible: panel.mockState.running && panel.mockState.portNote.length > 0
            text: panel.mockState.portNote
            color: Theme.primary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        FormError {
            objectName: "mockError"
            visible: panel.mockState.hasError
            text: panel.mockState.errorText
            Layout.fillWidth: true
        }

        Label {
            visible: panel.mockState.running && log.count === 0
            text: "Nenhum pedido ainda."
            color: Theme.dimmedText
            Accessible.name: text
        }

        // Folds the log away: on a small window its rows take the room of the contract's examples.
        Button {
            objectName: "mockLogToggle"
            visible: log.count > 0
            text: panel.mockState.logCollapsed ? "Mostrar pedidos recebidos" : "Ocultar pedidos recebidos"
            flat: true
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: panel.mockState.logCollapsed = !panel.mockState.logCollapsed
        }

        ListView {
            id: log

            objectName: "mockLog"
            visible: count > 0 && !panel.mockState.logCollapsed
            clip: true
            model: panel.mockState.log
            boundsBehavior: Flickable.StopAtBounds
            implicitHeight: Math.min(contentHeight, 160)
            Layout.fillWidth: true
            Accessible.role: Accessible.List
            Accessible.name: "Pedidos recebidos"
            ScrollBar.vertical: ScrollBar {}

            delegate: RowLayout {
                id: entry

                required property string time
                required property string method
                required property string path
                required property string choice
                required property int status
                required property string duration
                required property string summary
                // Another scope served from this row on; empty for a request.
                required property string note

                width: ListView.view.width
                spacing: 12
                Accessible.role: Accessible.ListItem
                Accessible.name: entry.summary

                Label {
                    visible: entry.note.length > 0
                    text: entry.time + "  " + entry.note
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.primary
                    font.pixelSize: 12
                    font.italic: true
                    Layout.fillWidth: true
                    Accessible.ignored: true
                }

                Label {
                    visible: entry.note.length === 0
                    text: entry.time
                    color: Theme.dimmedText
                    font.pixelSize: 12
                    Accessible.ignored: true
                }
                Label {
                    visible: entry.note.length === 0
                    text: entry.method + " " + entry.path
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: Theme.text
                    font.pixelSize: 12
                    Layout.preferredWidth: 280
                    Accessible.ignored: true
                }
                Label {
                    visible: entry.note.length === 0
                    text: entry.choice
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.dimmedText
                    font.pixelSize: 12
                    Layout.fillWidth: true
                    Accessible.ignored: true
                }
                Label {
                    visible: entry.note.length === 0
                    text: String(entry.status)
                    color: entry.status >= 400 ? Theme.danger : Theme.text
                    font.pixelSize: 12
                    Accessible.ignored: true
                }
                Label {
                    visible: entry.note.length === 0
                    text: entry.duration
                    color: Theme.dimmedText
                    font.pixelSize: 12
                    Accessible.ignored: true
                }
            }
        }
    }
}

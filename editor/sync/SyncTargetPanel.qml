pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.Ui

// The synchronisation targets of one project as a card: one row per target with its last
// status, its run button (a busy indicator while it runs) and its delete button. Holds no state;
// the section gives it the list and the running ids and carries out what it asks for.
Pane {
    id: panel

    // A list model with the roles target, targetId, name, statusLabel and statusFailed.
    required property var targets
    // Ids of the targets whose run is under way.
    required property var runningIds

    signal createRequested
    signal syncRequested(var target)
    signal deleteRequested(var target)

    readonly property int count: targets ? targets.count : 0

    padding: 12
    background: Rectangle {
        color: Theme.surfaceContainer
        radius: 12
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            MaterialIcon {
                glyph: Icons.sync
                size: 18
                color: Theme.dimmedText
            }
            Label {
                text: "Sincronização automática"
                font.bold: true
                color: Theme.text
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Button {
                id: createButton
                objectName: "createTargetButton"
                flat: true
                highlighted: true
                text: "Novo Alvo"
                Accessible.name: text
                Accessible.onPressAction: clicked()
                contentItem: Row {
                    spacing: 6
                    MaterialIcon {
                        glyph: Icons.add
                        size: 18
                        color: Theme.accent
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: createButton.text
                        textFormat: Text.PlainText
                        font: createButton.font
                        color: Theme.accent
                        anchors.verticalCenter: parent.verticalCenter
                        // The button carries the name.
                        Accessible.ignored: true
                    }
                }
                onClicked: panel.createRequested()
            }
        }

        Label {
            objectName: "emptyTargetsText"
            visible: panel.count === 0
            text: "Nenhum alvo configurado — contratos deste projeto continuam manuais."
            color: Theme.dimmedText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        ListView {
            id: rows
            objectName: "targetRows"
            visible: panel.count > 0
            model: panel.targets
            clip: true
            interactive: contentHeight > height
            Layout.fillWidth: true
            Layout.fillHeight: true
            // The section shares the top of the editor with the picker: a long list scrolls
            // rather than pushing the contracts down.
            Layout.preferredHeight: Math.min(contentHeight, 240)

            delegate: RowLayout {
                id: row

                required property var target
                required property string targetId
                required property string name
                required property string statusLabel
                required property bool statusFailed
                readonly property bool running: panel.runningIds.indexOf(targetId) !== -1

                objectName: "targetRow:" + targetId
                width: ListView.view.width
                spacing: 8

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    Layout.bottomMargin: 6
                    spacing: 2

                    Label {
                        objectName: "targetName"
                        text: row.name
                        textFormat: Text.PlainText
                        color: Theme.text
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "targetStatus"
                        text: row.statusLabel
                        textFormat: Text.PlainText
                        color: row.statusFailed ? Theme.danger : Theme.dimmedText
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }

                BusyIndicator {
                    objectName: "syncBusy"
                    visible: row.running
                    running: row.running
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Accessible.name: "Sincronizando"
                }
                Button {
                    objectName: "syncButton"
                    visible: !row.running
                    flat: true
                    highlighted: true
                    text: "Sincronizar"
                    Accessible.name: text
                    Accessible.description: row.name
                    Accessible.onPressAction: clicked()
                    onClicked: panel.syncRequested(row.target)
                }
                IconButton {
                    objectName: "deleteButton"
                    glyph: Icons.deleteOutline
                    tip: "Excluir alvo"
                    iconSize: 20
                    iconColor: Theme.danger
                    Accessible.description: row.name
                    onClicked: panel.deleteRequested(row.target)
                }
            }
        }
    }
}

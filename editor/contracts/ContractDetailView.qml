pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.Ui
import Vek.Editor

// The selected contract: its name, path, shapes and examples, and the actions on them. Every
// press goes straight to its signal; the page does the work and asks no confirmation.
Item {
    id: root

    // A contract value.
    required property var contract
    // contractExample values, in the order to show them.
    required property var examples
    required property bool loadingExamples

    signal edit
    signal deleteContract
    signal addExample
    signal editExample(var example)
    signal deleteExample(var example)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 0

        RowLayout {
            spacing: 4
            Layout.fillWidth: true

            Label {
                text: root.contract.name
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 22
                font.bold: true
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            IconButton {
                glyph: Icons.editOutline
                tip: "Editar contrato"
                shortcut: KeyboardShortcuts.editContract
                iconSize: 22
                iconColor: Theme.dimmedText
                onClicked: root.edit()
            }
            IconButton {
                glyph: Icons.deleteOutline
                tip: "Excluir contrato"
                iconSize: 22
                iconColor: Theme.danger
                onClicked: root.deleteContract()
            }
        }

        Label {
            objectName: "contractPath"
            visible: root.contract.hasPathOrOperation
            text: root.contract.pathOrOperation
            textFormat: Text.PlainText
            color: Theme.dimmedText
            font.family: Theme.monospaceFont
            wrapMode: Text.WrapAnywhere
            Layout.fillWidth: true
            Layout.topMargin: 4
        }

        ScrollView {
            id: scroll

            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 20
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: scroll.availableWidth
                spacing: 16

                JsonBlock {
                    label: "Request shape"
                    content: root.contract.hasRequestShape ? root.contract.requestShape : ""
                }
                JsonBlock {
                    label: "Response shape"
                    content: root.contract.hasResponseShape ? root.contract.responseShape : ""
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 12

                    Label {
                        text: "Exemplos"
                        color: Theme.text
                        font.bold: true
                        font.pixelSize: 16
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Button {
                        id: addButton

                        flat: true
                        text: "Adicionar"
                        contentItem: Row {
                            spacing: 4
                            MaterialIcon {
                                glyph: Icons.add
                                size: 16
                                color: Theme.accent
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Label {
                                text: addButton.text
                                textFormat: Text.PlainText
                                color: Theme.accent
                                font: addButton.font
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                        Accessible.name: text
                        Accessible.onPressAction: clicked()
                        ToolTip.visible: hovered
                        ToolTip.delay: 500
                        ToolTip.text: KeyboardShortcuts.tip("Novo exemplo", KeyboardShortcuts.newExample)
                        onClicked: root.addExample()
                    }
                }

                BusyIndicator {
                    objectName: "examplesBusy"
                    visible: root.loadingExamples
                    Accessible.name: "Carregando exemplos"
                    running: visible
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 16
                    Layout.bottomMargin: 16
                }

                Label {
                    visible: !root.loadingExamples && root.examples.length === 0
                    text: "Nenhum exemplo salvo ainda."
                    color: Theme.dimmedText
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 16
                    Layout.bottomMargin: 16
                }

                ColumnLayout {
                    visible: !root.loadingExamples
                    spacing: 8
                    Layout.fillWidth: true

                    Repeater {
                        model: root.loadingExamples ? [] : root.examples

                        delegate: Rectangle {
                            id: tile

                            required property var modelData
                            readonly property bool hasStatus: modelData.statusCode !== undefined
                                                              && modelData.statusCode !== null
                            // Whether the bodies are shown under the row; folded at first so that
                            // a long list stays a list.
                            property bool unfolded: false

                            Layout.fillWidth: true
                            implicitHeight: tileColumn.implicitHeight + 16
                            radius: 8
                            color: Theme.tileFill

                            ColumnLayout {
                                id: tileColumn

                                anchors.fill: parent
                                anchors.leftMargin: 12
                                anchors.rightMargin: 4
                                anchors.topMargin: 8
                                anchors.bottomMargin: 8
                                spacing: 8

                                RowLayout {
                                    spacing: 12
                                    Layout.fillWidth: true

                                    Label {
                                        objectName: "statusChip"
                                        text: tile.hasStatus ? String(tile.modelData.statusCode) : "—"
                                        textFormat: Text.PlainText
                                        color: Theme.text
                                        font.pixelSize: 12
                                        leftPadding: 8
                                        rightPadding: 8
                                        topPadding: 3
                                        bottomPadding: 3
                                        background: Rectangle {
                                            radius: 4
                                            color: Theme.chipFill
                                        }
                                    }
                                    Label {
                                        text: tile.modelData.name
                                        textFormat: Text.PlainText
                                        color: Theme.text
                                        elide: Text.ElideRight
                                        Layout.fillWidth: true
                                    }
                                    IconButton {
                                        glyph: tile.unfolded ? Icons.expandLess : Icons.expandMore
                                        tip: tile.unfolded ? "Ocultar corpos" : "Mostrar corpos"
                                        Accessible.description: tile.modelData.name
                                        iconSize: 18
                                        iconColor: Theme.dimmedText
                                        onClicked: tile.unfolded = !tile.unfolded
                                    }
                                    IconButton {
                                        glyph: Icons.editOutline
                                        tip: "Editar exemplo"
                                        Accessible.description: tile.modelData.name
                                        iconSize: 18
                                        iconColor: Theme.dimmedText
                                        onClicked: root.editExample(tile.modelData)
                                    }
                                    IconButton {
                                        glyph: Icons.deleteOutline
                                        tip: "Excluir exemplo"
                                        Accessible.description: tile.modelData.name
                                        iconSize: 18
                                        iconColor: Theme.danger
                                        onClicked: root.deleteExample(tile.modelData)
                                    }
                                }

                                // Made only while unfolded: folded tiles hold no copy of the bodies.
                                Repeater {
                                    model: !tile.unfolded ? [] : [
                                        { label: "Request",
                                          content: tile.modelData.hasRequestExample ? tile.modelData.requestExample : "" },
                                        { label: "Response",
                                          content: tile.modelData.hasResponseExample ? tile.modelData.responseExample : "" }
                                    ]

                                    delegate: JsonBlock {
                                        required property var modelData

                                        label: modelData.label
                                        content: modelData.content
                                        Layout.rightMargin: 8
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

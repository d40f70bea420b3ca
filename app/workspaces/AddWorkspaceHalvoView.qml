pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.App
import Vek.Ui

// The import form: sign in and list the corporation's projects, then store a workspace for the
// project chosen.
Item {
    id: view

    required property WorkspaceStore store

    // The workspace is stored; the page closes with result (the signed-in client and session).
    signal finished(var result)

    AddWorkspaceHalvoState {
        id: form
        store: view.store
        onImported: result => view.finished(result)
    }

    // Sign-in phase.
    Flickable {
        id: scroller

        anchors.fill: parent
        visible: !form.signedIn
        contentWidth: width
        contentHeight: fields.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: fields

            width: Math.min(520, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 24
            spacing: 16

            VekTextField {
                Layout.fillWidth: true
                label: "URL do varnholt_bff"
                text: form.url
                onEdited: text => form.url = text
            }

            VekTextField {
                Layout.fillWidth: true
                label: "Varnholt Key"
                text: form.key
                obscure: form.keyHidden
                onEdited: text => form.key = text
                revealable: true
                onRevealToggled: form.keyHidden = !form.keyHidden
            }

            VekTextField {
                Layout.fillWidth: true
                label: "E-mail"
                text: form.email
                keyboardType: Qt.ImhEmailCharactersOnly
                onEdited: text => form.email = text
            }

            // Always hidden, without a toggle.
            VekTextField {
                Layout.fillWidth: true
                label: "Senha"
                text: form.password
                obscure: true
                onEdited: text => form.password = text
            }

            FormError {
                Layout.fillWidth: true
                visible: form.hasError
                text: form.errorText
            }

            BusyButton {
                Layout.fillWidth: true
                text: "Entrar e listar projetos"
                busy: form.busy
                onClicked: form.login()
            }
        }
    }

    // Project phase. There is no way back to the sign-in phase: switching the page to "Manual" and
    // back starts afresh.
    ColumnLayout {
        id: picker

        visible: form.signedIn
        width: Math.min(520, view.width - 48)
        height: view.height - 48
        x: (view.width - width) / 2
        y: 24
        spacing: 16

        Label {
            Layout.fillWidth: true
            text: "Escolha o projeto do Halvo para este workspace:"
            color: Theme.surfaceVariantForeground
            font.pixelSize: 16
            wrapMode: Text.Wrap
        }

        FormError {
            Layout.fillWidth: true
            visible: form.hasError
            text: form.errorText
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                anchors.centerIn: parent
                visible: form.projects.count === 0
                text: "Nenhum projeto encontrado nesta corporação."
                color: Theme.dimmedText
            }

            ListView {
                id: cards

                anchors.fill: parent
                visible: form.projects.count > 0
                model: form.projects
                spacing: 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                ScrollBar.vertical: ScrollBar {}

                delegate: ItemDelegate {
                    id: card

                    required property var project
                    required property string name

                    width: cards.width
                    padding: 16
                    text: name
                    enabled: !form.busy
                    focusPolicy: Qt.StrongFocus

                    background: Rectangle {
                        radius: 12
                        color: card.hovered ? Theme.surfaceContainerHigh : Theme.tileFill
                        opacity: card.enabled ? 1 : 0.6
                        border.width: card.visualFocus ? 2 : 0
                        border.color: Theme.accent
                    }

                    contentItem: RowLayout {
                        spacing: 16

                        Label {
                            Layout.fillWidth: true
                            text: card.name
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.pixelSize: 16
                            elide: Text.ElideRight
                            Accessible.ignored: true // the card carries the name
                        }

                        MaterialIcon {
                            visible: card.enabled
                            glyph: Icons.chevronRight
                            color: Theme.dimmedText
                        }
                    }

                    onClicked: form.selectProject(card.project)
                    Accessible.name: name
                    Accessible.onPressAction: card.clicked()
                }
            }
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: form.busy
            running: form.busy
            Accessible.name: "Carregando"
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.App
import Vek.Ui

// The first page: a busy indicator while the gate checks for an earlier sign-in, then either the
// workspace list in its place or the first sign-in form.
Page {
    id: page

    required property WorkspaceStore store
    required property Navigator navigator
    // What the URL field starts with (the root window's, from the command line).
    required property string startUrl

    background: null

    AuthGateState {
        id: gate
        store: page.store
        url: page.startUrl
        onWorkspaceListRequested: page.navigator.replaceWithWorkspaceList(page)
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: gate.checking
        running: gate.checking
        Accessible.name: "Carregando"
    }

    Flickable {
        id: scroller

        anchors.fill: parent
        visible: !gate.checking
        contentWidth: width
        contentHeight: Math.max(height, form.implicitHeight + 96)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form

            width: Math.min(420, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: (scroller.contentHeight - implicitHeight) / 2
            spacing: 16

            MaterialIcon {
                glyph: Icons.visibility
                size: 72
                color: Theme.accent
            }

            Label {
                text: "Varnholt Vek"
                color: Theme.text
                font.pixelSize: 32
                font.bold: true
            }

            Label {
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                text: "Entre com sua conta Varnholt Platform para continuar."
                color: Theme.dimmedText
                wrapMode: Text.Wrap
            }

            VekTextField {
                Layout.fillWidth: true
                label: "E-mail"
                text: gate.email
                keyboardType: Qt.ImhEmailCharactersOnly
                onEdited: text => gate.email = text
            }

            VekTextField {
                Layout.fillWidth: true
                label: "Senha"
                text: gate.password
                obscure: gate.passwordHidden
                onEdited: text => gate.password = text
                revealable: true
                onRevealToggled: gate.passwordHidden = !gate.passwordHidden
            }

            FormError {
                Layout.fillWidth: true
                visible: gate.hasError
                text: gate.errorText
            }

            BusyButton {
                Layout.fillWidth: true
                text: "Entrar"
                busy: gate.busy
                onClicked: gate.login()
            }

            // "Avançado": collapsed when the page first shows.
            AbstractButton {
                id: advanced

                Layout.topMargin: 8
                checkable: true
                checked: false
                focusPolicy: Qt.StrongFocus
                text: "Avançado"

                contentItem: RowLayout {
                    spacing: 4

                    Label {
                        text: advanced.text
                        textFormat: Text.PlainText
                        color: Theme.dimmedText
                        font.pixelSize: 13
                        Accessible.ignored: true
                    }

                    MaterialIcon {
                        glyph: advanced.checked ? Icons.expandLess : Icons.expandMore
                        size: 18
                        color: Theme.dimmedText
                    }
                }

                background: Rectangle {
                    color: Theme.transparent
                    border.width: advanced.visualFocus ? 1 : 0
                    border.color: Theme.dimmedText
                    radius: 4
                }

                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.checkable: true
                Accessible.checked: checked
                Accessible.onPressAction: advanced.toggle()
            }

            // Made only when opened: most people never need these two fields, and the first
            // frame of the app is this page.
            Loader {
                Layout.fillWidth: true
                active: advanced.checked
                visible: active

                // The component runs in this file's context, which qmllint 6.4 cannot tell; and Qt 6.4's
                // Loader refuses a component bound to it (pragma ComponentBehavior: Bound).
                // qmllint disable unqualified
                sourceComponent: ColumnLayout {
                    spacing: 16

                    VekTextField {
                        Layout.fillWidth: true
                        label: "URL do varnholt_bff"
                        text: gate.url
                        onEdited: text => gate.url = text
                    }

                    VekTextField {
                        Layout.fillWidth: true
                        label: "Varnholt Key"
                        text: gate.key
                        obscure: gate.keyHidden
                        onEdited: text => gate.key = text
                        revealable: true
                        onRevealToggled: gate.keyHidden = !gate.keyHidden
                    }
                }
                // qmllint enable unqualified
            }
        }
    }
}

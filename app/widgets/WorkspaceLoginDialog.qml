import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.App
import Vek.Ui

// Signs in to a saved workspace with its stored URL and key. Answers with the bound client and the
// session; "Cancelar", Escape or a click outside close it with nothing.
Dialog {
    id: dialog

    required property var workspace
    required property var varnholtKey

    signal answered(var result)

    objectName: "workspaceLoginDialog"
    title: workspace.name
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(440, parent.width - 48)
    x: (parent.width - width) / 2
    y: (parent.height - height) / 2

    WorkspaceLoginState {
        id: form
        workspace: dialog.workspace
        varnholtKey: dialog.varnholtKey
        onSignedIn: result => dialog.answered(result)
    }

    contentItem: ColumnLayout {
        spacing: 16

        Label {
            Layout.fillWidth: true
            text: dialog.workspace.baseUrl
            color: Theme.dimmedText
            font.pixelSize: 13
            elide: Text.ElideMiddle
        }

        VekTextField {
            id: emailField

            Layout.fillWidth: true
            label: "E-mail"
            text: form.email
            keyboardType: Qt.ImhEmailCharactersOnly
            onEdited: text => form.email = text
        }

        VekTextField {
            Layout.fillWidth: true
            label: "Senha"
            text: form.password
            obscure: form.passwordHidden
            onEdited: text => form.password = text
            suffix: Component {
                VisibilityToggle {
                    hidden: form.passwordHidden
                    onClicked: form.passwordHidden = !form.passwordHidden
                }
            }
        }

        FormError {
            Layout.fillWidth: true
            visible: form.hasError
            text: form.errorText
        }
    }

    footer: Item {
        implicitHeight: actions.implicitHeight + 24

        RowLayout {
            id: actions

            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.top: parent.top
            spacing: 8

            Button {
                id: cancelButton

                text: "Cancelar"
                flat: true
                enabled: !form.busy
                focusPolicy: Qt.StrongFocus
                onClicked: dialog.close()
                Accessible.name: text
                Accessible.onPressAction: cancelButton.clicked()
            }

            BusyButton {
                Layout.preferredWidth: Math.max(112, implicitWidth)
                text: "Entrar"
                busy: form.busy
                onClicked: form.login()
            }
        }
    }

    onOpened: emailField.input.forceActiveFocus()
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.App
import Vek.Ui

// Signs in to a saved workspace with its stored URL and key. Finishes with the bound client and
// the session (a workspaceLoginResult).
FormDialog {
    id: dialog

    required property var workspace
    required property var varnholtKey

    objectName: "workspaceLoginDialog"
    title: workspace.name
    preferredWidth: 440
    firstField: emailField
    confirmText: "Entrar"
    busy: form.busy
    errorText: form.errorText

    WorkspaceLoginState {
        id: form
        workspace: dialog.workspace
        varnholtKey: dialog.varnholtKey
        onSignedIn: result => dialog.finish(result)
    }

    onConfirmed: form.login()

    Label {
        Layout.fillWidth: true
        text: dialog.workspace.baseUrl
        textFormat: Text.PlainText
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
        revealable: true
        onEdited: text => form.password = text
        onRevealToggled: form.passwordHidden = !form.passwordHidden
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.App
import Vek.Editor
import Vek.Ui

// The page of one signed-in workspace: the contract editor under a title bar that names the user
// and offers the exit.
Page {
    id: page

    required property Navigator navigator
    // Bound to the session; handed to the editor.
    required property var client
    required property var session

    background: null

    VekHomeState {
        id: home
        session: page.session
    }

    header: TitleBar {
        title: "Varnholt Vek"
        showBack: true
        onBackClicked: page.navigator.close(page)

        Label {
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.alignment: Qt.AlignVCenter
            objectName: "userLabel"
            text: home.userLabel
            textFormat: Text.PlainText
            color: Theme.dimmedText
            font.pixelSize: 13
        }

        // Every page goes, the list under this one included; a fresh list is the only page left.
        IconButton {
            glyph: Icons.logout
            tip: "Sair"
            onClicked: page.navigator.resetToWorkspaceList(page)
        }
    }

    VekEditorPage {
        anchors.fill: parent
        client: page.client
    }
}

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vek.App
import Vek.Ui

// The root: one window with a stack of pages, the dark Material theme, and the sign-in gate as the
// first page.
ApplicationWindow {
    id: window

    // The application's one workspace store, handed to every screen.
    required property WorkspaceStore store
    // The address the sign-in gate's URL field starts with.
    required property string gateStartUrl

    width: 1200
    height: 800
    minimumWidth: 720
    minimumHeight: 480
    visible: true
    title: "Varnholt Vek"
    color: Theme.background

    Material.theme: Material.Dark
    Material.accent: Theme.accent
    Material.primary: Theme.accent
    Material.background: Theme.background
    Material.foreground: Theme.surfaceForeground

    StackView {
        id: pages
        objectName: "pages"
        anchors.fill: parent
        initialItem: authGate
    }

    Navigator {
        id: pageNavigator

        stack: pages
        workspaceList: Qt.resolvedUrl("workspaces/WorkspaceListScreen.qml")
        workspaceListProperties: ({ store: window.store })
    }

    SnackBarHost {
        objectName: "snackBarHost"
    }

    Component {
        id: authGate

        AuthGateScreen {
            store: window.store
            navigator: pageNavigator
            startUrl: window.gateStartUrl
        }
    }
}

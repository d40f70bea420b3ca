import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vek.Ui

// The root: one window with a stack of pages, the dark Material theme and the first page.
ApplicationWindow {
    id: window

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
        initialItem: firstPage
    }

    SnackBarHost {
        objectName: "snackBarHost"
    }

    Component {
        id: firstPage

        Page {
            background: null

            Label {
                anchors.centerIn: parent
                text: "Varnholt Vek"
                font.pixelSize: 32
                font.bold: true
                color: Theme.text
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.App
import Vek.Ui

// A page's title bar: an optional back arrow, the title, and the page's actions at the right end.
ToolBar {
    id: bar

    required property string title
    property bool showBack: false
    // The actions at the right end, in order.
    default property alias actions: actionRow.data

    signal backClicked

    background: Rectangle {
        color: Theme.surfaceContainer
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.showBack ? 4 : 16
        anchors.rightMargin: 8
        spacing: 4

        IconButton {
            visible: bar.showBack
            glyph: Icons.arrowBack
            tip: "Voltar"
            onClicked: bar.backClicked()
        }

        Label {
            Layout.fillWidth: true
            text: bar.title
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 20
            font.weight: Font.Medium
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
        }

        RowLayout {
            id: actionRow
            spacing: 4
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The sheet F1 opens: every keyboard shortcut and what it does.
Dialog {
    id: sheet

    signal finished(var result)

    title: "Atalhos de teclado"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 8
    onClosed: sheet.finished(null)

    // As in FormDialog: Qt 6.4 drops a title set before accessibility is first asked for.
    Binding {
        target: sheet.contentItem.parent
        property: "Accessible.name"
        value: sheet.title
    }

    background: Rectangle {
        color: Theme.surfaceContainerHigh
        radius: 16
    }

    header: Label {
        text: sheet.title
        font.bold: true
        font.pixelSize: 20
        color: Theme.text
        padding: 24
        bottomPadding: 8
        Accessible.role: Accessible.Heading
    }

    GridLayout {
        columns: 2
        columnSpacing: 24
        rowSpacing: 10

        Repeater {
            model: KeyboardShortcuts.all

            Label {
                required property var modelData
                required property int index

                Layout.row: index
                Layout.column: 0
                text: modelData.keys
                color: Theme.accent
                font.family: Theme.monospaceFont
            }
        }
        Repeater {
            model: KeyboardShortcuts.all

            Label {
                required property var modelData
                required property int index

                Layout.row: index
                Layout.column: 1
                text: modelData.action
                color: Theme.text
            }
        }
    }

    footer: RowLayout {
        Item {
            Layout.fillWidth: true
        }
        Button {
            text: "Fechar"
            flat: true
            focusPolicy: Qt.StrongFocus
            Layout.rightMargin: 24
            Layout.bottomMargin: 16
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: sheet.close()
        }
    }
}

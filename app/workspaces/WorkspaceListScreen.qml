pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.App
import Vek.Ui

// The saved workspaces: add, remove, and connect to one (login dialog, then the home page).
Page {
    id: page

    required property WorkspaceStore store
    required property Navigator navigator

    background: null

    WorkspaceListState {
        id: list

        store: page.store

        // Both pages by file: each is compiled when first opened, the home page with the editor's
        // module, which nothing before it needs.
        onAddWorkspaceRequested: page.navigator.push(page, String(Qt.resolvedUrl("AddWorkspaceScreen.qml")), {
                store: page.store,
                navigator: page.navigator
            }, result => list.addWorkspaceClosed(result))
        onLoginDialogRequested: (workspace, varnholtKey) => page.navigator.openDialog(page, loginDialog, {
                workspace: workspace,
                varnholtKey: varnholtKey
            }, result => list.loginDialogClosed(workspace, result))
        onHomeRequested: (client, session) => page.navigator.push(page, String(Qt.resolvedUrl("../shell/VekHomeScreen.qml")), {
                navigator: page.navigator,
                client: client,
                session: session
            })
        onMessage: text => SnackBar.show(text, 4000)
    }

    header: TitleBar {
        title: "Varnholt Vek"

        // Always enabled, also while the list loads.
        IconButton {
            glyph: Icons.add
            tip: "Adicionar workspace"
            onClicked: list.addWorkspace()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: list.busy
        running: list.busy
        Accessible.name: "Carregando"
    }

    EmptyState {
        anchors.centerIn: parent
        visible: !list.busy && list.workspaces.count === 0
    }

    ListView {
        id: tiles

        anchors.fill: parent
        anchors.margins: 16
        visible: !list.busy && list.workspaces.count > 0
        model: list.workspaces
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ScrollBar.vertical: ScrollBar {}

        delegate: WorkspaceTile {
            width: tiles.width
        }
    }

    component EmptyState: ColumnLayout {
        spacing: 16

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            glyph: Icons.visibility
            size: 72
            color: Theme.dimmedText
        }

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Nenhum workspace configurado"
            color: Theme.dimmedText
            font.pixelSize: 16
        }

        Button {
            id: addButton

            Layout.alignment: Qt.AlignHCenter
            text: "Adicionar workspace"
            icon.width: 0 // the glyph below stands in for the icon
            highlighted: true
            focusPolicy: Qt.StrongFocus
            contentItem: RowLayout {
                spacing: 8

                MaterialIcon {
                    glyph: Icons.add
                    size: 20
                    color: Theme.accentForeground
                }

                Label {
                    text: addButton.text
                    textFormat: Text.PlainText
                    color: Theme.accentForeground
                    font.weight: Font.Medium
                    Accessible.ignored: true
                }
            }
            onClicked: list.addWorkspace()
            Accessible.name: text
            Accessible.onPressAction: addButton.clicked()
        }
    }

    component WorkspaceTile: ItemDelegate {
        id: tile

        required property var workspace
        required property string name
        required property string detail
        required property bool isHalvo

        focusPolicy: Qt.StrongFocus
        padding: 16
        text: name

        background: Rectangle {
            radius: 12
            color: tile.hovered ? Theme.surfaceContainerHigh : Theme.tileFill
            border.width: tile.visualFocus ? 2 : 0
            border.color: Theme.accent
        }

        contentItem: RowLayout {
            spacing: 16

            MaterialIcon {
                glyph: tile.isHalvo ? Icons.hub : Icons.server
                color: Theme.accent
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Label {
                    Layout.fillWidth: true
                    text: tile.name
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.bold: true
                    font.pixelSize: 16
                    elide: Text.ElideRight
                }

                Label {
                    Layout.fillWidth: true
                    text: tile.detail
                    textFormat: Text.PlainText
                    color: Theme.dimmedText
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }

            // Takes its own clicks: removing never also opens the workspace.
            IconButton {
                glyph: Icons.deleteOutline
                tip: "Remover"
                iconColor: Theme.dimmedText
                onClicked: list.remove(tile.workspace)
            }
        }

        onClicked: list.connect(tile.workspace)
        Accessible.name: name
        Accessible.onPressAction: tile.clicked()
    }

    Component {
        id: loginDialog

        WorkspaceLoginDialog {}
    }
}

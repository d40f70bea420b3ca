pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.Ui
import Vek.Editor

// What the last synchronisation run changed: the contracts it created, updated and deactivated,
// under a heading per group with its count. Each contract is a link: a click, Enter or Space picks
// it, and `finished` hands it over once the sheet has closed (null when the sheet was left with
// Fechar, Escape or a click outside). Tab goes from link to link and on to Fechar; the rows are
// made only while in view, so a first run over a large service costs what is visible.
Dialog {
    id: sheet

    required property ContractChangesModel changes

    signal finished(var result)

    property var _result: null

    function pick(contract) {
        sheet._result = contract;
        sheet.close();
    }

    // Keyboard focus to the link of this row, scrolled into view (rows out of view do not exist
    // until then).
    function focusLink(row) {
        links.currentIndex = row;
        links.positionViewAtIndex(row, ListView.Contain);
        if (links.currentItem)
            links.currentItem.forceActiveFocus(Qt.TabFocusReason);
    }

    title: "Mudanças da sincronização"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(560, parent.width - 48) : 560
    height: parent ? Math.min(implicitHeight, parent.height - 48) : implicitHeight
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 8

    onOpened: {
        if (sheet.changes.count > 0)
            sheet.focusLink(0);
        else
            closeButton.forceActiveFocus(Qt.TabFocusReason);
    }
    onClosed: {
        const result = sheet._result;
        sheet._result = null;
        sheet.finished(result);
    }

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
        Accessible.name: text
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Label {
            visible: sheet.changes.count === 0
            text: "Nenhum contrato mudou."
            color: Theme.dimmedText
            Layout.fillWidth: true
            Accessible.ignored: !visible
        }

        ListView {
            id: links

            objectName: "syncChangesList"
            visible: sheet.changes.count > 0
            clip: true
            model: sheet.changes
            boundsBehavior: Flickable.StopAtBounds
            highlightMoveDuration: 0
            implicitHeight: Math.min(contentHeight, 420)
            Layout.fillWidth: true
            Layout.fillHeight: true
            Accessible.role: Accessible.List
            Accessible.name: "Contratos mudados pela sincronização"
            ScrollBar.vertical: ScrollBar {}

            // Each row a focus scope around its link, so that focusing the view's current item
            // focuses the link. The group's first row carries the group's heading.
            delegate: FocusScope {
                id: entry

                required property int index
                required property var contract
                required property string name
                required property string pathOrOperation
                required property bool hasPath
                required property string group
                required property bool firstOfGroup

                width: ListView.view.width
                implicitHeight: entryColumn.implicitHeight

                ColumnLayout {
                    id: entryColumn

                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 0

                    Label {
                        visible: entry.firstOfGroup
                        text: entry.group
                        font.bold: true
                        color: Theme.accent
                        topPadding: entry.index > 0 ? 16 : 4
                        bottomPadding: 4
                        Layout.fillWidth: true
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                        Accessible.ignored: !visible
                    }

                    ItemDelegate {
                        id: link

                        focus: true
                        focusPolicy: Qt.StrongFocus
                        leftPadding: 12
                        rightPadding: 12
                        Layout.fillWidth: true

                        background: Rectangle {
                            radius: 8
                            color: Theme.selectedFill
                            visible: link.activeFocus || link.hovered
                            border.width: link.visualFocus ? 1 : 0
                            border.color: Theme.accent
                        }

                        contentItem: ColumnLayout {
                            spacing: 2

                            Label {
                                text: entry.name
                                textFormat: Text.PlainText
                                color: Theme.primary
                                font.underline: link.hovered
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                            Label {
                                visible: entry.hasPath
                                text: entry.pathOrOperation
                                textFormat: Text.PlainText
                                color: Theme.dimmedText
                                font.pixelSize: 12
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                        }

                        Accessible.name: entry.name
                        Accessible.description: entry.pathOrOperation
                        Accessible.onPressAction: link.clicked()

                        // The links take Tab one after another themselves: the view makes its rows
                        // as they come into view, so the window's own focus chain knows only some.
                        Keys.onTabPressed: {
                            if (entry.index + 1 < links.count)
                                sheet.focusLink(entry.index + 1);
                            else
                                closeButton.forceActiveFocus(Qt.TabFocusReason);
                        }
                        Keys.onBacktabPressed: {
                            if (entry.index > 0)
                                sheet.focusLink(entry.index - 1);
                            else
                                closeButton.forceActiveFocus(Qt.BacktabFocusReason);
                        }
                        Keys.onUpPressed: sheet.focusLink(Math.max(entry.index - 1, 0))
                        Keys.onDownPressed: sheet.focusLink(Math.min(entry.index + 1, links.count - 1))
                        Keys.onReturnPressed: link.clicked()
                        Keys.onEnterPressed: link.clicked()

                        onClicked: sheet.pick(entry.contract)
                    }
                }
            }
        }
    }

    footer: RowLayout {
        Item {
            Layout.fillWidth: true
        }
        Button {
            id: closeButton

            text: "Fechar"
            flat: true
            focusPolicy: Qt.StrongFocus
            Layout.rightMargin: 24
            Layout.bottomMargin: 16
            Accessible.name: text
            Accessible.onPressAction: clicked()
            Keys.onTabPressed: {
                if (links.count > 0)
                    sheet.focusLink(0);
            }
            Keys.onBacktabPressed: {
                if (links.count > 0)
                    sheet.focusLink(links.count - 1);
            }
            onClicked: sheet.close()
        }
    }
}

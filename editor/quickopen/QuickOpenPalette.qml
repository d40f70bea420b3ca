pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.Ui
import Vek.Editor

// Finds a contract by a part of its name or path: what is typed ranks the scope's contracts
// (QuickOpenModel), Up and Down move through the results, Enter or a click picks one, Escape or a
// click outside leaves. Opened like the forms (Dialogs.open): `finished` hands over the contract
// picked, or null, once the palette has closed.
Popup {
    id: palette

    // The page's results over its whole list, not its filtered view: the palette finds what the
    // filter hides.
    required property QuickOpenModel results

    signal finished(var result)

    property var _result: null

    function finish(result) {
        palette._result = result;
        palette.close();
    }

    function pick(row) {
        const contract = palette.results.contractAt(row);
        if (contract !== undefined)
            palette.finish(contract);
    }

    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round(parent.height / 8) : 0
    width: parent ? Math.min(600, parent.width - 48) : 600
    height: Math.min(implicitHeight, parent ? parent.height - y - 24 : implicitHeight)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 12

    // Every opening starts from nothing typed, and none keeps its words once closed. The results
    // follow the list only while the palette is open.
    onAboutToShow: {
        palette.results.query = "";
        palette.results.active = true;
    }
    onOpened: queryField.input.forceActiveFocus(Qt.PopupFocusReason)
    onClosed: {
        const result = palette._result;
        palette._result = null;
        palette.results.query = "";
        palette.results.active = false;
        palette.finished(result);
    }

    // Popup hands no name of its own to the accessibility tree; the item it draws in carries it.
    Binding {
        target: palette.contentItem.parent
        property: "Accessible.name"
        value: "Abrir contrato"
    }

    // Each new query starts at its best result. (The model ranks before it reports the query.)
    readonly property string _query: palette.results.query
    on_QueryChanged: resultList.currentIndex = palette.results.count > 0 ? 0 : -1

    background: Rectangle {
        color: Theme.surfaceContainerHigh
        radius: 16
    }

    // A child rather than the contentItem itself: the popup takes the size of its one child.
    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        VekTextField {
            id: queryField

            label: "Nome ou caminho do contrato"
            text: palette.results.query
            onEdited: (text) => palette.results.query = text
            Layout.fillWidth: true

            Keys.onUpPressed: resultList.decrementCurrentIndex()
            Keys.onDownPressed: resultList.incrementCurrentIndex()
            Keys.onReturnPressed: palette.pick(resultList.currentIndex)
            Keys.onEnterPressed: palette.pick(resultList.currentIndex)
        }

        Label {
            visible: palette.results.count === 0
            text: "Nenhum contrato encontrado."
            color: Theme.dimmedText
            padding: 12
            Layout.fillWidth: true
            Accessible.ignored: !visible
        }

        ListView {
            id: resultList

            objectName: "quickOpenResults"
            visible: palette.results.count > 0
            clip: true
            model: palette.results
            boundsBehavior: Flickable.StopAtBounds
            highlightMoveDuration: 0
            keyNavigationWraps: false
            implicitHeight: Math.min(contentHeight, 440)
            Layout.fillWidth: true
            Layout.fillHeight: true
            Accessible.role: Accessible.List
            Accessible.name: "Contratos encontrados"
            ScrollBar.vertical: ScrollBar {}

            delegate: ItemDelegate {
                id: result

                required property int index
                required property string name
                required property string pathOrOperation
                required property bool hasPath

                readonly property bool current: ListView.isCurrentItem

                width: ListView.view.width
                highlighted: current
                leftPadding: 12
                rightPadding: 12

                background: Rectangle {
                    radius: 8
                    color: Theme.selectedFill
                    visible: result.current || result.hovered
                    opacity: result.current ? 1 : 0.5
                }

                contentItem: ColumnLayout {
                    spacing: 2

                    Label {
                        text: result.name
                        textFormat: Text.PlainText
                        color: Theme.text
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        visible: result.hasPath
                        text: result.pathOrOperation
                        textFormat: Text.PlainText
                        color: Theme.dimmedText
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }

                Accessible.role: Accessible.ListItem
                Accessible.name: name
                Accessible.description: pathOrOperation
                Accessible.selectable: true
                Accessible.selected: current
                Accessible.onPressAction: clicked()

                onClicked: palette.pick(result.index)
            }
        }

        Label {
            visible: palette.results.matchCount > palette.results.count && palette.results.count > 0
            text: "Mostrando " + palette.results.count + " de " + palette.results.matchCount + ": continue digitando para estreitar."
            color: Theme.dimmedText
            font.pixelSize: 12
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.ignored: !visible
        }
    }
}

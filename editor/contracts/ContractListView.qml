pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vek.Ui
import Vek.Editor

// The column of contracts at the left of the editor, with the button that starts a new one and
// the field that filters the list. Rows are made only while in view, so a scope with thousands of
// contracts scrolls smoothly.
Item {
    id: root

    // The page's contracts as filtered for this list.
    required property ContractFilterModel contracts
    // The id of the selected contract, or null/undefined.
    required property var selectedContractId

    // Zero until the page has handed its list over: rows shown, and rows in the scope.
    readonly property int count: contracts ? contracts.count : 0
    readonly property int totalCount: contracts ? contracts.totalCount : 0
    readonly property bool filtering: contracts ? contracts.filtering : false
    readonly property string filterText: contracts ? contracts.filterText : ""

    signal select(var contract)
    signal create
    // Up or Down in the list or the filter: the selection moves by that many rows.
    signal step(int rows)

    // Brings a row into view, e.g. the one the arrows just selected.
    function showRow(row) {
        list.positionViewAtIndex(row, ListView.Contain);
    }

    // Keyboard focus to the filter, its text selected so that typing replaces it.
    function focusFilter() {
        const input = filterField.input as TextField;
        input.forceActiveFocus(Qt.ShortcutFocusReason);
        input.selectAll();
    }

    // Scrolls the list to a contract, clearing the filter first when it hides that contract.
    function reveal(contractId) {
        const row = root.contracts.reveal(contractId);
        if (row >= 0)
            list.positionViewAtIndex(row, ListView.Contain);
    }

    // A small tag after the name. Placed by hand, not by a layout: rows are rebound on every
    // frame of a scroll, and layouts would add a pass of their own each time.
    component Badge: Label {
        id: badge

        required property color tint
        required property color fill

        color: tint
        font.pixelSize: 10
        font.bold: true
        leftPadding: 6
        rightPadding: 6
        topPadding: 2
        bottomPadding: 2
        textFormat: Text.PlainText
        background: Rectangle {
            radius: 3
            color: badge.fill
        }
    }

    // What a row shows. Positions are worked out here rather than by layouts: a scroll rebinds a
    // page of rows per frame, and this keeps each to one pass of text layout.
    component RowContent: Item {
        id: content

        required property string name
        required property bool graphql
        required property bool common
        required property bool isNew
        required property string sourceBadge
        required property string pathOrOperation
        required property bool hasPath

        implicitHeight: title.height + (content.hasPath ? 2 + subtitle.height : 0)

        MaterialIcon {
            id: kindIcon

            glyph: content.graphql ? Icons.hub : Icons.http
            size: 18
            color: Theme.dimmedText
            width: 18
            anchors.verticalCenter: parent.verticalCenter
        }

        Label {
            id: title

            x: kindIcon.width + 12
            width: parent.width - x - badges.width
            text: content.name
            textFormat: Text.PlainText
            color: Theme.text
            // One line, cut to fit: rows of one height scroll a long list evenly and
            // fit more in view. The detail view shows the whole name.
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Row {
            id: badges

            // Centred on the name's line.
            y: Math.max(0, (title.height - height) / 2)
            anchors.right: parent.right
            spacing: 6
            leftPadding: content.isNew || content.common || content.sourceBadge.length > 0 ? 6 : 0

            Badge {
                visible: content.isNew
                text: "NOVO"
                tint: Theme.primaryForeground
                fill: Theme.primary
            }
            Badge {
                visible: content.common
                text: "🌐 COMUM"
                tint: Theme.teal
                fill: Theme.tealTint
            }
            Badge {
                visible: content.sourceBadge.length > 0
                text: content.sourceBadge
                tint: Theme.accent
                fill: Theme.accentTint
            }
        }

        Label {
            id: subtitle

            x: title.x
            y: title.height + 2
            width: parent.width - x
            visible: content.hasPath
            text: content.pathOrOperation
            textFormat: Text.PlainText
            color: Theme.dimmedText
            font.pixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    implicitWidth: 280

    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 1
        color: Theme.divider
    }

    Button {
        id: createButton

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        anchors.rightMargin: 13
        text: "Novo Contrato"
        Material.background: Theme.accent
        Material.foreground: Theme.accentForeground
        // Material's background without its shadow: the shadow is drawn through a layer and
        // three shader effects of its own, which a software renderer compiled and kept for this
        // one button (about 2.5 MB). The gate's "Entrar" is filled and flat too.
        background: Rectangle {
            implicitWidth: 64
            implicitHeight: createButton.Material.buttonHeight
            radius: 2
            color: Theme.accent

            // Material's state layers, drawn with public types: the ripple's tint while hovered
            // or focused, and a second one over it while pressed.
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: createButton.Material.rippleColor
                opacity: createButton.down || createButton.visualFocus || createButton.hovered ? 1 : 0

                Behavior on opacity {
                    NumberAnimation { duration: 150 }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: createButton.Material.rippleColor
                opacity: createButton.pressed ? 1 : 0

                Behavior on opacity {
                    NumberAnimation { duration: 150 }
                }
            }
        }
        contentItem: Row {
            spacing: 8
            MaterialIcon {
                glyph: Icons.add
                size: 18
                color: Theme.accentForeground
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                text: createButton.text
                textFormat: Text.PlainText
                color: Theme.accentForeground
                font: createButton.font
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        Accessible.name: text
        Accessible.onPressAction: clicked()
        ToolTip.visible: hovered
        ToolTip.delay: 500
        ToolTip.text: KeyboardShortcuts.tip(text, KeyboardShortcuts.newContract)

        onClicked: root.create()
    }

    VekTextField {
        id: filterField

        objectName: "contractFilter"
        anchors.top: createButton.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 13
        label: "Filtrar contratos"
        text: root.contracts ? root.contracts.filterText : ""
        onEdited: (text) => root.contracts.filterText = text
        Keys.onUpPressed: root.step(-1)
        Keys.onDownPressed: root.step(1)
        // Escape empties the filter; on an empty one it goes on to whoever else wants it.
        Keys.onEscapePressed: (event) => {
            if (filterField.text.length > 0)
                root.contracts.filterText = "";
            else
                event.accepted = false;
        }
    }

    Label {
        id: shownCount

        anchors.top: filterField.bottom
        anchors.right: parent.right
        anchors.topMargin: 4
        anchors.rightMargin: 16
        visible: root.filtering
        text: root.count + " de " + root.totalCount
        color: Theme.dimmedText
        font.pixelSize: 12
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.description: "Contratos mostrados pelo filtro"
        Accessible.ignored: !visible
    }

    // While words narrow the list it shows the best of it, its first rows; once they are gone,
    // the selected contract again, where the user left it. (The model reports the new text once
    // its rows are in place.)
    onFilterTextChanged: {
        const row = root.filtering ? -1 : root.contracts.rowOf(root.selectedContractId || "");
        if (row >= 0)
            list.positionViewAtIndex(row, ListView.Contain);
        else
            list.positionViewAtBeginning();
    }

    Label {
        anchors.top: root.filtering ? shownCount.bottom : filterField.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        visible: root.count === 0
        text: root.totalCount === 0 ? "Nenhum contrato ainda." : "Nenhum contrato corresponde ao filtro."
        color: Theme.dimmedText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    ListView {
        id: list

        objectName: "contractList"
        // The arrows move the selection, not the view's own current row; a tapped row takes the
        // keyboard focus, and its arrows come here.
        Keys.onUpPressed: root.step(-1)
        Keys.onDownPressed: root.step(1)
        anchors.top: root.filtering ? shownCount.bottom : filterField.bottom
        anchors.topMargin: 4
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: 1
        visible: root.count > 0
        clip: true
        model: root.contracts
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: row

            required property int index
            required property var contract
            required property string contractId
            required property string name
            required property bool graphql
            required property bool common
            required property string sourceBadge
            required property string pathOrOperation
            required property bool hasPath
            required property bool isNew

            readonly property bool selected: contractId === root.selectedContractId
            // Set while the row waits in the view's pool for reuse: it keeps its last values and
            // stays visible, though nothing is drawn for it.
            property bool pooled: false

            width: ListView.view.width
            text: name
            highlighted: selected
            leftPadding: 16
            rightPadding: 12
            topPadding: 8
            bottomPadding: 8

            background: Rectangle {
                color: Theme.selectedFill
                visible: row.selected || row.hovered
                opacity: row.selected ? 1 : 0.5
            }

            contentItem: RowContent {
                name: row.name
                graphql: row.graphql
                common: row.common
                isNew: row.isNew
                sourceBadge: row.sourceBadge
                pathOrOperation: row.pathOrOperation
                hasPath: row.hasPath
            }

            Accessible.name: name
            Accessible.selectable: true
            Accessible.selected: selected
            // A pooled row (a removed contract's, or one scrolled away) is no row for a screen
            // reader.
            // (A removed row holds no index any more, maybe before the view pools it.)
            Accessible.ignored: pooled || index < 0
            Accessible.onPressAction: clicked()
            ListView.onPooled: pooled = true
            ListView.onReused: pooled = false

            onClicked: {
                // The list keeps the keyboard, so the arrows go on from the tapped row.
                row.ListView.view.forceActiveFocus(Qt.MouseFocusReason);
                root.select(contract);
            }
        }
    }
}

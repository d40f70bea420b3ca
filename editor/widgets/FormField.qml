import QtQuick
import QtQuick.Controls
import Vek.Ui

// A filled, borderless input with a floating label for the editor's dialogs. One line with the
// proportional font, or maxLines lines in monospace where Enter inserts a line break. It keeps
// no text of its own: the owner binds `text` and writes back on `edited`.
Item {
    id: root

    required property string label
    property string text
    property int maxLines: 1
    property int keyboardType: Qt.ImhNone

    readonly property bool multiLine: maxLines > 1
    readonly property Item input: multiLine ? area : field
    readonly property bool floating: input.activeFocus || text.length > 0

    signal edited(string text)

    implicitWidth: 320
    implicitHeight: multiLine ? 26 + maxLines * metrics.lineSpacing + 12 : 56

    FontMetrics {
        id: metrics
        font.family: Theme.monospaceFont
        font.pixelSize: 14
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: hover.hovered ? Theme.inputFillHover : Theme.inputFill
    }

    HoverHandler {
        id: hover
    }

    Label {
        text: root.label
        color: Theme.dimmedText
        x: 16
        y: root.floating || root.multiLine ? 7 : (root.height - height) / 2
        font.pixelSize: root.floating || root.multiLine ? 12 : 16
        Accessible.ignored: true // the input carries the label as its accessible name
    }

    TextField {
        id: field

        visible: !root.multiLine
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        height: parent.height - 18
        leftPadding: 0
        rightPadding: 0
        topPadding: 0
        bottomPadding: 8
        verticalAlignment: TextInput.AlignVCenter
        background: null
        selectByMouse: true
        color: Theme.text
        font.pixelSize: 16
        inputMethodHints: root.keyboardType
        text: root.text

        Accessible.name: root.label

        onTextEdited: root.edited(text)
    }

    ScrollView {
        id: areaScroll

        visible: root.multiLine
        anchors.fill: parent
        anchors.topMargin: 24
        anchors.leftMargin: 16
        anchors.rightMargin: 4
        anchors.bottomMargin: 6

        TextArea {
            id: area

            leftPadding: 0
            rightPadding: 12
            topPadding: 2
            bottomPadding: 2
            background: null
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            color: Theme.text
            font.family: Theme.monospaceFont
            font.pixelSize: 14
            inputMethodHints: root.keyboardType | Qt.ImhMultiLine
            text: root.text

            Accessible.name: root.label

            // Tab and Shift+Tab move between the fields as in any other input, instead of
            // inserting a tab character: the shapes are free-form text, indented with spaces.
            Keys.onTabPressed: (event) => area.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            Keys.onBacktabPressed: (event) => area.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)

            onTextChanged: {
                if (text !== root.text)
                    root.edited(text);
            }
        }
    }
}

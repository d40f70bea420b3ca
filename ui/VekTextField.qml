import QtQuick
import QtQuick.Controls
import Vek.Ui

// The text input of every form: filled, borderless, its label floating above the text. One line
// in the proportional font, or `maxLines` lines of monospace where Enter breaks the line; in one
// line Enter submits nothing. A hidden input shows bullets and can carry the show/hide button.
//
// It holds no text of its own: the owner binds `text` to its state and writes back on `edited`,
// which reports every change the owner did not make itself, however it came (keys, paste, undo,
// an input method, a screen reader setting the value).
Item {
    id: root

    required property string label
    property string text
    property int maxLines: 1
    // Input-method hint, e.g. Qt.ImhEmailCharactersOnly for e-mail inputs.
    property int keyboardType: Qt.ImhNone
    // Bullets instead of the text.
    property bool obscure: false
    // Draws the show/hide button at the end of the input; it asks the owner, who keeps the flag
    // bound to `obscure`, through revealToggled().
    property bool revealable: false
    // An asterisk after the drawn label; the accessible name stays the label alone.
    property bool mandatory: false
    // A message under the input about its value; none while empty.
    property string errorText: ""
    // For several lines: a paste that would make the text longer than this many characters goes
    // to the owner through `edited` without entering the input, whose layout of it would hold
    // the window (0: no bound).
    property int longestText: 0

    readonly property bool multiLine: maxLines > 1
    readonly property bool hasError: errorText.length > 0
    // The input itself: a TextField, or for several lines a TextArea.
    readonly property Item input: multiLine ? _area : field
    readonly property bool floating: multiLine || field.activeFocus || field.text.length > 0

    signal edited(string text)
    signal revealToggled

    // Set while the owner's text is being written into the input, so that it is not echoed back.
    property bool _applying: false

    // The multi-line input and the height of its lines, there only while the field has several
    // lines: a one-line field, the usual kind and the only kind the sign-in gate shows, makes no
    // text area and never measures the monospace font.
    property TextArea _area: null
    property real _lineSpacing: 0

    function _apply() {
        // Equal text is left alone, which also keeps the caret and the undo history of the text
        // just typed.
        if (root.multiLine && !root._area)
            return; // the area takes the text once it is made
        if (root.multiLine ? root._area.text === root.text : field.text === root.text)
            return;
        root._applying = true;
        if (root.multiLine)
            root._area.text = root.text;
        else
            field.text = root.text;
        root._applying = false;
    }

    function _report(text) {
        if (!root._applying)
            root.edited(text);
    }

    // Drops the input's text and its undo history, e.g. a secret once the form is done with it.
    function forget() {
        root._applying = true;
        field.text = "";
        if (root._area)
            root._area.text = "";
        root._applying = false;
    }

    onTextChanged: _apply()
    Component.onCompleted: _apply()

    implicitWidth: 320
    implicitHeight: fill.height + (hasError ? errorLabel.implicitHeight + 4 : 0)
    activeFocusOnTab: false

    Rectangle {
        id: fill

        width: parent.width
        height: root.multiLine ? 26 + root.maxLines * root._lineSpacing + 12 : 56
        radius: 8
        color: hover.hovered ? Theme.inputFillHover : Theme.inputFill
        border.width: root.hasError ? 1 : 0
        border.color: Theme.danger

        HoverHandler {
            id: hover
        }

        Label {
            text: root.mandatory ? root.label + " *" : root.label
            textFormat: Text.PlainText
            color: root.hasError ? Theme.danger : Theme.dimmedText
            x: 16
            y: root.floating ? 7 : (fill.height - height) / 2
            font.pixelSize: root.floating ? 12 : 16
            Accessible.ignored: true // the input carries the label as its accessible name

            Behavior on y {
                NumberAnimation {
                    duration: 120
                }
            }
            Behavior on font.pixelSize {
                NumberAnimation {
                    duration: 120
                }
            }
        }

        TextField {
            id: field

            visible: !root.multiLine
            anchors.left: parent.left
            anchors.right: toggle.visible ? toggle.left : parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 16
            anchors.rightMargin: toggle.visible ? 0 : 16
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
            echoMode: root.obscure ? TextInput.Password : TextInput.Normal
            passwordCharacter: "\u2022"
            // Qt 6.4's TextField hands its placeholder to the accessibility tree as the input's
            // description once a screen reader connects, replacing Accessible.description; the
            // placeholder is never drawn (the label above does that), it only carries the
            // description.
            placeholderText: root.errorText
            placeholderTextColor: "transparent"
            inputMethodHints: root.keyboardType
                              | (root.obscure ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhHiddenText : 0)

            Accessible.name: root.label
            Accessible.ignored: root.multiLine
            Accessible.description: root.errorText
            // Qt Quick blanks Accessible.name while the text is hidden; the app's interface for
            // hidden inputs (hidden_input_accessibility.h) names the input from this instead.
            readonly property string accessibleLabel: root.label

            onTextChanged: root._report(text)
        }

        VisibilityToggle {
            id: toggle

            visible: root.revealable && !root.multiLine
            // Out of the accessibility tree while not drawn, not to stand between two inputs.
            Accessible.ignored: !toggle.visible
            hidden: root.obscure
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            onClicked: root.revealToggled()
        }

        Loader {
            active: root.multiLine
            anchors.fill: parent
            anchors.topMargin: 24
            anchors.leftMargin: 16
            anchors.rightMargin: 4
            anchors.bottomMargin: 6

            // A Flickable rather than a ScrollView, whose scroll bars would stand in the
            // accessibility tree beside the text. The component runs in this file's context, which
            // the linter of Qt 6.4 cannot tell; and Qt 6.4's Loader refuses a component bound to
            // it (pragma ComponentBehavior: Bound).
            // qmllint disable unqualified
            sourceComponent: Flickable {
                clip: true

                FontMetrics {
                    id: metrics
                    font.family: Theme.monospaceFont
                    font.pixelSize: 14
                }
                Binding {
                    target: root
                    property: "_lineSpacing"
                    value: metrics.lineSpacing
                }

                Component.onCompleted: {
                    root._area = area;
                    root._apply();
                }
                Component.onDestruction: root._area = null

                TextArea.flickable: TextArea {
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

                    Accessible.name: root.label
                    Accessible.description: root.errorText

                    // Tab and Shift+Tab move between the inputs as anywhere else, instead of
                    // inserting a tab character: the shapes are free-form text, indented with spaces.
                    Keys.onTabPressed: area.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: area.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)

                    Keys.onPressed: (event) => {
                        if (!event.matches(StandardKey.Paste) || root.longestText <= 0)
                            return;
                        const kept = area.length - Math.abs(area.selectionEnd - area.selectionStart);
                        if (kept + Clipboard.textLength() <= root.longestText)
                            return;
                        event.accepted = true;
                        root.edited(Clipboard.pastedInto(area.text, area.selectionStart, area.selectionEnd));
                    }

                    onTextChanged: root._report(text)
                }
            }
            // qmllint enable unqualified
        }
    }

    Label {
        id: errorLabel

        visible: root.hasError
        anchors.top: fill.bottom
        anchors.topMargin: 4
        x: 16
        width: parent.width - 32
        text: root.errorText
        textFormat: Text.PlainText
        color: Theme.danger
        font.pixelSize: 12
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
        // Out of the accessibility tree while empty, not to stand between two inputs.
        Accessible.ignored: !root.hasError
    }
}

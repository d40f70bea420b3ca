import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The one shape of the application's modal forms: the title as heading and accessible name, the
// inputs in a scrolling column, a failure line under them, and "Cancelar" beside the confirming
// button at the bottom. Escape and a click outside close it too.
//
// How a form hands back its result: `finished(result)`, emitted exactly once for every opening,
// once the dialog has closed, so that what the owner does next (a page pushed, a row selected)
// never lands under the fading modal veil. The confirming button only emits `confirmed()`; the form
// then asks its C++ state for the value and calls finish(value) (a record, a draft, a signed-in
// session), which closes the dialog with it. Every other way out (Cancelar, Escape, a click
// outside, the owner going away) finishes with null. The dialog never runs the backend part of a
// record: whoever opened it does that with the value.
//
// Opening: Dialogs.open(component, owner, properties, done) makes a fresh dialog from a Component
// with its inputs as properties, hands `finished` to done and destroys the dialog once closed, so
// each opening starts from a new state object and no text outlives it.
Dialog {
    id: dialog

    // Where the keyboard starts when the dialog opens.
    property VekTextField firstField: null
    property string confirmText: "Salvar"
    // While busy, the confirming button shows a busy indicator and neither button answers.
    property bool busy: false
    // A validation message or the text of a failure, under the inputs; none while empty.
    property string errorText: ""
    property int preferredWidth: 560
    // The inputs, top to bottom.
    default property alias fields: column.data

    signal finished(var result)
    signal confirmed

    // Whether the current opening has its result, and that result until the dialog has closed.
    property bool _answered: false
    property var _result: null

    function finish(result) {
        if (dialog._answered)
            return;
        dialog._answered = true;
        dialog._result = result;
        dialog.close();
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(dialog.preferredWidth, parent.width - 48) : dialog.preferredWidth
    height: parent ? Math.min(implicitHeight, parent.height - 48) : implicitHeight
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 8

    onAboutToShow: {
        dialog._answered = false;
        dialog._result = null;
    }
    onOpened: {
        if (dialog.firstField)
            dialog.firstField.input.forceActiveFocus(Qt.TabFocusReason);
    }
    onClosed: {
        const result = dialog._result;
        dialog._result = null;
        dialog.finished(result);
    }

    // Dialog passes its title on as the accessible name of the item it draws in, but Qt 6.4 drops
    // a title set before accessibility is first asked for; this keeps the name the title always.
    Binding {
        target: dialog.contentItem.parent
        property: "Accessible.name"
        value: dialog.title
    }

    background: Rectangle {
        color: Theme.surfaceContainerHigh
        radius: 16
    }

    header: Label {
        text: dialog.title
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 20
        color: Theme.text
        padding: 24
        bottomPadding: 8
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }

    // The one child of the dialog, so the dialog takes its implicit size; the inputs scroll when
    // the window is too short for them.
    ScrollView {
        id: scroll

        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: scroll.availableWidth
            spacing: 16

            ColumnLayout {
                id: column

                spacing: 12
                Layout.fillWidth: true
            }

            FormError {
                visible: dialog.errorText.length > 0
                text: dialog.errorText
                Layout.fillWidth: true
            }
        }
    }

    footer: RowLayout {
        spacing: 8

        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "cancelButton"
            text: "Cancelar"
            flat: true
            enabled: !dialog.busy
            focusPolicy: Qt.StrongFocus
            Layout.bottomMargin: 16
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: dialog.close()
        }
        // Ctrl+Enter confirms as the button does; Enter alone submits nothing, in one line or
        // many. For the whole application: Qt Quick 6.4 matches a window's shortcut declared in a
        // dialog as blocked by that very dialog. Only an open dialog's shortcut is enabled, and
        // one form is open at a time.
        Shortcut {
            sequences: [KeyboardShortcuts.save, "Ctrl+Enter"]
            context: Qt.ApplicationShortcut
            enabled: dialog.visible && !dialog.busy
            onActivated: dialog.confirmed()
        }
        BusyButton {
            objectName: "confirmButton"
            text: dialog.confirmText
            busy: dialog.busy
            Layout.preferredWidth: Math.max(112, implicitWidth)
            Layout.rightMargin: 24
            Layout.bottomMargin: 16
            onClicked: dialog.confirmed()

            ToolTip.visible: hovered && !busy
            ToolTip.delay: 500
            ToolTip.text: KeyboardShortcuts.tip(text, "Ctrl+Enter")
        }
    }
}

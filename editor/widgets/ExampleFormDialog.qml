import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.Editor

// Creates or edits an example of a contract. It closes with `finished(record)`: an example
// value from "Salvar", or null after "Cancelar", Escape or a click outside.
Dialog {
    id: dialog

    property var _result: null
    readonly property alias form: form

    signal finished(var record)

    // existing: the example to edit, or null for a new one.
    function openFor(contractId, existing) {
        form.begin(contractId, existing);
        _result = null;
        open();
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, parent ? parent.width - 48 : 560)
    height: Math.min(implicitHeight, parent ? parent.height - 48 : implicitHeight)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 8

    // The keyboard starts in the first field, so the form can be filled without the pointer.
    onOpened: nameField.input.forceActiveFocus(Qt.TabFocusReason)
    onClosed: {
        const record = _result;
        _result = null;
        finished(record);
    }

    ExampleFormState {
        id: form
    }

    header: Label {
        text: form.title
        font.bold: true
        font.pixelSize: 20
        padding: 24
        bottomPadding: 8
    }

    contentItem: ScrollView {
        id: scroll

        contentWidth: availableWidth
        implicitHeight: fields.implicitHeight
        clip: true

        ColumnLayout {
            id: fields

            width: scroll.availableWidth
            spacing: 12

            FormField {
                id: nameField

                label: "Nome do exemplo"
                text: form.name
                onEdited: (text) => form.name = text
                Layout.fillWidth: true
            }
            FormField {
                label: "Status code"
                // Only a hint to the input method: any text can still be typed.
                keyboardType: Qt.ImhFormattedNumbersOnly
                text: form.status
                onEdited: (text) => form.status = text
                Layout.fillWidth: true
            }
            FormField {
                label: "Request (JSON)"
                maxLines: 5
                text: form.request
                onEdited: (text) => form.request = text
                Layout.fillWidth: true
            }
            FormField {
                label: "Response (JSON)"
                maxLines: 5
                text: form.response
                onEdited: (text) => form.response = text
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
            text: "Cancelar"
            flat: true
            Layout.bottomMargin: 8
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: dialog.close()
        }
        Button {
            text: "Salvar"
            highlighted: true
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: {
                const record = form.submit();
                if (!record)
                    return;
                dialog._result = record;
                dialog.close();
            }
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Vek.Ui
import Vek.Editor

// Creates or edits an example of a contract. "Salvar" finishes with an example value.
FormDialog {
    id: dialog

    required property string contractId
    // The example to edit, or null for a new one.
    required property var existing
    // What was saved when the backend refused it, shown again with the failure; null otherwise.
    property var typed: null
    property string failure: ""
    readonly property alias form: form

    title: form.title
    errorText: form.errorText
    firstField: nameField

    ExampleFormState {
        id: form
    }

    Component.onCompleted: form.begin(dialog.contractId, dialog.existing, dialog.typed, dialog.failure)

    onConfirmed: {
        const record = form.submit();
        if (record)
            dialog.finish(record);
    }

    VekTextField {
        id: nameField

        label: "Nome do exemplo"
        text: form.name
        onEdited: (text) => form.name = text
        Layout.fillWidth: true
    }
    VekTextField {
        label: "Status code"
        // Only a hint to the input method: any text can still be typed.
        keyboardType: Qt.ImhFormattedNumbersOnly
        text: form.status
        onEdited: (text) => form.status = text
        Layout.fillWidth: true
    }
    JsonField {
        label: "Request (JSON)"
        text: form.request
        onEdited: (text) => form.request = text
        Layout.fillWidth: true
    }
    JsonField {
        label: "Response (JSON)"
        text: form.response
        onEdited: (text) => form.response = text
        Layout.fillWidth: true
    }
}

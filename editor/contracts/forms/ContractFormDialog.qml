import QtQuick
import QtQuick.Layouts
import Vek.Ui
import Vek.Editor

// Creates or edits a contract. "Salvar" finishes with a contract value; it never calls the
// backend.
FormDialog {
    id: dialog

    // vekProject values, offered as scopes.
    required property var projects
    // The contract to edit, or null for a new one.
    required property var existing
    // What was saved when the backend refused it, shown again with the failure; null otherwise.
    property var typed: null
    property string failure: ""
    readonly property alias form: form

    title: form.title
    errorText: form.errorText
    firstField: nameField

    ContractFormState {
        id: form
    }

    Component.onCompleted: form.begin(dialog.projects, dialog.existing, dialog.typed, dialog.failure)

    onConfirmed: {
        const record = form.submit();
        // A blank name saves nothing and keeps the dialog open, without a word.
        if (record)
            dialog.finish(record);
    }

    VekTextField {
        id: nameField

        label: "Nome do contrato"
        text: form.name
        onEdited: (text) => form.name = text
        Layout.fillWidth: true
    }
    FormComboBox {
        label: "Tipo"
        model: ["REST", "GraphQL"]
        currentIndex: form.kindIndex
        onActivated: (index) => form.kindIndex = index
        Layout.fillWidth: true
    }
    VekTextField {
        label: form.pathLabel
        text: form.path
        onEdited: (text) => form.path = text
        Layout.fillWidth: true
    }
    JsonField {
        label: "Request shape (JSON livre)"
        text: form.requestShape
        onEdited: (text) => form.requestShape = text
        Layout.fillWidth: true
    }
    JsonField {
        label: "Response shape (JSON livre)"
        text: form.responseShape
        onEdited: (text) => form.responseShape = text
        Layout.fillWidth: true
    }
    FormComboBox {
        id: scopeBox

        label: "Escopo"
        model: form.scopeEntries
        textRole: "label"
        currentIndex: form.scopeIndex
        // A project outside the list keeps its id as the value; show that id.
        displayText: currentIndex < 0 ? form.scope : scopeBox.comboBox.currentText
        onActivated: (index) => {
            form.chooseScope(index);
            scopeBox.currentIndex = Qt.binding(() => form.scopeIndex);
        }
        Layout.fillWidth: true
    }
}

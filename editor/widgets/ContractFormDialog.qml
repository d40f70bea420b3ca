import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.Editor

// Creates or edits a contract. It closes with `finished(record)`: a contract value from
// "Salvar", or null after "Cancelar", Escape or a click outside. It never calls the backend.
Dialog {
    id: dialog

    // The record "Salvar" produced, handed out once the dialog has closed.
    property var _result: null
    readonly property alias form: form

    signal finished(var record)

    // projects: vekProject values; existing: the contract to edit, or null for a new one.
    function openFor(projects, existing) {
        form.begin(projects, existing);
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

    ContractFormState {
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
            FormField {
                label: form.pathLabel
                text: form.path
                onEdited: (text) => form.path = text
                Layout.fillWidth: true
            }
            FormField {
                label: "Request shape (JSON livre)"
                maxLines: 5
                text: form.requestShape
                onEdited: (text) => form.requestShape = text
                Layout.fillWidth: true
            }
            FormField {
                label: "Response shape (JSON livre)"
                maxLines: 5
                text: form.responseShape
                onEdited: (text) => form.responseShape = text
                Layout.fillWidth: true
            }
            FormComboBox {
                label: "Escopo"
                model: form.scopeEntries
                textRole: "text"
                currentIndex: form.scopeIndex
                // A project outside the list keeps its id as the value; show that id.
                displayText: currentIndex < 0 ? form.scope : comboBox.currentText
                onActivated: (index) => {
                    form.chooseScope(index);
                    currentIndex = Qt.binding(() => form.scopeIndex);
                }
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
                // A blank name saves nothing and keeps the dialog open, without a word.
                if (!record)
                    return;
                dialog._result = record;
                dialog.close();
            }
        }
    }
}

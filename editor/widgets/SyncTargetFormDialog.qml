import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.Ui
import Vek.Editor

// The modal form that describes a new synchronisation target. "Salvar" hands the submitted form
// to saved() and closes; "Cancelar", Escape and a click outside close it with nothing. Enter
// submits nothing. Whoever opens it destroys it once closed; on closing it forgets every text,
// the header value first of all.
Dialog {
    id: dialog

    required property string projectId

    signal saved(SyncTargetFormDialogState form)

    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(520, parent.width - 48) : 520
    height: parent ? Math.min(implicitHeight, parent.height - 48) : implicitHeight
    padding: 24
    topPadding: 8

    background: Rectangle {
        color: Theme.surfaceContainerHigh
        radius: 16
    }

    header: Label {
        text: "Novo Alvo de Sincronização"
        font.bold: true
        font.pixelSize: 20
        color: Theme.text
        padding: 24
        bottomPadding: 8
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }

    SyncTargetFormDialogState {
        id: form
        projectId: dialog.projectId
    }

    // A filled, borderless single-line input with a floating label.
    component TargetField: Item {
        id: field

        required property string label
        property string text
        property bool obscure: false
        readonly property bool floating: input.activeFocus || input.text.length > 0
        readonly property alias input: input

        signal edited(string text)

        implicitWidth: 320
        implicitHeight: 56

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: hover.hovered ? Theme.inputFillHover : Theme.inputFill
        }

        HoverHandler {
            id: hover
        }

        Label {
            text: field.label
            color: Theme.dimmedText
            x: 16
            y: field.floating ? 7 : (field.height - height) / 2
            font.pixelSize: field.floating ? 12 : 16
            // The input carries the label as its accessible name.
            Accessible.ignored: true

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
            id: input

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

            text: field.text
            color: Theme.text
            font.pixelSize: 16
            echoMode: field.obscure ? TextInput.Password : TextInput.Normal
            passwordCharacter: "\u2022"
            inputMethodHints: field.obscure ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhHiddenText
                                            : Qt.ImhNone
            background: null
            selectByMouse: true

            Accessible.name: field.label

            onTextEdited: field.edited(text)
        }
    }

    ScrollView {
        id: scroll

        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: scroll.availableWidth
            spacing: 12

            TargetField {
                id: nameField
                objectName: "nameField"
                label: "Nome (ex: korrimo_bff)"
                text: form.name
                onEdited: (t) => form.name = t
                Layout.fillWidth: true
            }
            TargetField {
                objectName: "baseUrlField"
                label: "URL base (ex: https://api.exemplo.com.br)"
                text: form.baseUrl
                onEdited: (t) => form.baseUrl = t
                Layout.fillWidth: true
            }
            TargetField {
                objectName: "graphqlPathField"
                label: "Caminho do GraphQL"
                text: form.graphqlPath
                onEdited: (t) => form.graphqlPath = t
                Layout.fillWidth: true
            }
            Label {
                objectName: "kindNote"
                text: "Somente introspecção GraphQL por enquanto — REST/OpenAPI chega na Fase 4b."
                color: Theme.dimmedText
                font.pixelSize: 12
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            TargetField {
                objectName: "authHeaderNameField"
                label: "Nome do header de autenticação (ex: X-Varnholt-Key)"
                text: form.authHeaderName
                onEdited: (t) => form.authHeaderName = t
                Layout.fillWidth: true
            }
            TargetField {
                id: authHeaderValueField
                objectName: "authHeaderValueField"
                label: "Valor do header"
                obscure: true
                // Never bound to anything: the value goes to the form and is not read back.
                onEdited: (t) => form.setAuthHeaderValue(t)
                Layout.fillWidth: true
            }
        }
    }

    footer: Item {
        implicitHeight: actions.implicitHeight + 32

        RowLayout {
            id: actions

            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Button {
                objectName: "cancelButton"
                flat: true
                text: "Cancelar"
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: dialog.close()
            }
            Button {
                objectName: "saveButton"
                highlighted: true
                text: "Salvar"
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: {
                    if (form.submit()) {
                        dialog.saved(form);
                        dialog.close();
                    }
                }
            }
        }
    }

    // The keyboard starts in the first field, so the form can be filled without the pointer.
    onOpened: nameField.input.forceActiveFocus(Qt.TabFocusReason)
    onClosed: {
        // Assigned rather than cleared, which also drops the input's undo history.
        authHeaderValueField.input.text = "";
        form.clear();
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.Ui
import Vek.Editor

// The form that describes a new synchronisation target. "Salvar" finishes with a
// syncTargetDraft value. On closing it forgets every text, the header value first of all, so the
// same dialog opened again starts from scratch.
FormDialog {
    id: dialog

    required property string projectId
    // A refused draft and the refusal, when the form opens again after a failed create.
    property var typed: null
    property string failure: ""

    title: "Novo Alvo de Sincronização"
    preferredWidth: 520
    firstField: nameField

    SyncTargetFormState {
        id: form
        projectId: dialog.projectId
    }
    errorText: form.errorText

    Component.onCompleted: {
        form.begin(dialog.typed, dialog.failure);
        form.restoreAuthHeaderValue(authHeaderValueField);
        // The draft's own copy of the header value goes with it.
        dialog.typed = null;
    }

    onConfirmed: {
        if (form.submit())
            dialog.finish(form.takeDraft());
    }
    onClosed: {
        // The input's own copy goes too, with its undo history.
        authHeaderValueField.forget();
        form.clear();
    }

    VekTextField {
        id: nameField
        objectName: "nameField"
        label: "Nome (ex: korrimo_bff)"
        text: form.name
        onEdited: (t) => form.name = t
        Layout.fillWidth: true
    }
    VekTextField {
        objectName: "baseUrlField"
        label: "URL base (ex: https://api.exemplo.com.br)"
        text: form.baseUrl
        onEdited: (t) => form.baseUrl = t
        Layout.fillWidth: true
    }
    VekTextField {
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
    VekTextField {
        objectName: "authHeaderNameField"
        label: "Nome do header de autenticação (ex: X-Varnholt-Key)"
        text: form.authHeaderName
        onEdited: (t) => form.authHeaderName = t
        Layout.fillWidth: true
    }
    VekTextField {
        id: authHeaderValueField
        objectName: "authHeaderValueField"
        label: "Valor do header"
        obscure: true
        // Never bound to anything: the value goes to the form and is not read back.
        onEdited: (t) => form.setAuthHeaderValue(t)
        Layout.fillWidth: true
    }
}

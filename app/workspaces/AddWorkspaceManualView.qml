import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.App
import Vek.Ui

// The manual form: name, backend URL and key, stored without contacting the backend.
Item {
    id: view

    required property WorkspaceStore store

    // The workspace is stored; the page closes with result.
    signal finished(var result)

    AddWorkspaceManualState {
        id: form
        store: view.store
        onSaved: result => view.finished(result)
    }

    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: fields.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: fields

            width: Math.min(520, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 24
            spacing: 16

            VekTextField {
                Layout.fillWidth: true
                label: "Nome do workspace"
                text: form.name
                onEdited: text => form.name = text
            }

            VekTextField {
                Layout.fillWidth: true
                label: "URL do varnholt_bff"
                text: form.url
                onEdited: text => form.url = text
            }

            VekTextField {
                Layout.fillWidth: true
                label: "Varnholt Key"
                text: form.key
                obscure: form.keyHidden
                onEdited: text => form.key = text
                revealable: true
                onRevealToggled: form.keyHidden = !form.keyHidden
            }

            FormError {
                Layout.fillWidth: true
                visible: form.hasError
                text: form.errorText
            }

            BusyButton {
                Layout.fillWidth: true
                text: "Salvar workspace"
                busy: form.busy
                onClicked: form.save()
            }
        }
    }
}

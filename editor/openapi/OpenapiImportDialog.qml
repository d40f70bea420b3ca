pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.Ui
import Vek.Editor

// "Importar OpenAPI…", one opening: reads the chosen file, shows what an import would do, and on
// "Importar" sends it with a progress bar; "Cancelar" stops a running import (what was sent stays)
// and the summary says how far it got. OpenapiImportState does the work; this draws its stages.
// Made with Dialogs.open; `finished` carries nothing: the page hears of changes through
// contractsChanged as soon as they are sent.
Dialog {
    id: sheet

    required property var client
    required property var scope
    required property string scopeTitle
    required property url file

    readonly property alias importState: importState

    signal finished(var result)
    // Sent something to the backend: the scope's contracts changed.
    signal contractsChanged

    title: importState.fileName.length > 0 ? "Importar OpenAPI: " + importState.fileName : "Importar OpenAPI"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(640, parent.width - 48) : 640
    height: parent ? Math.min(implicitHeight, parent.height - 48) : implicitHeight
    modal: true
    focus: true
    // Only Escape: a click beside a long preview must not throw it away, nor stop a run.
    closePolicy: importState.stage === OpenapiImportState.Importing ? Popup.NoAutoClose : Popup.CloseOnEscape
    padding: 24
    topPadding: 8

    OpenapiImportState {
        id: importState

        client: sheet.client
        scope: sheet.scope
        scopeTitle: sheet.scopeTitle
        onContractsChanged: sheet.contractsChanged()
    }

    Component.onCompleted: importState.read(sheet.file)
    onClosed: sheet.finished(null)

    // As in FormDialog: Qt 6.4 drops a title set before accessibility is first asked for.
    Binding {
        target: sheet.contentItem.parent
        property: "Accessible.name"
        value: sheet.title
    }

    background: Rectangle {
        color: Theme.surfaceContainerHigh
        radius: 16
    }

    header: Label {
        text: sheet.title
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 20
        color: Theme.text
        padding: 24
        bottomPadding: 8
        elide: Text.ElideMiddle
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            visible: importState.stage === OpenapiImportState.Reading
            spacing: 12
            Layout.fillWidth: true

            BusyIndicator {
                running: parent.visible
                implicitWidth: 32
                implicitHeight: 32
                Accessible.name: "Lendo"
            }
            Label {
                text: "Lendo o documento e os contratos do escopo…"
                color: Theme.dimmedText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }

        ColumnLayout {
            visible: importState.stage === OpenapiImportState.Importing
            spacing: 4
            Layout.fillWidth: true

            ProgressBar {
                objectName: "importProgress"
                from: 0
                to: Math.max(1, importState.total)
                value: importState.done
                Layout.fillWidth: true
                Accessible.name: "Progresso da importação"
            }
            Label {
                objectName: "importProgressText"
                text: importState.progressText
                color: Theme.dimmedText
                Layout.fillWidth: true
            }
        }

        FormError {
            objectName: "importError"
            visible: importState.hasError
            text: importState.errorText
            Layout.fillWidth: true
        }

        // The preview, later the summary: lines of plain text, which may be many.
        ListView {
            id: lines

            objectName: "importLines"
            visible: count > 0
            clip: true
            model: importState.stage === OpenapiImportState.Finished ? importState.summaryLines
                                                                      : importState.previewLines
            boundsBehavior: Flickable.StopAtBounds
            implicitHeight: Math.min(contentHeight, 360)
            Layout.fillWidth: true
            Layout.fillHeight: true
            Accessible.role: Accessible.List
            Accessible.name: importState.stage === OpenapiImportState.Finished ? "Resumo da importação"
                                                                               : "Prévia da importação"
            ScrollBar.vertical: ScrollBar {}

            delegate: Label {
                required property string modelData
                required property int index

                width: ListView.view.width
                text: modelData
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: index === 0 ? Theme.text : Theme.dimmedText
                font.bold: index === 0
                bottomPadding: 4
                Accessible.role: Accessible.ListItem
                Accessible.name: text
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
            visible: importState.stage !== OpenapiImportState.Finished
            text: "Cancelar"
            flat: true
            focusPolicy: Qt.StrongFocus
            Layout.bottomMargin: 16
            Layout.rightMargin: importButton.visible ? 0 : 24
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: {
                if (importState.stage === OpenapiImportState.Importing)
                    importState.cancel();
                else
                    sheet.close();
            }
        }
        Button {
            id: importButton

            objectName: "importButton"
            visible: importState.stage === OpenapiImportState.Preview
                     || importState.stage === OpenapiImportState.Reading
            enabled: importState.canImport
            text: "Importar"
            highlighted: true
            focusPolicy: Qt.StrongFocus
            Layout.preferredWidth: Math.max(112, implicitWidth)
            Layout.rightMargin: 24
            Layout.bottomMargin: 16
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: importState.startImport()
        }
        Button {
            objectName: "closeButton"
            visible: importState.stage === OpenapiImportState.Finished
            text: "Fechar"
            highlighted: true
            focusPolicy: Qt.StrongFocus
            Layout.rightMargin: 24
            Layout.bottomMargin: 16
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: sheet.close()
        }
    }
}

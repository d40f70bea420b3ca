import QtQuick
import QtQuick.Dialogs

// The file dialog of the OpenAPI export and import. Kept in a file of its own and made only when
// asked for, so the page does not load the dialogs module before anyone exports or imports.
// `finished` carries the chosen file's URL, or null.
FileDialog {
    id: chooser

    // Export: a file to write; import: one to read.
    property bool saving: false

    signal finished(var result)

    title: chooser.saving ? "Exportar OpenAPI" : "Importar OpenAPI"
    fileMode: chooser.saving ? FileDialog.SaveFile : FileDialog.OpenFile
    nameFilters: ["OpenAPI (*.yaml *.yml *.json)", "Todos os arquivos (*)"]
    defaultSuffix: "yaml"

    onAccepted: chooser.finished(chooser.selectedFile)
    onRejected: chooser.finished(null)
}

pragma Singleton
import QtQuick

// Every keyboard shortcut of the window, in one place: the Shortcut items use the sequences, the
// buttons' tooltips show them, and the F1 sheet lists them all in this order.
QtObject {
    readonly property string newContract: "Ctrl+N"
    readonly property string editContract: "Ctrl+E"
    readonly property string newExample: "Ctrl+Shift+N"
    readonly property string reload: "F5"
    readonly property string filter: "Ctrl+F"
    readonly property string quickOpen: "Ctrl+K"
    // The entries of the editor's "Mais ações" menu.
    readonly property string exportOpenapi: "Ctrl+Shift+E"
    readonly property string importOpenapi: "Ctrl+Shift+I"
    readonly property string serveExamples: "Ctrl+Shift+M"
    readonly property string save: "Ctrl+Return"
    // In a JSON input only (shape and body inputs), beside its "Formatar" button.
    readonly property string formatJson: "Ctrl+Shift+F"
    readonly property string help: "F1"

    // What the sheet lists: the keys as the user presses them, and what they do.
    readonly property var all: [
        { keys: newContract, action: "Novo contrato" },
        { keys: editContract, action: "Editar o contrato selecionado" },
        { keys: newExample, action: "Novo exemplo do contrato selecionado" },
        { keys: reload, action: "Recarregar os contratos" },
        { keys: filter, action: "Filtrar contratos" },
        { keys: quickOpen, action: "Abrir um contrato pelo nome" },
        { keys: exportOpenapi, action: "Exportar OpenAPI" },
        { keys: importOpenapi, action: "Importar OpenAPI" },
        { keys: serveExamples, action: "Servir exemplos" },
        { keys: "↑ ↓", action: "Mover pela lista de contratos" },
        { keys: "Ctrl+Enter", action: "Salvar o formulário aberto" },
        { keys: formatJson, action: "Formatar (numa entrada de JSON)" },
        { keys: "Esc", action: "Fechar o formulário sem salvar" },
        { keys: help, action: "Esta lista de atalhos" }
    ]

    // A tooltip that names the shortcut, e.g. "Novo contrato (Ctrl+N)".
    function tip(text, keys) {
        return keys.length > 0 ? text + " (" + keys + ")" : text;
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.Ui
import Vek.Editor

// The contract editor. VekEditorPageState holds what it shows and does the work; this file
// draws it, opens the form dialogs it asks for and hands their answers back.
Item {
    id: page

    // The signed-in vekClient, handed over by whoever places the page.
    property var client
    readonly property alias pageState: pageState
    readonly property alias exportState: exportState
    readonly property alias mockPanelState: mockPanelState

    VekEditorPageState {
        id: pageState

        client: page.client

        onContractFormRequested: (existing, typed, failure) => Dialogs.open(contractForm, page, {
                projects: pageState.projects,
                existing: existing,
                typed: typed,
                failure: failure
            }, (record) => pageState.finishContractForm(record))
        onExampleFormRequested: (contractId, existing, typed, failure) => Dialogs.open(exampleForm, page, {
                contractId: contractId,
                existing: existing,
                typed: typed,
                failure: failure
            }, (record) => pageState.finishExampleForm(record))
        // The run's own summary again, now with a way to see what it changed.
        onSyncChangesFound: (summary) => SnackBar.showWithAction(summary, "Ver", page.openSyncChanges)
        onDeletionUndoable: (message, deletion) => SnackBar.showWithAction(message, "Desfazer",
                                                                           () => pageState.undoDeletion(deletion))
    }

    Component.onCompleted: pageState.start()

    OpenapiExportState {
        id: exportState

        client: page.client
        scope: pageState.selectedProjectId
        scopeTitle: pageState.scopeTitle
        onExported: (summary) => SnackBar.show(summary)
        onFailed: (text) => pageState.showFailure(text)
    }

    // The local mock server of the scope on show; it stops when the page goes.
    property bool mockPanelOpen: false

    MockPanelState {
        id: mockPanelState

        client: page.client
        editorState: pageState
    }

    // What "Mais ações" offers needs a scope on show.
    readonly property bool scopeActionsEnabled: pageState.scopeTitle.length > 0

    function exportOpenapi() {
        page.chooseFile(true, (file) => exportState.exportTo(file));
    }

    function importOpenapi() {
        page.chooseFile(false, (file) => page.openImport(file));
    }

    function serveExamples() {
        page.mockPanelOpen = true;
        mockPanelState.start();
    }

    // The editor's keyboard shortcuts, while the page is on show. An open dialog holds them off
    // (Qt Quick delivers no shortcut of the window past a modal popup).
    Shortcut {
        sequence: KeyboardShortcuts.newContract
        enabled: page.visible && !pageState.loadingContracts
        onActivated: pageState.createContract()
    }
    Shortcut {
        sequence: KeyboardShortcuts.editContract
        enabled: page.visible && pageState.hasSelectedContract
        onActivated: pageState.editContract()
    }
    Shortcut {
        sequence: KeyboardShortcuts.newExample
        enabled: page.visible && pageState.hasSelectedContract
        onActivated: pageState.createExample()
    }
    Shortcut {
        sequence: KeyboardShortcuts.reload
        enabled: page.visible
        onActivated: pageState.loadContracts()
    }
    Shortcut {
        sequence: KeyboardShortcuts.exportOpenapi
        enabled: page.visible && page.scopeActionsEnabled && !exportState.busy
        onActivated: page.exportOpenapi()
    }
    Shortcut {
        sequence: KeyboardShortcuts.importOpenapi
        enabled: page.visible && page.scopeActionsEnabled
        onActivated: page.importOpenapi()
    }
    Shortcut {
        sequence: KeyboardShortcuts.serveExamples
        enabled: page.visible && page.scopeActionsEnabled
        onActivated: page.serveExamples()
    }
    Shortcut {
        sequence: KeyboardShortcuts.help
        enabled: page.visible
        onActivated: Dialogs.open(shortcutsSheet, page, {}, null)
    }

    BusyIndicator {
        objectName: "contractsBusy"
        anchors.centerIn: parent
        Accessible.name: "Carregando contratos"
        visible: pageState.loadingContracts
        running: visible
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !pageState.loadingContracts
        spacing: 0

        Rectangle {
            objectName: "errorBanner"
            visible: pageState.hasError
            color: Theme.errorBannerFill
            implicitHeight: bannerRow.implicitHeight + 16
            Layout.fillWidth: true

            RowLayout {
                id: bannerRow

                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 4
                anchors.topMargin: 8
                anchors.bottomMargin: 8

                Label {
                    text: pageState.error
                    textFormat: Text.PlainText
                    color: Theme.error
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                IconButton {
                    glyph: Icons.close
                    tip: "Fechar"
                    iconSize: 18
                    iconColor: Theme.error
                    onClicked: pageState.dismissError()
                }
            }
        }

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Layout.margins: 12

            ProjectPicker {
                entries: pageState.scopeEntries
                selectedProjectId: pageState.selectedProjectId
                Layout.alignment: Qt.AlignTop
                onChanged: (value) => pageState.selectProject(value)
            }

            // The synchronisation section: only for a real project, and made anew after every
            // contract load (a load deactivates it), so it starts from an empty list each time.
            // A successful run changes the project's contracts, hence the reload. While its
            // new-target form is open it stays, so a reload never takes what is typed there.
            Loader {
                id: syncSectionSlot

                // Set by the section while its form is open.
                property bool formOpen: false

                objectName: "syncSectionSlot"
                active: pageState.projectChosen && (!pageState.loadingContracts || syncSectionSlot.formOpen)
                visible: active
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop

                // The component runs in this file's context, which qmllint 6.4 cannot tell; and Qt 6.4's
                // Loader refuses a component bound to it (pragma ComponentBehavior: Bound).
                // qmllint disable unqualified
                sourceComponent: SyncTargetSection {
                    id: loadedSection

                    onFormOpenChanged: syncSectionSlot.formOpen = loadedSection.formOpen
                    client: page.client
                    projectId: page.pageState.selectedProjectId
                    syncTracker: page.pageState.syncTracker
                }
                // qmllint enable unqualified
            }

            Item {
                visible: !syncSectionSlot.active
                Layout.fillWidth: true
            }

            BusyIndicator {
                objectName: "exportBusy"
                visible: exportState.busy
                running: visible
                implicitWidth: 32
                implicitHeight: 32
                Layout.alignment: Qt.AlignTop
                Accessible.name: "Exportando OpenAPI"
            }

            IconButton {
                id: moreButton

                objectName: "moreActionsButton"
                glyph: Icons.moreVert
                tip: "Mais ações"
                opensMenu: true
                enabled: page.scopeActionsEnabled
                Layout.alignment: Qt.AlignTop
                onClicked: moreMenu.open()
                // Enter opens it as Space does, as a menu button's keys are expected to.
                Keys.onReturnPressed: moreMenu.open()
                Keys.onEnterPressed: moreMenu.open()

                Menu {
                    id: moreMenu

                    objectName: "moreActionsMenu"
                    y: moreButton.height

                    // A menu is a popup, whose accessible node is its content's parent.
                    Binding {
                        target: moreMenu.contentItem.parent
                        property: "Accessible.name"
                        value: "Mais ações"
                    }

                    ShortcutMenuItem {
                        objectName: "exportOpenapiItem"
                        text: "Exportar OpenAPI…"
                        shortcut: KeyboardShortcuts.exportOpenapi
                        enabled: !exportState.busy
                        onTriggered: page.exportOpenapi()
                    }
                    ShortcutMenuItem {
                        objectName: "importOpenapiItem"
                        text: "Importar OpenAPI…"
                        shortcut: KeyboardShortcuts.importOpenapi
                        onTriggered: page.importOpenapi()
                    }
                    ShortcutMenuItem {
                        objectName: "serveExamplesItem"
                        text: "Servir exemplos"
                        shortcut: KeyboardShortcuts.serveExamples
                        onTriggered: page.serveExamples()
                    }
                }
            }
        }

        Loader {
            objectName: "mockPanelSlot"
            active: page.mockPanelOpen
            visible: active
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 8

            // The component runs in this file's context, which qmllint 6.4 cannot tell; and Qt 6.4's
            // Loader refuses a component bound to it (pragma ComponentBehavior: Bound).
            // qmllint disable unqualified
            sourceComponent: MockPanel {
                mockState: mockPanelState
                onCloseRequested: {
                    mockPanelState.stop();
                    page.mockPanelOpen = false;
                }
            }
            // qmllint enable unqualified
        }

        RowLayout {
            spacing: 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            ContractListView {
                id: contractList

                contracts: pageState.filteredContracts
                selectedContractId: pageState.selectedContractId
                Layout.preferredWidth: implicitWidth
                Layout.fillHeight: true
                onSelect: (contract) => pageState.selectContract(contract)
                onCreate: pageState.createContract()
                onStep: (rows) => {
                    const row = pageState.selectAdjacent(rows);
                    if (row >= 0)
                        contractList.showRow(row);
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                Label {
                    anchors.centerIn: parent
                    visible: !pageState.hasSelectedContract
                    text: "Selecione ou crie um contrato."
                    color: Theme.dimmedText
                }

                Loader {
                    anchors.fill: parent
                    active: pageState.hasSelectedContract

                    // The component runs in this file's context, which qmllint 6.4 cannot tell; and Qt 6.4's
                    // Loader refuses a component bound to it (pragma ComponentBehavior: Bound).
                    // qmllint disable unqualified
                    sourceComponent: ContractDetailView {
                        contract: page.pageState.selectedContract
                        examples: page.pageState.examples
                        loadingExamples: page.pageState.loadingExamples
                        onEdit: page.pageState.editContract()
                        onDeleteContract: page.pageState.deleteContract()
                        onAddExample: page.pageState.createExample()
                        onEditExample: (example) => page.pageState.editExample(example)
                        onDeleteExample: (example) => page.pageState.deleteExample(example)
                    }
                    // qmllint enable unqualified
                }
            }
        }
    }

    // Finding contracts: Ctrl+F to the list's filter, Ctrl+K opens the quick-open palette, whose
    // pick is selected and scrolled to in the list.
    property Popup _quickOpen: null

    // Selects a contract picked outside the list (the palette, the changes sheet) and scrolls the
    // list to it, clearing a filter that hides it. Nothing for null: the pick was abandoned.
    function goToContract(contract) {
        if (!contract)
            return;
        pageState.selectContract(contract);
        contractList.reveal(contract.id);
    }

    function openQuickOpen() {
        if (page._quickOpen)
            return;
        page._quickOpen = Dialogs.open(quickOpen, page, {
                results: pageState.quickOpen
            }, (contract) => {
                page._quickOpen = null;
                page.goToContract(contract);
            });
    }

    // What the last synchronisation run changed, each contract a link to it in the list.
    // A Dialog, which is no Popup of the style's: held as the object it is.
    property QtObject _syncChanges: null

    function openSyncChanges() {
        if (page._syncChanges)
            return;
        page._syncChanges = Dialogs.open(syncChangesSheet, page, {
                changes: pageState.syncChanges
            }, (contract) => {
                page._syncChanges = null;
                page.goToContract(contract);
            });
    }

    // The file dialog of the OpenAPI export and import, made when first asked for (see
    // OpenapiFileChooser.qml); done gets the chosen file's URL, and nothing happens for none.
    property QtObject _fileChooser: null

    function chooseFile(saving, done) {
        if (page._fileChooser)
            return;
        const component = Qt.createComponent(Qt.resolvedUrl("../openapi/OpenapiFileChooser.qml"));
        const chooser = component.createObject(page, {
                saving: saving
            });
        if (!chooser) {
            pageState.showFailure("Não foi possível abrir a escolha de arquivos: " + component.errorString());
            return;
        }
        page._fileChooser = chooser;
        chooser.finished.connect((file) => {
                page._fileChooser = null;
                chooser.destroy();
                if (file)
                    done(file);
            });
        chooser.open();
    }

    // What an import sent shows in the list as soon as it is sent, the dialog still open.
    function openImport(file) {
        const dialog = Dialogs.open(openapiImport, page, {
                client: page.client,
                scope: pageState.selectedProjectId,
                scopeTitle: pageState.scopeTitle,
                file: file
            }, null);
        if (dialog)
            dialog.contractsChanged.connect(pageState.loadContracts);
    }

    Shortcut {
        sequence: KeyboardShortcuts.filter
        enabled: page.visible && !pageState.loadingContracts
        onActivated: contractList.focusFilter()
    }
    Shortcut {
        sequence: KeyboardShortcuts.quickOpen
        enabled: page.visible && !pageState.loadingContracts
        onActivated: page.openQuickOpen()
    }

    Component {
        id: quickOpen
        QuickOpenPalette {}
    }

    Component {
        id: syncChangesSheet
        SyncChangesSheet {}
    }

    Component {
        id: contractForm
        ContractFormDialog {}
    }

    Component {
        id: exampleForm
        ExampleFormDialog {}
    }

    Component {
        id: openapiImport
        OpenapiImportDialog {}
    }

    Component {
        id: shortcutsSheet
        ShortcutsSheet {}
    }
}

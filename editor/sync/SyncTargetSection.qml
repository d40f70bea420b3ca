import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vek.Ui
import Vek.Editor

// The synchronisation targets of the chosen project: the last failure above the panel, the
// panel, the new-target form, and run summaries in the window's snack bar.
ColumnLayout {
    id: section

    property alias client: sectionState.client
    property alias projectId: sectionState.projectId
    property alias syncTracker: sectionState.syncTracker
    // Exposed for whoever needs to look inside (tests, the page); drawing needs nothing of it.
    readonly property alias sectionState: sectionState
    // The new-target form is open: the page keeps the section (and so the form and what is typed
    // in it) through a reload of its contracts.
    readonly property bool formOpen: section._form !== null
    property QtObject _form: null

    // A run succeeded: the project's contracts have changed.
    signal synced

    spacing: 4

    SyncTargetSectionState {
        id: sectionState
        onRunReported: (summary) => SnackBar.show(summary)
        onSynced: section.synced()
        // The backend refused a new target: its form again, with what was typed and why.
        onFormReopenRequested: (typed, failure) => section.openForm(typed, failure)
    }

    Label {
        objectName: "syncError"
        visible: sectionState.hasError
        text: sectionState.error
        textFormat: Text.PlainText
        color: Theme.danger
        font.pixelSize: 12
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    SyncTargetPanel {
        targets: sectionState.targets
        runningIds: sectionState.runningIds
        Layout.fillWidth: true
        Layout.fillHeight: true
        onCreateRequested: section.openForm()
        onSyncRequested: (target) => sectionState.sync(target)
        onDeleteRequested: (target) => sectionState.deleteTarget(target)
    }

    Component {
        id: formComponent
        SyncTargetFormDialog {}
    }

    // typed and failure: a refused draft and the refusal, when the form opens again after a failed
    // create; none for a new form.
    function openForm(typed, failure) {
        if (section._form)
            return;
        section._form = Dialogs.open(formComponent, section, {
                projectId: sectionState.projectId,
                typed: typed === undefined ? null : typed,
                failure: failure === undefined ? "" : failure
            }, (draft) => {
                section._form = null;
                if (draft)
                    sectionState.create(draft);
            });
    }
}

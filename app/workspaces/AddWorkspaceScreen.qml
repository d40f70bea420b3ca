import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vek.App
import Vek.Ui

// Adds a workspace, imported from a Halvo project or typed by hand. The page closes with what the
// form of the current mode finished with; the back arrow closes it with nothing.
Page {
    id: page

    required property WorkspaceStore store
    required property Navigator navigator

    // The mode: the import form (set) or the manual form (clear). Switching discards the form left,
    // with everything typed into it.
    property bool importMode: true

    background: null

    header: TitleBar {
        title: "Adicionar workspace"
        showBack: true
        onBackClicked: page.navigator.close(page)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 24
        spacing: 16

        // The two-way segmented control: exactly one segment is selected at any time.
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: segments.implicitWidth + 8
            implicitHeight: segments.implicitHeight + 8
            radius: height / 2
            color: Theme.surfaceContainer

            RowLayout {
                id: segments

                anchors.centerIn: parent
                spacing: 4

                Segment {
                    text: "Importar do Halvo"
                    glyph: Icons.hub
                    checked: page.importMode
                    onClicked: page.importMode = true
                }

                Segment {
                    text: "Manual"
                    glyph: Icons.edit
                    checked: !page.importMode
                    onClicked: page.importMode = false
                }
            }
        }

        Loader {
            id: form

            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: page.importMode ? halvoForm : manualForm
        }
    }

    // Only the form on show may close the page: one that was switched away from keeps running
    // its operation, but its outcome no longer reaches the page.
    Connections {
        target: form.item
        ignoreUnknownSignals: true

        function onFinished(result) {
            page.navigator.close(page, result);
        }
    }

    // The form's Loader makes these in this file's context, which qmllint 6.4 cannot tell; and
    // Qt 6.4's Loader refuses a component bound to it (pragma ComponentBehavior: Bound).
    // qmllint disable unqualified
    Component {
        id: halvoForm

        AddWorkspaceHalvoView {
            store: page.store
        }
    }

    Component {
        id: manualForm

        AddWorkspaceManualView {
            store: page.store
        }
    }
    // qmllint enable unqualified

    component Segment: AbstractButton {
        id: segment

        required property string glyph

        // Not checkable: a click would toggle `checked` and cut its binding to the page's mode.
        focusPolicy: Qt.StrongFocus
        padding: 10
        leftPadding: 16
        rightPadding: 20

        contentItem: RowLayout {
            spacing: 8

            MaterialIcon {
                glyph: segment.glyph
                size: 18
                color: segment.checked ? Theme.primaryForeground : Theme.surfaceVariantForeground
            }

            Label {
                text: segment.text
                textFormat: Text.PlainText
                color: segment.checked ? Theme.primaryForeground : Theme.surfaceVariantForeground
                font.weight: Font.Medium
                Accessible.ignored: true
            }
        }

        background: Rectangle {
            radius: height / 2
            color: segment.checked ? Theme.primary : Theme.transparent
            border.width: segment.visualFocus ? 2 : 0
            border.color: Theme.accent
        }

        Accessible.role: Accessible.RadioButton
        Accessible.name: text
        Accessible.checkable: true
        Accessible.checked: checked
        Accessible.onPressAction: segment.clicked()
    }
}

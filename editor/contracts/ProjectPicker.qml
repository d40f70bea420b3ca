pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Vek.Ui

// Chooses the scope the editor shows: the contracts common to all projects, or one project's.
// Every choice is reported, the current one too: choosing it again is how a list is refreshed.
Rectangle {
    id: root

    // {value, label} maps in the order to offer them, the page state's scopeEntries.
    required property var entries
    // The value of the chosen entry, or null/undefined while nothing is chosen.
    required property var selectedProjectId

    signal changed(var value)

    readonly property int selectedIndex: entries.findIndex(entry => entry.value === root.selectedProjectId)

    implicitWidth: box.implicitWidth + 16
    implicitHeight: box.implicitHeight
    radius: 8
    color: Theme.translucentDarkFill

    ComboBox {
        id: box

        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        flat: true
        model: root.entries
        textRole: "label"
        valueRole: "value"
        currentIndex: root.selectedIndex
        // Nothing shown, not even a hint, until the first choice.
        displayText: currentIndex < 0 ? "" : currentText
        implicitContentWidthPolicy: ComboBox.WidestText
        delegate: ComboBoxEntry {
            comboBox: box
        }

        Accessible.name: "Projeto"
        // A screen reader opens the list as a click does; its entries then offer their own Press.
        Accessible.onPressAction: box.popup.open()

        // Giving the box a new model moves it to the first entry; the page's value still rules.
        onModelChanged: currentIndex = Qt.binding(() => root.selectedIndex)
        onActivated: (index) => {
            // The box moved its own index; the page's value decides what is shown.
            currentIndex = Qt.binding(() => root.selectedIndex);
            root.changed(root.entries[index].value);
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Templates as T

// One entry of a drop-down's open list, drawn as the Material style draws its own. Qt 6.4 gives
// its own entries no accessible interface, so a screen reader could not read or choose them: this
// one is in the accessibility tree under its text, says whether it is the highlighted or chosen
// entry, and its "Press" action chooses it as a click does.
MenuItem {
    id: entry

    // The drop-down the entry belongs to.
    required property T.ComboBox comboBox
    required property int index

    width: ListView.view ? ListView.view.width : implicitWidth
    text: comboBox.textAt(index)
    highlighted: comboBox.highlightedIndex === index
    hoverEnabled: comboBox.hoverEnabled
    Material.foreground: comboBox.currentIndex === index ? comboBox.Material.accent : comboBox.Material.foreground

    // The entries are project names from the backend: drawn as plain text, where the style's own
    // label would read markup in them.
    contentItem: Label {
        text: entry.text
        textFormat: Text.PlainText
        font: entry.font
        color: entry.Material.foreground
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true // the entry carries the text as its accessible name
    }

    Accessible.role: Accessible.MenuItem
    Accessible.name: text
    Accessible.selectable: true
    Accessible.selected: comboBox.currentIndex === index
    Accessible.focused: highlighted
    // The box hears an entry's clicked signal: emitting it chooses the entry and closes the list.
    Accessible.onPressAction: clicked()
}

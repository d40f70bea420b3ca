import QtQuick
import QtQuick.Controls

// A menu entry with the keyboard shortcut that does the same: the keys at its right end and in
// its tooltip, and both its text and its keys for a screen reader, which can also press it.
MenuItem {
    id: entry

    // As the user presses it, e.g. "Ctrl+Shift+E"; none when empty.
    property string shortcut: ""

    rightPadding: keys.visible ? keys.implicitWidth + 40 : 16

    Label {
        id: keys

        visible: entry.shortcut.length > 0
        text: entry.shortcut
        color: Theme.dimmedText
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true
    }

    ToolTip.text: KeyboardShortcuts.tip(entry.text, entry.shortcut)
    ToolTip.visible: entry.hovered && entry.shortcut.length > 0
    ToolTip.delay: 500

    Accessible.role: Accessible.MenuItem
    Accessible.name: entry.text
    Accessible.description: entry.shortcut.length > 0 ? "Atalho: " + entry.shortcut : ""
    // A menu entry offers no press action over accessibility of its own; triggered() is what a
    // click emits, and the menu closes on it as on a click.
    Accessible.onPressAction: {
        if (entry.enabled)
            entry.triggered();
    }
}

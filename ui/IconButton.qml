import QtQuick
import QtQuick.Controls

// An icon-only button. Its tip is both its tooltip and its accessible name.
ToolButton {
    id: button

    required property string glyph
    required property string tip
    // The keyboard shortcut that does the same, shown in the tooltip; none when empty.
    property string shortcut: ""
    // It opens a menu: said to assistive technology in its description.
    property bool opensMenu: false
    property color iconColor: Theme.text
    property int iconSize: 24

    focusPolicy: Qt.StrongFocus

    contentItem: MaterialIcon {
        glyph: button.glyph
        size: button.iconSize
        color: button.iconColor
        opacity: button.enabled ? 1 : 0.4
    }

    // Its own tooltip rather than the shared one, so it can close at once: a tooltip fading out
    // still takes the clicks under it, and after a click that pushes a page it would slide along
    // with the old page into the middle of the new one. Made on the first hover and dropped with
    // it: most icon buttons (one per row of a list) are never pointed at. A Loader makes items
    // only, so the tooltip sits in one that covers the button and is placed from it as before.
    Loader {
        anchors.fill: parent
        active: button.hovered

        // The component runs in this file's context, which qmllint 6.4 cannot tell; and Qt 6.4's
        // Loader refuses a component bound to it (pragma ComponentBehavior: Bound).
        // qmllint disable unqualified
        sourceComponent: Item {
            ToolTip {
                text: KeyboardShortcuts.tip(button.tip, button.shortcut)
                delay: 500
                exit: null
                // A page pushed over this one hides it without a hover change, so visibility
                // counts too.
                visible: button.hovered && !button.pressed && button.visible
            }
        }
        // qmllint enable unqualified
    }

    Accessible.name: tip
    Accessible.role: Accessible.Button
    Accessible.description: button.opensMenu ? "abre um menu" : ""
    Accessible.onPressAction: button.clicked()
}

import QtQuick
import Vek.Ui

// One glyph of the Material Icons font. Icons are decoration: the control that holds one
// carries the accessible name, so the glyph itself stays out of the accessibility tree.
Text {
    id: icon

    property string glyph
    property int size: 24

    text: glyph
    font.family: Theme.iconFont
    font.pixelSize: size
    color: Theme.text
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}

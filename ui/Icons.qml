pragma Singleton
import QtQuick

// Code points of the Material Icons font used by the views. The binary embeds only the glyphs named
// here (ui/icon_font), so a new icon is added here and nowhere else.
QtObject {
    readonly property string visibility: "\ue8f4"
    readonly property string visibilityOff: "\ue8f5"
    readonly property string hub: "\ue9f4"
    readonly property string server: "\ue875"
    readonly property string http: "\ue902"
    readonly property string add: "\ue145"
    readonly property string deleteOutline: "\ue92e"
    readonly property string edit: "\ue3c9"
    readonly property string editOutline: "\uf035"
    readonly property string chevronRight: "\ue5cc"
    readonly property string sync: "\ue627"
    readonly property string logout: "\ue9ba"
    readonly property string arrowBack: "\ue5c4"
    readonly property string close: "\ue5cd"
    readonly property string expandMore: "\ue5cf"
    readonly property string expandLess: "\ue5ce"
    readonly property string moreVert: "\ue5d4"
}

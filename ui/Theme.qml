pragma Singleton
import QtQuick

// Every colour and size the views draw with. Colours follow the Material 3 tonal-spot dark
// scheme generated from the seed Blue A200 (#448AFF); views never write colour literals.
// (QML reads a property named on<Capital> as a signal handler, hence "…Foreground" for the
// scheme's on-colours.)
QtObject {
    readonly property color background: "#14141F"
    readonly property color accent: "#448AFF"

    readonly property color primary: "#ADC6FF"
    readonly property color primaryForeground: "#112F60"
    readonly property color primaryContainer: "#2B4678"
    readonly property color surface: "#111318"
    readonly property color surfaceContainer: "#1E1F25"
    readonly property color surfaceContainerHigh: "#282A2F"
    readonly property color surfaceContainerHighest: "#33353A"
    readonly property color surfaceForeground: "#E2E2E9"
    readonly property color surfaceVariantForeground: "#C4C6D0"
    readonly property color outline: "#8E9099"
    readonly property color outlineVariant: "#44474F"
    readonly property color error: "#FFB4AB"
    readonly property color errorContainer: "#93000A"

    readonly property color accentForeground: "#FFFFFF"
    readonly property color text: "#FFFFFF"
    readonly property color dimmedText: Qt.rgba(1, 1, 1, 0.6)
    readonly property color danger: "#EF5350"
    readonly property color teal: "#26A69A"
    readonly property color blueBadge: accent
    readonly property color inputFill: Qt.rgba(1, 1, 1, 0.06)
    readonly property color inputFillHover: Qt.rgba(1, 1, 1, 0.09)
    readonly property color selectedFill: Qt.rgba(1, 1, 1, 0.06)
    readonly property color divider: Qt.rgba(1, 1, 1, 0.08)
    readonly property color errorBannerFill: Qt.rgba(1, 0.32, 0.32, 0.12)
    readonly property color tileFill: surfaceContainer
    readonly property color transparent: "transparent"
    readonly property color accentTint: Qt.rgba(0.267, 0.541, 1, 0.16)
    readonly property color tealTint: Qt.rgba(0.149, 0.651, 0.604, 0.16)
    readonly property color chipFill: Qt.rgba(1, 1, 1, 0.1)
    readonly property color translucentDarkFill: Qt.rgba(0, 0, 0, 0.25)
    readonly property color codeText: "#E0E0E0"

    readonly property string iconFont: "Material Icons"
    readonly property string monospaceFont: "monospace"
    readonly property int themeAnimationMs: 200
}

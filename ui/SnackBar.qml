pragma Singleton
import QtQuick

// The window's transient messages. Views forward what their state objects announce; the one
// SnackBarHost of the window shows them. A newer message replaces the one on show.
QtObject {
    readonly property int defaultDurationMs: 4000

    signal requested(string text, int durationMs)

    function show(text, durationMs) {
        requested(text, durationMs === undefined || durationMs <= 0 ? defaultDurationMs : durationMs);
    }
}

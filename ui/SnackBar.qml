pragma Singleton
import QtQuick

// The window's transient messages. Views forward what their state objects announce; the one
// SnackBarHost of the window shows them. A newer message replaces the one on show.
QtObject {
    readonly property int defaultDurationMs: 4000
    // A message with an action stays longer: time to read it and reach its button.
    readonly property int actionDurationMs: 10000

    // actionLabel is empty, and action null, for a message without an action.
    signal requested(string text, int durationMs, string actionLabel, var action)

    function show(text, durationMs) {
        requested(text, durationMs === undefined || durationMs <= 0 ? defaultDurationMs : durationMs, "", null);
    }

    // The message with one button, actionLabel, that calls action() and dismisses the message.
    function showWithAction(text, actionLabel, action) {
        requested(text, actionDurationMs, actionLabel, action);
    }
}

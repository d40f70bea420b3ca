import QtQuick
import QtQuick.Controls

// The red line under a form's fields: a validation message or the text of a failure.
Label {
    color: Theme.danger
    font.pixelSize: 13
    wrapMode: Text.Wrap
    // Failure texts come from the backend: shown as they are, never read as markup.
    textFormat: Text.PlainText
    Accessible.role: Accessible.AlertMessage
}

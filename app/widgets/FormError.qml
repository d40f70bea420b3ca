import QtQuick
import QtQuick.Controls
import Vek.Ui

// The red line under a form's fields: a validation message or the text of a failure.
Label {
    color: Theme.danger
    font.pixelSize: 13
    wrapMode: Text.Wrap
    Accessible.role: Accessible.AlertMessage
}

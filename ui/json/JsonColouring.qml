import QtQuick
import Vek.Ui

// The JSON colours of the application, for the inputs and the detail view alike.
JsonHighlighter {
    keyColor: Theme.primary
    stringColor: Theme.teal
    numberColor: Theme.error
    literalColor: Theme.accent
    punctuationColor: Theme.outline
}

pragma Singleton
import QtQml

// Opens a FormDialog the one way every form is opened (see FormDialog.qml).
QtObject {
    // Makes a dialog from component under owner with properties, opens it, hands its one result to
    // done (null when it closed without one) and destroys it once closed. The dialog goes away with
    // its owner too. Returns the dialog, or null when it could not be made.
    function open(component, owner, properties, done) {
        const dialog = component.createObject(owner, properties || {});
        if (!dialog)
            return null;
        if (done)
            dialog.finished.connect(done);
        // A bound method rather than a closure over `dialog`: a dialog torn down with its owner
        // reports itself closed while it is being destroyed.
        dialog.closed.connect(dialog.destroy);
        dialog.open();
        return dialog;
    }
}

import QtQuick
import QtQuick.Templates as T
import Vek.Ui

// The window's page stack and modal dialogs, as the screens use them: push a page and get the value
// it closes with, replace the current page, start over with a single page, open a dialog and get
// its result. A page left without a value answers undefined, a dialog null.
//
// Every request names the page it comes from, and a request from a page that is no longer on the
// stack is dropped: a page that was popped or replaced lives on until its exit transition ends, and
// an answer arriving in that time must not move the pages of the user who already left.
QtObject {
    id: navigator

    required property T.StackView stack
    // The page everything returns to, the workspace list: its file and what it is made with besides
    // this navigator. A file rather than a Component, so that the list and every screen it leads to
    // are compiled when first shown and starting the application compiles the sign-in gate alone.
    property url workspaceList
    property var workspaceListProperties: ({})

    // Pages pushed with a callback that has not been answered yet: [{ page, done }].
    property var _waiting: []

    function indexOf(page) {
        for (let i = 0; i < navigator.stack.depth; ++i) {
            if (navigator.stack.get(i, T.StackView.DontLoad) === page)
                return i;
        }
        return -1;
    }

    function isShown(page) {
        return page !== null && page !== undefined && navigator.indexOf(page) >= 0;
    }

    // Pushes a page over `from`; done(value) runs once, when the page closes.
    function push(from, component, properties, done) {
        if (!navigator.isShown(from))
            return null;
        const page = navigator.stack.push(component, properties || {});
        if (done)
            navigator._waiting.push({ page: page, done: done });
        return page;
    }

    // Closes the page (and whatever lies above it) and answers its opener with value.
    function close(page, value) {
        const index = navigator.indexOf(page);
        if (index < 0)
            return;
        let done = null;
        const waiting = navigator._waiting.findIndex(w => w.page === page);
        if (waiting >= 0)
            done = navigator._waiting.splice(waiting, 1)[0].done;
        if (index === 0)
            return; // the only page has nowhere to go back to
        navigator.stack.pop(navigator.stack.get(index - 1, T.StackView.DontLoad));
        if (done)
            done(value);
    }

    // Puts a new page in place of `from`, the current page.
    function replace(from, component, properties) {
        if (navigator.stack.currentItem !== from)
            return null;
        return navigator.stack.replace(component, properties || {});
    }

    // Removes every page and shows a new one as the only page.
    function resetTo(from, component, properties) {
        if (!navigator.isShown(from))
            return null;
        navigator._waiting = [];
        return navigator.stack.replace(null, component, properties || {});
    }

    // replace and resetTo with a new workspace list as the page.
    function replaceWithWorkspaceList(from) {
        return navigator.replace(from, navigator._workspaceListSource(), navigator._workspaceListArguments());
    }

    function resetToWorkspaceList(from) {
        return navigator.resetTo(from, navigator._workspaceListSource(), navigator._workspaceListArguments());
    }

    // The stack makes (and owns) the component from a URL given as a string.
    function _workspaceListSource() {
        return String(navigator.workspaceList);
    }

    function _workspaceListArguments() {
        return Object.assign({ navigator: navigator }, navigator.workspaceListProperties);
    }

    // Opens a FormDialog over `owner` with Dialogs.open. done runs once with the dialog's result
    // (null when it closed without one), and only while the owner is still shown.
    function openDialog(owner, component, properties, done) {
        if (!navigator.isShown(owner))
            return null;
        return Dialogs.open(component, owner, properties, function (result) {
            if (done && navigator.isShown(owner))
                done(result);
        });
    }
}

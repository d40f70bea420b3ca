#include "ui/hidden_input_accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace vek::ui {

namespace {

constexpr char16_t bullet = u'\u2022';

bool isInput(const QObject *object)
{
    return object && object->inherits("QQuickTextInput");
}

// True while the input draws bullets instead of its text (any echo mode but Normal).
bool hidesText(const QObject *input)
{
    return input->property("echoMode").toInt() != 0;
}

// What assistive technology may read of the input: the text while it is shown, else a bullet
// per character.
QString readableText(const QObject *input)
{
    const QString text = input->property("text").toString();
    return hidesText(input) ? QString(text.size(), QChar(bullet)) : text;
}

// The Accessible attached object of an item (name, description, states set from QML), which
// Qt Quick makes a child of the item; nullptr when the item has none, that is when it is not in
// the accessibility tree.
QObject *accessibleAttached(const QQuickItem *item)
{
    const QList<QObject *> children = item->findChildren<QObject *>(Qt::FindDirectChildrenOnly);
    for (QObject *child : children) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    }
    return nullptr;
}

class HiddenInputAccessible : public QAccessibleObject,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface,
                              public QAccessibleActionInterface
{
public:
    explicit HiddenInputAccessible(QQuickItem *input) : QAccessibleObject(input) {}

    QQuickItem *input() const { return static_cast<QQuickItem *>(object()); }

    QWindow *window() const override { return input()->window(); }

    // The nearest ancestor in the tree, as Qt Quick's own items answer it.
    QAccessibleInterface *parent() const override
    {
        QQuickWindow *window = input()->window();
        for (QQuickItem *up = input()->parentItem(); up; up = up->parentItem()) {
            if (window && up == window->contentItem())
                return QAccessible::queryAccessibleInterface(window);
            if (accessibleAttached(up))
                return QAccessible::queryAccessibleInterface(up);
        }
        return nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text type) const override
    {
        switch (type) {
        case QAccessible::Name:
        case QAccessible::Description: {
            const QObject *attached = accessibleAttached(input());
            return attached ? attached->property(type == QAccessible::Name ? "name" : "description").toString()
                            : QString();
        }
        case QAccessible::Value:
            return readableText(input());
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text type, const QString &text) override
    {
        if (type == QAccessible::Value)
            input()->setProperty("text", text);
    }

    QRect rect() const override
    {
        const QQuickItem *item = input();
        if (!item->window() || !item->isVisible())
            return QRect();
        const QPointF topLeft = item->mapToScene(QPointF(0, 0));
        return QRect(item->window()->mapToGlobal(topLeft.toPoint()), QSize(int(item->width()), int(item->height())));
    }

    QAccessible::Role role() const override { return QAccessible::EditableText; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QQuickItem *item = input();
        state.focusable = true;
        state.focused = item->hasActiveFocus();
        state.editable = !item->property("readOnly").toBool();
        state.readOnly = !state.editable;
        state.passwordEdit = hidesText(item);
        state.invisible = !item->window() || !item->isVisible() || qFuzzyIsNull(item->opacity());
        if (!item->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        switch (type) {
        case QAccessible::TextInterface:
            return static_cast<QAccessibleTextInterface *>(this);
        case QAccessible::EditableTextInterface:
            return static_cast<QAccessibleEditableTextInterface *>(this);
        case QAccessible::ActionInterface:
            return static_cast<QAccessibleActionInterface *>(this);
        default:
            return QAccessibleObject::interface_cast(type);
        }
    }

    // Text: every offset is the same in the bullets as in the text.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        const bool any = selectionIndex == 0 && selectionCount() == 1;
        *startOffset = any ? input()->property("selectionStart").toInt() : 0;
        *endOffset = any ? input()->property("selectionEnd").toInt() : 0;
    }
    int selectionCount() const override
    {
        return input()->property("selectionStart").toInt() != input()->property("selectionEnd").toInt() ? 1 : 0;
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { QMetaObject::invokeMethod(input(), "deselect"); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        QMetaObject::invokeMethod(input(), "select", Q_ARG(int, startOffset), Q_ARG(int, endOffset));
    }
    int cursorPosition() const override { return input()->property("cursorPosition").toInt(); }
    void setCursorPosition(int position) override { input()->setProperty("cursorPosition", position); }
    QString text(int startOffset, int endOffset) const override
    {
        return readableText(input()).mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(input()->property("text").toString().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return QString();
    }

    // Editable text.
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        QString now = input()->property("text").toString();
        now.replace(startOffset, endOffset - startOffset, text);
        input()->setProperty("text", now);
    }

    // Actions: the focus action every input offers.
    QStringList actionNames() const override { return {setFocusAction()}; }
    void doAction(const QString &actionName) override
    {
        if (actionName == setFocusAction())
            input()->forceActiveFocus();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// Every single-line input gets this interface, whether it hides its text yet or not: the
// interface is made once per input, often while the input is still being built, and an input
// may start hiding its text later.
QAccessibleInterface *inputFactory(const QString &, QObject *object)
{
    return isInput(object) ? new HiddenInputAccessible(static_cast<QQuickItem *>(object)) : nullptr;
}

QAccessible::UpdateHandler previousHandler = nullptr;
void maskingUpdateHandler(QAccessibleEvent *event);

// Hands the event on as it would have gone without this handler.
void forward(QAccessibleEvent *event)
{
    QAccessible::installUpdateHandler(previousHandler);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(maskingUpdateHandler);
}

// Text-change events of a hidden input carry the typed text: they go on with bullets instead.
void maskingUpdateHandler(QAccessibleEvent *event)
{
    QObject *input = event->object();
    if (!isInput(input) || !hidesText(input)) {
        forward(event);
        return;
    }
    const auto bullets = [](const QString &text) { return QString(text.size(), QChar(bullet)); };
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
        QAccessibleTextInsertEvent masked(input, inserted->changePosition(), bullets(inserted->textInserted()));
        forward(&masked);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        QAccessibleTextRemoveEvent masked(input, removed->changePosition(), bullets(removed->textRemoved()));
        forward(&masked);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
        QAccessibleTextUpdateEvent masked(input, updated->changePosition(), bullets(updated->textRemoved()),
                                          bullets(updated->textInserted()));
        forward(&masked);
        return;
    }
    case QAccessible::ValueChanged: {
        QAccessibleValueChangeEvent masked(input, readableText(input));
        forward(&masked);
        return;
    }
    default:
        forward(event);
        return;
    }
}

} // namespace

void installHiddenInputAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(inputFactory);
    previousHandler = QAccessible::installUpdateHandler(maskingUpdateHandler);
}

} // namespace vek::ui

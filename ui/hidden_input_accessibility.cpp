#include "ui/hidden_input_accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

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

// Qt Quick blanks Accessible.name while an input hides its text; the input then says its name
// again through this property (VekTextField does), so that it is named like any other input.
constexpr char hiddenNameProperty[] = "accessibleLabel";

// Qt's own interface for the input with, on top of it, what Qt Quick 6.4 leaves out of it for
// single-line inputs (character geometry, changing the selection, editing the text as dictation
// does) and, while the input hides its text, bullets wherever the text would be read out and the
// input's name, which Qt Quick blanks then. Everything else is Qt's own answer.
class InputAccessible : public QAccessibleObject,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface,
                        public QAccessibleActionInterface
{
public:
    InputAccessible(QQuickItem *input, QAccessibleInterface *own) : QAccessibleObject(input), m_own(own) {}

    QQuickItem *input() const { return static_cast<QQuickItem *>(object()); }

    bool isValid() const override { return QAccessibleObject::isValid() && m_own->isValid(); }
    QWindow *window() const override { return m_own->window(); }
    QAccessibleInterface *parent() const override { return m_own->parent(); }
    QAccessibleInterface *child(int index) const override { return m_own->child(index); }
    int childCount() const override { return m_own->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override { return m_own->indexOfChild(child); }
    QAccessibleInterface *childAt(int x, int y) const override { return m_own->childAt(x, y); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        return m_own->relations(match);
    }
    QRect rect() const override { return m_own->rect(); }
    QAccessible::Role role() const override { return m_own->role(); }

    QAccessible::State state() const override
    {
        QAccessible::State state = m_own->state();
        state.passwordEdit = hidesText(input());
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return readableText(input());
        const QString text = m_own->text(type);
        if (type == QAccessible::Name && text.isEmpty() && hidesText(input()))
            return input()->property(hiddenNameProperty).toString();
        return text;
    }
    void setText(QAccessible::Text type, const QString &text) override
    {
        if (type == QAccessible::Value)
            input()->setProperty("text", text);
        else
            m_own->setText(type, text);
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        switch (type) {
        case QAccessible::TextInterface:
            return static_cast<QAccessibleTextInterface *>(this);
        case QAccessible::EditableTextInterface:
            return static_cast<QAccessibleEditableTextInterface *>(this);
        case QAccessible::ActionInterface:
            if (void *own = m_own->interface_cast(type))
                return own;
            return static_cast<QAccessibleActionInterface *>(this);
        default:
            return m_own->interface_cast(type);
        }
    }

    // Text: Qt's own while the text is shown; while hidden, the bullets, at the same offsets.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        ownText()->selection(selectionIndex, startOffset, endOffset);
    }
    int selectionCount() const override { return ownText()->selectionCount(); }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { QMetaObject::invokeMethod(input(), "deselect"); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        QMetaObject::invokeMethod(input(), "select", Q_ARG(int, startOffset), Q_ARG(int, endOffset));
    }
    int cursorPosition() const override { return ownText()->cursorPosition(); }
    void setCursorPosition(int position) override { ownText()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        if (!hidesText(input()))
            return ownText()->text(startOffset, endOffset);
        return readableText(input()).mid(startOffset, endOffset - startOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset, int *endOffset) const override
    {
        if (!hidesText(input()))
            return ownText()->textBeforeOffset(offset, boundary, startOffset, endOffset);
        return QAccessibleTextInterface::textBeforeOffset(offset, boundary, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset, int *endOffset) const override
    {
        if (!hidesText(input()))
            return ownText()->textAfterOffset(offset, boundary, startOffset, endOffset);
        return QAccessibleTextInterface::textAfterOffset(offset, boundary, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset, int *endOffset) const override
    {
        if (!hidesText(input()))
            return ownText()->textAtOffset(offset, boundary, startOffset, endOffset);
        return QAccessibleTextInterface::textAtOffset(offset, boundary, startOffset, endOffset);
    }
    int characterCount() const override { return int(input()->property("text").toString().size()); }
    // Where the input draws the character, bullet or not: a bullet's place tells nothing of the
    // text.
    QRect characterRect(int offset) const override
    {
        QQuickItem *item = input();
        if (!item->window() || offset < 0 || offset >= characterCount())
            return QRect();
        QRectF start;
        QRectF end;
        QMetaObject::invokeMethod(item, "positionToRectangle", Q_RETURN_ARG(QRectF, start), Q_ARG(int, offset));
        QMetaObject::invokeMethod(item, "positionToRectangle", Q_RETURN_ARG(QRectF, end), Q_ARG(int, offset + 1));
        const QRectF local(start.topLeft(), QSizeF(std::max(end.left() - start.left(), 1.0), start.height()));
        const QRectF scene = item->mapRectToScene(local);
        return QRect(item->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        QQuickItem *item = input();
        if (!item->window())
            return -1;
        const QPointF local = item->mapFromScene(QPointF(item->window()->mapFromGlobal(point)));
        if (!QRectF(0, 0, item->width(), item->height()).contains(local))
            return -1;
        QVariant position;
        QMetaObject::invokeMethod(item, "inputMethodQuery", Q_RETURN_ARG(QVariant, position),
                                  Q_ARG(Qt::InputMethodQuery, Qt::ImCursorPosition), Q_ARG(QVariant, local));
        return position.isValid() ? position.toInt() : -1;
    }
    void scrollToSubstring(int startIndex, int endIndex) override { ownText()->scrollToSubstring(startIndex, endIndex); }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        return ownText()->attributes(offset, startOffset, endOffset);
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

    // Actions, when Qt's own has none: the focus action every input offers.
    QStringList actionNames() const override { return {setFocusAction()}; }
    void doAction(const QString &actionName) override
    {
        if (actionName == setFocusAction())
            input()->forceActiveFocus();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Qt Quick gives every editable text item a text interface.
    QAccessibleTextInterface *ownText() const { return m_own->textInterface(); }

    QAccessibleInterface *m_own;
};

// Qt's own interface for the input, made by the factories installed before this one (Qt Quick's).
// Qt keeps it in its cache under its own id, where nothing else finds it once the input's entry
// is this file's interface; it goes when the input goes.
QAccessibleInterface *ownInterface(QObject *input);

QAccessibleInterface *inputFactory(const QString &, QObject *object)
{
    if (!isInput(object))
        return nullptr;
    QAccessibleInterface *own = ownInterface(object);
    if (!own || !own->textInterface())
        return nullptr;
    return new InputAccessible(static_cast<QQuickItem *>(object), own);
}

QAccessibleInterface *ownInterface(QObject *input)
{
    QAccessible::removeFactory(inputFactory);
    QAccessibleInterface *own = QAccessible::queryAccessibleInterface(input);
    QAccessible::installFactory(inputFactory);
    if (own) {
        const QAccessible::Id id = QAccessible::uniqueId(own);
        QObject::connect(input, &QObject::destroyed, [id] { QAccessible::deleteAccessibleInterface(id); });
    }
    return own;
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

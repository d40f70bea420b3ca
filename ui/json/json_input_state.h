#pragma once

#include <QObject>
#include <QQuickTextDocument>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The state of a JSON input (JsonField): the hint under it, whether "Formatar" can run, and
// whether the text is too large to be laid out in the input at all. A large text is checked and
// formatted on the thread pool, so that neither freezes the window; an answer for a text that has
// changed since is dropped.
class JsonInputState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    // Above JsonText's longest laid out text: the input shows largeNote instead of the text.
    Q_PROPERTY(bool large READ large NOTIFY textChanged)
    Q_PROPERTY(QString largeNote READ largeNote NOTIFY textChanged)
    // What the input itself holds: the text, or nothing while it is large. Bound to this rather
    // than to the owner's text, the input never sees a large text before large says so.
    Q_PROPERTY(QString inputText READ inputText NOTIFY textChanged)
    // Checking or formatting a large text on the thread pool.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool canFormat READ canFormat NOTIFY canFormatChanged)

public:
    explicit JsonInputState(QObject *parent = nullptr);
    ~JsonInputState() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString problem() const { return m_problem; }
    bool large() const;
    QString largeNote() const;
    QString inputText() const { return large() ? QString() : m_text; }
    bool busy() const { return m_checking || m_formatting; }
    bool canFormat() const;

    // Formats the text: a text the input lays out is replaced in document as one edit, so that
    // one undo brings it back, and reported by the document like typing; a large one is
    // formatted on the thread pool and comes back through formatted().
    Q_INVOKABLE void format(QQuickTextDocument *document);

signals:
    void textChanged();
    void problemChanged();
    void busyChanged();
    void canFormatChanged();
    // The formatted text of a large text, for the owner to take like an edit. Taken back through
    // setText while this is emitted, it is known to be valid and is not checked again.
    void formatted(const QString &text);

private:
    void setProblem(const QString &problem);
    void setChecking(bool checking);
    void setFormatting(bool formatting);

    QString m_text;
    QString m_problem;
    bool m_checking = false;
    bool m_formatting = false;
    // Which text an answer from the pool belongs to.
    quint64 m_generation = 0;
    // The formatted text while formatted() is being emitted, for setText to know it.
    QString m_formatted;
};

} // namespace vek

#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickTextDocument>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QtQml/qqmlregistration.h>

namespace vek {

// Colours the JSON tokens of a QML text item's document: member names, strings, numbers, the
// literals true, false and null, and the punctuation. Anything that is not a JSON token keeps the
// item's own colour, so free text in a shape input reads as before.
//
// The colours start unset (the item's own colour); JsonColouring.qml sets the application's.
// Each line is coloured on its own (a JSON string cannot span lines), so a keystroke recolours
// one line, not the document. The whole document is coloured when it is attached and, once for
// any number of them, after the colours change.
class JsonHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ quickDocument WRITE setQuickDocument NOTIFY documentChanged)
    Q_PROPERTY(QColor keyColor READ keyColor WRITE setKeyColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor stringColor READ stringColor WRITE setStringColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor numberColor READ numberColor WRITE setNumberColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor literalColor READ literalColor WRITE setLiteralColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor punctuationColor READ punctuationColor WRITE setPunctuationColor NOTIFY colorsChanged)

public:
    // Lines longer than this (minified bodies) stay uncoloured: laying out one line with tens of
    // thousands of colour runs on every keystroke would make typing in it lag.
    static constexpr qsizetype longestColouredLine = 20000;

    explicit JsonHighlighter(QObject *parent = nullptr);

    QQuickTextDocument *quickDocument() const { return m_quickDocument; }
    void setQuickDocument(QQuickTextDocument *document);

    QColor keyColor() const { return m_key.foreground().color(); }
    void setKeyColor(const QColor &color) { setColor(m_key, color); }
    QColor stringColor() const { return m_string.foreground().color(); }
    void setStringColor(const QColor &color) { setColor(m_string, color); }
    QColor numberColor() const { return m_number.foreground().color(); }
    void setNumberColor(const QColor &color) { setColor(m_number, color); }
    QColor literalColor() const { return m_literal.foreground().color(); }
    void setLiteralColor(const QColor &color) { setColor(m_literal, color); }
    QColor punctuationColor() const { return m_punctuation.foreground().color(); }
    void setPunctuationColor(const QColor &color) { setColor(m_punctuation, color); }

signals:
    void documentChanged();
    void colorsChanged();

protected:
    void highlightBlock(const QString &text) override;

private:
    void setColor(QTextCharFormat &format, const QColor &color);
    // Colours every line with one layout of the document at the end.
    void colourDocument();

    bool m_recolourQueued = false;

    QPointer<QQuickTextDocument> m_quickDocument;
    QTextCharFormat m_key;
    QTextCharFormat m_string;
    QTextCharFormat m_number;
    QTextCharFormat m_literal;
    QTextCharFormat m_punctuation;
};

} // namespace vek

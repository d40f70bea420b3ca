#include "ui/json/json_highlighter.h"

#include "ui/json/json_token.h"

#include <QTextDocument>

namespace vek {

JsonHighlighter::JsonHighlighter(QObject *parent)
    : QSyntaxHighlighter(parent)
{}

void JsonHighlighter::setQuickDocument(QQuickTextDocument *document)
{
    if (document == m_quickDocument)
        return;
    m_quickDocument = document;
    setDocument(document ? document->textDocument() : nullptr);
    // Left to QSyntaxHighlighter, a document that already holds text is coloured a moment later
    // through rehighlight(), which lays the document out again once per line: a fifth of a second
    // on the UI thread for a shape of 10,000 characters, growing with the square of its lines.
    // Colouring it here also keeps the text from being drawn uncoloured first, and leaves that
    // later pass nothing to do.
    colourDocument();
    emit documentChanged();
}

void JsonHighlighter::setColor(QTextCharFormat &format, const QColor &color)
{
    if (format.foreground().color() == color)
        return;
    format.setForeground(color);
    emit colorsChanged();
    // The colours come one property at a time (JsonColouring sets five, possibly after the
    // document): the document is coloured again once, after the last.
    if (m_recolourQueued || !document())
        return;
    m_recolourQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_recolourQueued = false;
            colourDocument();
        },
        Qt::QueuedConnection);
}

void JsonHighlighter::colourDocument()
{
    QTextDocument *textDocument = document();
    if (!textDocument)
        return;
    // A document whose page size is null skips layout (QTextDocumentLayout::documentChanged), so
    // the lines are coloured with layout off and the document is laid out once when its page
    // size comes back, as for a text set anew.
    const QSizeF pageSize = textDocument->pageSize();
    if (pageSize.isNull()) {
        rehighlight();
        return;
    }
    textDocument->setPageSize(QSizeF(0, 0));
    rehighlight();
    textDocument->setPageSize(pageSize);
}

void JsonHighlighter::highlightBlock(const QString &text)
{
    if (text.size() > longestColouredLine)
        return;
    using Kind = JsonToken::Kind;
    const QStringView line(text);
    JsonToken token = nextJsonToken(line, 0);
    while (token.kind != Kind::End) {
        const JsonToken next = nextJsonToken(line, token.start + token.length);
        switch (token.kind) {
        case Kind::String:
            // A string followed by a colon names a member.
            setFormat(int(token.start), int(token.length), next.kind == Kind::Colon ? m_key : m_string);
            break;
        case Kind::Number:
            setFormat(int(token.start), int(token.length), m_number);
            break;
        case Kind::Literal:
            setFormat(int(token.start), int(token.length), m_literal);
            break;
        case Kind::Invalid:
            // A string still being typed reads as a string up to where it stops.
            if (line[token.start] == u'"')
                setFormat(int(token.start), int(token.length), m_string);
            break;
        default:
            setFormat(int(token.start), int(token.length), m_punctuation);
            break;
        }
        token = next;
    }
}

} // namespace vek

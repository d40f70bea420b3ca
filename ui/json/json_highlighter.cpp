#include "ui/json/json_highlighter.h"

#include "ui/json/json_token.h"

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
    emit documentChanged();
}

void JsonHighlighter::setColor(QTextCharFormat &format, const QColor &color)
{
    if (format.foreground().color() == color)
        return;
    format.setForeground(color);
    emit colorsChanged();
    rehighlight();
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

#include "core/shown_text.h"

namespace vek {

qsizetype utf8Length(const QString &text)
{
    qsizetype bytes = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3; // a lone surrogate is encoded as U+FFFD, also 3 bytes
        }
    }
    return bytes;
}

QString shownText(const QString &text)
{
    return shownText(text, maxShownChars);
}

QString shownLine(const QString &text)
{
    return shownText(text, maxShownLineChars);
}

QString shownText(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    qsizetype cut = maxChars;
    if (QChar::isHighSurrogate(text.at(cut - 1).unicode()))
        --cut;
    return text.left(cut) + QStringLiteral("… (%1 bytes)").arg(utf8Length(text));
}

bool isShownEscaped(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) // C0, DEL, C1
           || c == 0x061C // Arabic letter mark
           || (c >= 0x200B && c <= 0x200F) // zero-width space, non-joiner, joiner; LRM, RLM
           || (c >= 0x2028 && c <= 0x202E) // line and paragraph separators; embeddings, overrides
           || (c >= 0x2060 && c <= 0x2069) // word joiner, invisible operators; isolates
           || c == 0xFEFF; // zero-width no-break space (byte order mark)
}

QString withVisibleControls(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (isShownEscaped(c.unicode()))
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString quotedText(const QString &text, qsizetype maxChars, QuoteMarks marks)
{
    const QString inner = withVisibleControls(shownText(text, maxChars));
    if (marks == QuoteMarks::Guillemets)
        return QStringLiteral("«%1»").arg(inner);
    return QStringLiteral("\"%1\"").arg(inner);
}

} // namespace vek

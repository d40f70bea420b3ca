/*
 * Cuts JSON text into tokens, one per call, keeping no state between calls: a caller walks the
 * text by passing the end of one token as the next from. The first character after whitespace
 * picks the branch, and strings and numbers go to their own readers. Only the spelling of each
 * token is judged here, so a stray } or a doubled comma still comes back as an ordinary token. Bad
 * spelling becomes an Invalid token that carries its reason and offset.
 */
#include "ui/json/json_token.h"

namespace vek {

namespace {

// Narrower than QChar::isSpace: a no-break space, for example, is not JSON whitespace and ends up
// as an unexpected character.
bool isJsonSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// ASCII only, unlike QChar::isDigit, which also accepts the digits of other scripts.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Wider than what JSON allows, so that a misspelt word or number is taken as one run.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'+' || c == u'.';
}

// end is exclusive; at is the offset to report, which may lie inside the token.
JsonToken invalid(qsizetype start, qsizetype end, const char *problem, qsizetype at)
{
    return {JsonToken::Kind::Invalid, start, end - start, problem, at};
}

// Expects text[start] to be the opening quote. The token includes both quotes: "ab" at 0 has
// length 4.
JsonToken readString(QStringView text, qsizetype start)
{
    qsizetype i = start + 1;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'"')
            return {JsonToken::Kind::String, start, i + 1 - start};
        // The line break stays out of the token, so an unclosed quote spoils only its own line.
        if (c == u'\n' || c == u'\r')
            return invalid(start, i, "texto entre aspas sem aspas de fechamento", start);
        if (c.unicode() < 0x20)
            return invalid(start, i + 1, "caractere de controle dentro do texto entre aspas", i);
        // An escape is stepped over whole, so an escaped quote does not close the string.
        if (c == u'\\') {
            if (i + 1 >= text.size())
                break;
            const QChar e = text[i + 1];
            if (e == u'u') {
                // On a bad digit the token ends before it, since that character may be the closing
                // quote.
                for (qsizetype k = i + 2; k < i + 6; ++k) {
                    if (k >= text.size() || !isHexDigit(text[k]))
                        return invalid(start, k, "\\u precisa de quatro dígitos hexadecimais", i);
                }
                i += 6;
                continue;
            }
            if (!QStringView(u"\"\\/bfnrt").contains(e))
                return invalid(start, i + 2, "escape inválido dentro do texto entre aspas", i);
            i += 2;
            continue;
        }
        ++i;
    }
    return invalid(start, text.size(), "texto entre aspas sem aspas de fechamento", start);
}

// A number as JSON writes it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
JsonToken readNumber(QStringView text, qsizetype start)
{
    qsizetype i = start;
    const auto digitsFrom = [&](qsizetype at) {
        qsizetype k = at;
        while (k < text.size() && isDigit(text[k]))
            ++k;
        return k;
    };
    const auto bad = [&](qsizetype at) {
        qsizetype end = at;
        while (end < text.size() && isWordChar(text[end]))
            ++end;
        return invalid(start, std::max(end, at + 1), "número inválido", start);
    };
    if (text[i] == u'-')
        ++i;
    if (i >= text.size() || !isDigit(text[i]))
        return bad(i);
    i = text[i] == u'0' ? i + 1 : digitsFrom(i);
    if (i < text.size() && text[i] == u'.') {
        // digitsFrom returns its argument when no digit is there, so for "1." end equals i + 1 and
        // the number is refused.
        const qsizetype end = digitsFrom(i + 1);
        if (end == i + 1)
            return bad(i);
        i = end;
    }
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype k = i + 1;
        if (k < text.size() && (text[k] == u'+' || text[k] == u'-'))
            ++k;
        const qsizetype end = digitsFrom(k);
        if (end == k)
            return bad(i);
        i = end;
    }
    // "012" or "1x" are one bad number, not a number followed by something else.
    if (i < text.size() && isWordChar(text[i]))
        return bad(i);
    return {JsonToken::Kind::Number, start, i - start};
}

} // namespace

JsonToken nextJsonToken(QStringView text, qsizetype from)
{
    qsizetype i = from;
    while (i < text.size() && isJsonSpace(text[i]))
        ++i;
    // Asking again from this offset gives End again.
    if (i >= text.size())
        return {JsonToken::Kind::End, i, 0};

    const QChar c = text[i];
    switch (c.unicode()) {
    case u'{':
        return {JsonToken::Kind::BeginObject, i, 1};
    case u'}':
        return {JsonToken::Kind::EndObject, i, 1};
    case u'[':
        return {JsonToken::Kind::BeginArray, i, 1};
    case u']':
        return {JsonToken::Kind::EndArray, i, 1};
    case u':':
        return {JsonToken::Kind::Colon, i, 1};
    case u',':
        return {JsonToken::Kind::Comma, i, 1};
    case u'"':
        return readString(text, i);
    default:
        break;
    }
    if (c == u'-' || isDigit(c))
        return readNumber(text, i);
    if (c.isLetter()) {
        qsizetype end = i;
        while (end < text.size() && isWordChar(text[end]))
            ++end;
        // The whole run must match, case included: "True" and "nullable" are both unknown words.
        const QStringView word = text.sliced(i, end - i);
        if (word == u"true" || word == u"false" || word == u"null")
            return {JsonToken::Kind::Literal, i, end - i};
        return invalid(i, end, "palavra desconhecida (use true, false, null ou texto entre aspas)", i);
    }
    if (c == u'\'')
        return invalid(i, i + 1, "use aspas duplas", i);
    return invalid(i, i + 1, "caractere inesperado", i);
}

} // namespace vek

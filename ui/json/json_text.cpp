/*
 * Checks, explains and reindents JSON straight from its tokens, without building a tree. One walk
 * over the tokens finds the first fault; the hint turns that fault into a line and column, and the
 * formatter runs only when there is none, so its own loop needs no error handling. Text that does
 * not start with a brace or bracket gets neither hint nor formatting. The remaining functions cut
 * or describe text too large to lay out, and write the formatted result into a document.
 */
#include "ui/json/json_text.h"

#include "ui/json/json_token.h"

#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>
#include <vector>

namespace vek {

namespace {

using Kind = JsonToken::Kind;

// The offset counts UTF-16 units from the start of the text; jsonProblem turns it into a line and
// column.
struct Fault
{
    qsizetype at;
    QString reason; // empty for valid JSON nested too deep
};

// Walks the tokens with an explicit stack rather than recursion, so deeply nested text cannot
// exhaust the call stack of the interface thread. Nesting deeper than the formatter takes is
// a fault too, but only once the text has no other: a real mistake is the better hint.
std::optional<Fault> firstFault(QStringView text)
{
    // The OrClose states for a value or key hold only right after an opening bracket. After a
    // comma the plain state applies, so "[]" passes while "[1,]" fails at the "]" with a value
    // expected.
    enum class Want { Value, ValueOrClose, Key, KeyOrClose, Colon, CommaOrClose };
    std::vector<Kind> open; // BeginObject or BeginArray, innermost last
    std::optional<qsizetype> tooDeepAt;
    Want want = Want::Value;
    qsizetype pos = 0;
    for (;;) {
        const JsonToken token = nextJsonToken(text, pos);
        // Tested before the token's own kind, so anything after the outermost close is reported as
        // trailing text, even an invalid token. It also guarantees that open is not empty when the
        // CommaOrClose case below reads its back.
        if (open.empty() && want == Want::CommaOrClose) {
            if (token.kind == Kind::End) {
                if (tooDeepAt)
                    return Fault{*tooDeepAt, QString()};
                return std::nullopt;
            }
            return Fault{token.start, QStringLiteral("texto depois do fim do JSON")};
        }
        if (token.kind == Kind::Invalid)
            return Fault{token.problemAt, QString::fromUtf8(token.problem)};
        pos = token.start + token.length;
        if (token.kind == Kind::End)
            return Fault{token.start, QStringLiteral("o texto termina antes de o JSON ser fechado")};

        switch (want) {
        case Want::ValueOrClose:
            if (token.kind == Kind::EndArray) {
                open.pop_back();
                want = Want::CommaOrClose;
                break;
            }
            [[fallthrough]];
        case Want::Value:
            if (token.kind == Kind::BeginObject || token.kind == Kind::BeginArray) {
                open.push_back(token.kind);
                // Only the first bracket beyond the limit is kept, and the walk goes on to look
                // for a real mistake. Nesting of exactly deepestFormattedNesting is still
                // accepted.
                if (!tooDeepAt && open.size() > size_t(deepestFormattedNesting))
                    tooDeepAt = token.start;
                want = token.kind == Kind::BeginObject ? Want::KeyOrClose : Want::ValueOrClose;
            } else if (token.kind == Kind::String || token.kind == Kind::Number || token.kind == Kind::Literal) {
                want = Want::CommaOrClose;
            } else {
                return Fault{token.start, QStringLiteral("esperava um valor")};
            }
            break;
        case Want::KeyOrClose:
            if (token.kind == Kind::EndObject) {
                open.pop_back();
                want = Want::CommaOrClose;
                break;
            }
            [[fallthrough]];
        case Want::Key:
            if (token.kind != Kind::String)
                return Fault{token.start, QStringLiteral("esperava o nome de um campo entre aspas duplas")};
            want = Want::Colon;
            break;
        case Want::Colon:
            if (token.kind != Kind::Colon)
                return Fault{token.start, QStringLiteral("esperava ':' depois do nome do campo")};
            want = Want::Value;
            break;
        case Want::CommaOrClose: {
            const bool inObject = open.back() == Kind::BeginObject;
            if (token.kind == Kind::Comma) {
                want = inObject ? Want::Key : Want::Value;
            } else if (token.kind == (inObject ? Kind::EndObject : Kind::EndArray)) {
                // The state stays CommaOrClose, because a closed container is itself a finished
                // value in the one around it.
                open.pop_back();
            } else {
                return Fault{token.start, inObject ? QStringLiteral("esperava ',' ou '}'")
                                                   : QStringLiteral("esperava ',' ou ']'")};
            }
            break;
        }
        }
    }
}

} // namespace

// Only the first non-space character decides. Empty or blank text and a bare value such as 42 give
// false.
bool looksLikeJson(QStringView text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return c == u'{' || c == u'[';
    }
    return false;
}

QString jsonProblem(QStringView text)
{
    if (!looksLikeJson(text))
        return QString();
    const std::optional<Fault> fault = firstFault(text);
    if (!fault)
        return QString();

    qsizetype line = 1;
    qsizetype column = 1;
    for (qsizetype i = 0; i < fault->at && i < text.size(); ++i) {
        if (text[i] == u'\n') {
            ++line;
            column = 1;
        } else if (!text[i].isLowSurrogate()) {
            ++column; // a character outside the BMP counts once
        }
    }
    if (fault->reason.isEmpty()) {
        return QStringLiteral("JSON com mais de %1 níveis de aninhamento na linha %2, coluna %3: \"Formatar\" não o reindenta")
            .arg(deepestFormattedNesting)
            .arg(line)
            .arg(column);
    }
    // The reason goes in last, so a percent sign in it cannot be taken for a placeholder.
    return QStringLiteral("JSON inválido na linha %1, coluna %2: %3").arg(line).arg(column).arg(fault->reason);
}

// Returns the text unchanged when it is not JSON, has a fault or is nested too deep; formatIn
// relies on that to see that there is nothing to do.
QString formatJson(const QString &text)
{
    if (!looksLikeJson(text) || firstFault(text))
        return text;

    // Nesting is bounded (firstFault), so every token adds at most one line break and its
    // indentation: the output stays within a constant factor of the input.
    QString out;
    out.reserve(text.size() + text.size() / 2);
    int depth = 0;
    const auto breakLine = [&] {
        out.append(u'\n');
        // Two spaces per level: at depth 2 the new line starts with four.
        out.resize(out.size() + 2 * depth, u' ');
    };
    qsizetype pos = 0;
    for (;;) {
        const JsonToken token = nextJsonToken(text, pos);
        if (token.kind == Kind::End)
            return out;
        pos = token.start + token.length;
        switch (token.kind) {
        case Kind::BeginObject:
        case Kind::BeginArray: {
            out.append(text[token.start]);
            // Looking one token ahead keeps an empty object or array on one line. Its close is
            // consumed here, so depth stays as it was.
            const JsonToken next = nextJsonToken(text, pos);
            if (next.kind == Kind::EndObject || next.kind == Kind::EndArray) {
                out.append(text[next.start]);
                pos = next.start + next.length;
            } else {
                ++depth;
                breakLine();
            }
            break;
        }
        case Kind::EndObject:
        case Kind::EndArray:
            // Lowered before the line break, so that the closing bracket lines up with the line
            // that opened it. The brackets are known to match, so depth cannot fall below zero.
            --depth;
            breakLine();
            out.append(text[token.start]);
            break;
        case Kind::Comma:
            out.append(u',');
            breakLine();
            break;
        case Kind::Colon:
            out.append(QStringLiteral(": "));
            break;
        default:
            // Strings, numbers and literals are copied as written, so escapes and the digits of a
            // number survive unchanged. {"a":1} becomes three lines, with "a": 1 indented in the
            // middle.
            out.append(QStringView(text).sliced(token.start, token.length));
            break;
        }
    }
}

QString largeJsonNote(qsizetype size, LargeJsonUse use)
{
    const QLocale locale;
    const QString total = locale.toString(size);
    const QString limit = locale.toString(longestLaidOutJson);
    if (use == LargeJsonUse::Show) {
        return QStringLiteral("Texto de %1 caracteres: mostrando os primeiros %2, sem cores. \"Copiar\" copia o texto inteiro.")
            .arg(total, limit);
    }
    return QStringLiteral("Texto de %1 caracteres, grande demais para editar aqui (até %2). Ele é salvo como está; "
                          "\"Limpar\" o apaga.")
        .arg(total, limit);
}

QString JsonText::shownPart(const QString &text) const
{
    if (!isLarge(text))
        return text;
    // A cut between the two halves of a surrogate pair would leave a broken character at the end,
    // so the part shown is then one unit shorter.
    qsizetype end = longestLaidOutJson;
    if (text[end - 1].isHighSurrogate())
        --end;
    return text.left(end);
}

// Replaces the whole document, but compares the result with text, so text must be what the
// document holds. False means that the document was not touched.
bool JsonText::formatIn(QQuickTextDocument *document, const QString &text) const
{
    const QString formatted = formatJson(text);
    if (!document || formatted == text)
        return false;
    QTextCursor cursor(document->textDocument());
    // The edit block joins removing the old text and inserting the new into a single undo step.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(formatted);
    cursor.endEditBlock();
    return true;
}

} // namespace vek

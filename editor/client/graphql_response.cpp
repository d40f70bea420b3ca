/*
 * Turns an HTTP reply into the data object of a GraphQL response, or throws. readResponse() goes
 * from status to encoding, nesting check and parse, then looks at errors before data, so a reply
 * with both is a failure. Bodies in another charset are converted to UTF-8 first, since the
 * nesting scan and the parser read UTF-8 bytes. objectMember() and arrayMember() then pick typed
 * fields out of the returned data.
 */
#include "editor/client/graphql_response.h"

#include "editor/models/json_read.h"

#include <QStringDecoder>

namespace vek::graphql {

namespace {

// The charset parameter of a Content-Type value, without quotes; empty when there is none.
QByteArray charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts[i].trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = param.mid(eq + 1).trimmed();
        // The size check keeps a lone quote, which both starts and ends with one, from being
        // stripped as a pair.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

// The encoding the body is in, or nothing when it is UTF-8 (also by default).
std::optional<QStringConverter::Encoding> nonUtf8Encoding(const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    if (charset.isEmpty())
        return std::nullopt;
    // A charset name Qt does not know falls back to UTF-8, like a missing one.
    const auto encoding = QStringConverter::encodingForName(charset.constData());
    if (!encoding || *encoding == QStringConverter::Utf8)
        return std::nullopt;
    return encoding;
}

} // namespace

// Scans bytes without parsing, so the limit holds before any tree is built. Brackets inside
// strings do not count, and the bytes of a multi-byte UTF-8 character never equal a bracket or a
// quote. Exactly maxNesting levels pass; unbalanced brackets are left for the parser to refuse.
bool nestingWithinLimit(QByteArrayView utf8)
{
    const char *p = utf8.data();
    const char *const end = p + utf8.size();
    int depth = 0;
    bool inString = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\')
                ++p; // the escaped character never ends the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxNesting)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

QString decodeBody(const QByteArray &contentType, const QByteArray &body)
{
    if (const auto encoding = nonUtf8Encoding(contentType)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

Json readResponse(int status, const QByteArray &contentType, const QByteArray &body)
{
    if (status != 200) {
        throw VekException(QStringLiteral("varnholt_bff error (") + QString::number(status) +
                           QStringLiteral("): ") + decodeBody(contentType, body));
    }

    const auto parse = [](const QByteArray &utf8) {
        if (!nestingWithinLimit(utf8))
            throw JsonFailure(
                QStringLiteral("arrays and objects nested deeper than %1 levels").arg(maxNesting));
        try {
            return Json::parse(utf8.cbegin(), utf8.cend());
        } catch (const Json::exception &e) {
            // Not only parse_error: a number beyond a double is out_of_range (406).
            throw JsonFailure(QString::fromUtf8(e.what()));
        }
    };
    // A UTF-8 body goes to the parser as received, so malformed bytes are a parse failure;
    // decoding it first would turn them into replacement characters and hide them.
    Json document =
        nonUtf8Encoding(contentType) ? parse(decodeBody(contentType, body).toUtf8()) : parse(body);
    if (!document.is_object())
        throw TypeFailure(QStringLiteral("Expected the response body to be a JSON object"));

    const auto errors = document.find("errors");
    // Null counts as no errors, but an empty array is still a failure: {"data": {}, "errors": []}
    // throws without a message.
    if (errors != document.end() && !errors->is_null()) {
        // The backend promises a non-empty array of objects with "message"; anything less is
        // still a reported failure, only without a message.
        std::optional<QString> message;
        if (errors->is_array() && !errors->empty() && errors->front().is_object())
            message = json::optionalText(errors->front(), "message");
        throw VekException(std::move(message));
    }

    const auto data = document.find("data");
    if (data == document.end() || data->is_null())
        throw VekException(QStringLiteral("Invalid response from varnholt_bff"));
    if (!data->is_object())
        throw TypeFailure::forField(QStringLiteral("data"), QStringLiteral("an object"));
    // document is local, so its data member can be moved out instead of copied.
    return std::move(*data);
}

// The reference points into data, which must outlive it. A missing member, a null and a wrong type
// throw the same failure.
const Json &objectMember(const Json &data, const char *name)
{
    const auto it = data.find(name);
    if (it == data.end() || !it->is_object())
        throw TypeFailure::forField(QString::fromLatin1(name), QStringLiteral("an object"));
    return *it;
}

const Json &arrayMember(const Json &data, const char *name)
{
    const auto it = data.find(name);
    if (it == data.end() || !it->is_array())
        throw TypeFailure::forField(QString::fromLatin1(name), QStringLiteral("an array"));
    return *it;
}

} // namespace vek::graphql

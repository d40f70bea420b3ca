#include "backend/client/graphql_response.h"

#include "backend/records/json_read.h"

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
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

std::optional<QStringConverter::Encoding> nonUtf8Encoding(const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    if (charset.isEmpty())
        return std::nullopt;
    const auto encoding = QStringConverter::encodingForName(charset.constData());
    if (!encoding || *encoding == QStringConverter::Utf8)
        return std::nullopt;
    return encoding;
}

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

struct Answer::Parsed
{
    // The text the document was parsed from, with simdjson's padding after it.
    QByteArray text;
    simdjson::dom::parser parser;
    simdjson::dom::element data;
    json::SharedStrings shared;
};

Answer::Answer(std::unique_ptr<Parsed> parsed) : m_parsed(std::move(parsed)) {}
Answer::Answer(Answer &&) noexcept = default;
Answer &Answer::operator=(Answer &&) noexcept = default;
Answer::~Answer() = default;

json::AnswerObject Answer::data() const
{
    return json::AnswerObject(m_parsed->data, &m_parsed->shared);
}

namespace {

// simdjson reads up to SIMDJSON_PADDING bytes past the end of the text. Reserving keeps the
// bytes where they are when the buffer already has the room (a copy only when it has not).
simdjson::simdjson_result<simdjson::dom::element> parseInPlace(Answer::Parsed &parsed, QByteArray text)
{
    text.reserve(text.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    parsed.text = std::move(text);
    // The parser's own depth limit is maxNesting: whatever it accepts nests within it.
    if (const auto failure = parsed.parser.allocate(size_t(parsed.text.size()), maxNesting))
        return failure;
    return parsed.parser.parse(reinterpret_cast<const uint8_t *>(parsed.text.constData()),
                               size_t(parsed.text.size()), /*realloc_if_needed=*/false);
}

simdjson::dom::element parseDocument(Answer::Parsed &parsed, QByteArray utf8)
{
    auto document = parseInPlace(parsed, std::move(utf8));
    if (!document.error())
        return document.value_unsafe();

    // Too deep a text fails for that, valid or not, before nlohmann (whose copy and writer recurse)
    // gets to see it.
    if (!nestingWithinLimit(parsed.text))
        throw JsonFailure(QStringLiteral("arrays and objects nested deeper than %1 levels").arg(maxNesting));

    // Either the text is no JSON, and the failure says so in the words (and with the line and
    // column) it always had; or it is one of the few texts nlohmann reads and simdjson does not: a
    // byte order mark, a NUL byte after the value (nlohmann's end of input), an integer beyond 64
    // bits (a fraction to nlohmann). Written out again by nlohmann, such a text holds the same
    // values in a form both read alike.
    Json lenient;
    try {
        lenient = Json::parse(parsed.text.cbegin(), parsed.text.cend());
    } catch (const Json::exception &e) {
        // Not only parse_error: a number beyond a double is out_of_range (406).
        throw JsonFailure(QString::fromUtf8(e.what()));
    }
    const std::string rewritten = lenient.dump(-1, ' ', false, Json::error_handler_t::replace);
    document = parseInPlace(parsed, QByteArray::fromStdString(rewritten));
    if (document.error())
        throw JsonFailure(QString::fromUtf8(simdjson::error_message(document.error())));
    return document.value_unsafe();
}

} // namespace

qsizetype RawAnswer::size() const
{
    qsizetype total = body.size();
    for (const QByteArray &piece : pieces)
        total += piece.size();
    return total;
}

QByteArray RawAnswer::takeBody()
{
    if (pieces.isEmpty())
        return std::move(body);
    QByteArray whole = std::move(body);
    whole.reserve(size() + qsizetype(simdjson::SIMDJSON_PADDING));
    for (const QByteArray &piece : std::as_const(pieces))
        whole.append(piece);
    pieces.clear();
    return whole;
}

Answer readAnswer(int status, const QByteArray &contentType, QByteArray body)
{
    if (status != 200) {
        throw VekException(QStringLiteral("varnholt_bff error (") + QString::number(status) +
                           QStringLiteral("): ") + decodeBody(contentType, body));
    }

    auto parsed = std::make_unique<Answer::Parsed>();
    if (nonUtf8Encoding(contentType))
        body = decodeBody(contentType, body).toUtf8();
    const simdjson::dom::element document = parseDocument(*parsed, std::move(body));
    if (!document.is_object())
        throw TypeFailure(QStringLiteral("Expected the response body to be a JSON object"));

    if (const auto errors = json::answerMember(document, "errors")) {
        // The backend promises a non-empty array of objects with "message"; anything less is
        // still a reported failure, only without a message.
        std::optional<QString> message;
        if (errors->is_array()) {
            const simdjson::dom::array list = errors->get_array().value_unsafe();
            if (list.begin() != list.end() && (*list.begin()).is_object())
                message = json::optionalText(json::AnswerObject(*list.begin(), nullptr), "message");
        }
        throw VekException(std::move(message));
    }

    const auto data = json::answerMember(document, "data");
    if (!data)
        throw VekException(QStringLiteral("Invalid response from varnholt_bff"));
    if (!data->is_object())
        throw TypeFailure::forField(QStringLiteral("data"), QStringLiteral("an object"));
    parsed->data = *data;
    return Answer(std::move(parsed));
}

Answer readDocument(QByteArray utf8)
{
    auto parsed = std::make_unique<Answer::Parsed>();
    parsed->data = parseDocument(*parsed, std::move(utf8));
    return Answer(std::move(parsed));
}

Json readResponse(int status, const QByteArray &contentType, const QByteArray &body)
{
    return json::toNlohmann(readAnswer(status, contentType, body).data().element());
}

TypeFailure listElementFailure(const char *name, qsizetype index)
{
    return TypeFailure::forField(QStringLiteral("%1[%2]").arg(QLatin1String(name)).arg(index),
                                 QStringLiteral("an object"));
}

json::AnswerObject objectMember(const Answer &answer, const char *name)
{
    const json::AnswerObject data = answer.data();
    const auto value = json::answerMember(data.element(), name);
    if (!value || !value->is_object())
        throw TypeFailure::forField(QString::fromLatin1(name), QStringLiteral("an object"));
    return json::AnswerObject(*value, data.shared());
}

simdjson::dom::array arrayMember(const Answer &answer, const char *name)
{
    const auto value = json::answerMember(answer.data().element(), name);
    if (!value || !value->is_array())
        throw TypeFailure::forField(QString::fromLatin1(name), QStringLiteral("an array"));
    return value->get_array().value_unsafe();
}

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

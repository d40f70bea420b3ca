#pragma once

#include "backend/records/answer_object.h"
#include "core/failure.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringConverter>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <memory>
#include <optional>

// Reading one HTTP answer of varnholt_bff into the records, split from the transport so the
// same path can be measured and tested without a network.
namespace vek::graphql {

using Json = nlohmann::ordered_json;

// The body as text, decoded by the charset of contentType (UTF-8 when there is none or it is
// one Qt does not know).
QString decodeBody(const QByteArray &contentType, const QByteArray &body);
// The encoding of a body of this Content-Type, or nothing when it is UTF-8 (also by default).
std::optional<QStringConverter::Encoding> nonUtf8Encoding(const QByteArray &contentType);

// The deepest nesting of arrays and objects an answer may have. nlohmann's writer (the text form
// of a field that holds an array or object) and its copy recurse once per level, so an answer of
// a few hundred KB nested 100,000 deep would overflow the stack; real answers nest a few levels.
inline constexpr int maxNesting = 512;

// Whether the JSON text nests arrays and objects at most maxNesting deep (brackets in strings do
// not count). Exact for valid JSON; says nothing about whether the text is valid.
bool nestingWithinLimit(QByteArrayView utf8);

// An answer as it came off the wire, to be read where it suits the caller (see answer_reading.h).
struct RawAnswer
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    // More of the body, after `body`, in the pieces it arrived in. Putting tens of MB together
    // means copying them into fresh memory, which stops a thread for up to a few hundred
    // milliseconds: that is left to whichever thread reads the answer.
    QList<QByteArray> pieces;

    qsizetype size() const;
    // The pieces appended to body, with room for the parser's padding after them.
    QByteArray takeBody();
};

// The "data" object of one answer, parsed by simdjson. It owns the parsed text and document that
// the objects it hands out point into, and the pool through which the records read from it share
// their repeated texts: read the records before it goes.
class Answer
{
public:
    struct Parsed;

    explicit Answer(std::unique_ptr<Parsed> parsed);
    Answer(Answer &&) noexcept;
    Answer &operator=(Answer &&) noexcept;
    ~Answer();

    json::AnswerObject data() const;

private:
    std::unique_ptr<Parsed> m_parsed;
};

// The answer's "data" object, or the failure the answer stands for. The body is parsed once,
// straight from its bytes when it is UTF-8 (decoded by its charset first otherwise), and only when
// it nests within maxNesting. A body that is no JSON fails with nlohmann's words for it.
Answer readAnswer(int status, const QByteArray &contentType, QByteArray body);
inline Answer readAnswer(RawAnswer raw)
{
    return readAnswer(raw.status, raw.contentType, raw.takeBody());
}

// Any JSON text parsed as an answer's body is, data() being its whole value (of any kind): for
// reading one value alike through either reader. A text that is no JSON fails as in readAnswer.
Answer readDocument(QByteArray utf8);

// The same answer's "data" as nlohmann's value, for callers that want one.
Json readResponse(int status, const QByteArray &contentType, const QByteArray &body);

// The failure of a list whose element at index is no object.
TypeFailure listElementFailure(const char *name, qsizetype index);

// data[name], which must be an object.
const Json &objectMember(const Json &data, const char *name);
json::AnswerObject objectMember(const Answer &answer, const char *name);
// data[name], which must be an array.
const Json &arrayMember(const Json &data, const char *name);
simdjson::dom::array arrayMember(const Answer &answer, const char *name);

template <typename Record> QList<Record> readList(const Json &data, const char *name)
{
    const Json &array = arrayMember(data, name);
    QList<Record> records;
    records.reserve(qsizetype(array.size()));
    for (const Json &element : array) {
        if (!element.is_object())
            throw listElementFailure(name, records.size());
        records.append(Record::fromJson(element));
    }
    return records;
}

template <typename Record> QList<Record> readList(const Answer &answer, const char *name)
{
    const simdjson::dom::array array = arrayMember(answer, name);
    json::SharedStrings *const shared = answer.data().shared();
    QList<Record> records;
    records.reserve(qsizetype(array.size()));
    for (const simdjson::dom::element element : array) {
        if (!element.is_object())
            throw listElementFailure(name, records.size());
        records.append(Record::fromAnswer(json::AnswerObject(element, shared)));
    }
    return records;
}

template <typename Record> Record readObject(const Json &data, const char *name)
{
    return Record::fromJson(objectMember(data, name));
}

template <typename Record> Record readObject(const Answer &answer, const char *name)
{
    return Record::fromAnswer(objectMember(answer, name));
}

} // namespace vek::graphql

#pragma once

#include "editor/client/failure.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

// Reading one HTTP answer of varnholt_bff into the records, split from the transport so the
// same path can be measured and tested without a network.
namespace vek::graphql {

using Json = nlohmann::ordered_json;

// The body as text, decoded by the charset of contentType (UTF-8 when there is none or it is
// one Qt does not know).
QString decodeBody(const QByteArray &contentType, const QByteArray &body);

// The deepest nesting of arrays and objects an answer may have. nlohmann's writer (the text form
// of a field that holds an array or object) and its copy recurse once per level, so an answer of
// a few hundred KB nested 100,000 deep would overflow the stack; real answers nest a few levels.
inline constexpr int maxNesting = 512;

// Whether the JSON text nests arrays and objects at most maxNesting deep (brackets in strings do
// not count). Exact for valid JSON; says nothing about whether the text is valid.
bool nestingWithinLimit(QByteArrayView utf8);

// The answer's "data" object, or the failure the answer stands for. The body is parsed once,
// straight from its bytes when it is UTF-8, and only when it nests within maxNesting.
Json readResponse(int status, const QByteArray &contentType, const QByteArray &body);

// data[name], which must be an object.
const Json &objectMember(const Json &data, const char *name);
// data[name], which must be an array.
const Json &arrayMember(const Json &data, const char *name);

template <typename Record> QList<Record> readList(const Json &data, const char *name)
{
    const Json &array = arrayMember(data, name);
    QList<Record> records;
    records.reserve(qsizetype(array.size()));
    for (const Json &element : array) {
        if (!element.is_object()) {
            throw TypeFailure::forField(QStringLiteral("%1[%2]").arg(QLatin1String(name)).arg(records.size()),
                                        QStringLiteral("an object"));
        }
        records.append(Record::fromJson(element));
    }
    return records;
}

template <typename Record> Record readObject(const Json &data, const char *name)
{
    return Record::fromJson(objectMember(data, name));
}

} // namespace vek::graphql

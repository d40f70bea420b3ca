#pragma once

#include <QString>
#include <QVarLengthArray>
#include <QtGlobal>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <optional>
#include <string_view>
#include <unordered_map>

// The records' readers (json_read.h) over one object of an answer as simdjson parsed it: the same
// rules and the same texts as over nlohmann's values, so that a record reads alike from either.
namespace vek::json {

// Texts that repeat from record to record within one answer (the corporation, project and
// repository a contract belongs to, the shapes that many operations take or give): each distinct
// text becomes one QString, which every record then shares instead of holding its own copy. The
// keys point into the parsed document, so a pool lives no longer than the document it reads.
class SharedStrings
{
public:
    QString get(std::string_view utf8);

private:
    std::unordered_map<std::string_view, QString> m_strings;
};

// One JSON value of a parsed answer, with the pool its records share texts through (none: every
// text is its own). An object's members are listed once, so that reading a record's dozen fields
// does not walk the document a dozen times.
class AnswerObject
{
public:
    AnswerObject(simdjson::dom::element element, SharedStrings *shared);

    const simdjson::dom::element &element() const { return m_element; }
    SharedStrings *shared() const { return m_shared; }
    // The value under key, or nothing when the key is missing or holds null. A key given more
    // than once means its last value, as nlohmann's reader keeps it.
    std::optional<simdjson::dom::element> member(std::string_view key) const;

private:
    struct Field
    {
        std::string_view key;
        simdjson::dom::element value;
    };

    simdjson::dom::element m_element;
    SharedStrings *m_shared;
    QVarLengthArray<Field, 16> m_fields;
};

// As AnswerObject::member, for a value read once (the answer's "data" and "errors").
std::optional<simdjson::dom::element> answerMember(simdjson::dom::element object, std::string_view key);

// The text form of a value, exactly as textForm(const Json &) gives it.
QString textForm(simdjson::dom::element value);

// The value as nlohmann holds it after parsing the same text (duplicate keys included), for the
// rare text forms only nlohmann's writer decides and for callers that want nlohmann's values.
nlohmann::ordered_json toNlohmann(simdjson::dom::element value);

QString text(const AnswerObject &object, const char *key, const QString &whenMissing = QString());
std::optional<QString> optionalText(const AnswerObject &object, const char *key);
// As optionalText, and a string is shared with every other record of the answer that holds it.
std::optional<QString> sharedOptionalText(const AnswerObject &object, const char *key);
inline QString id(const AnswerObject &object, const char *key = "id")
{
    return text(object, key, QStringLiteral("null"));
}
bool boolean(const AnswerObject &object, const char *key, bool whenMissing);
std::optional<qint64> optionalInteger(const AnswerObject &object, const char *key);
qint64 integer(const AnswerObject &object, const char *key, qint64 whenMissing);
void requireObject(const AnswerObject &value, const QString &what);

} // namespace vek::json

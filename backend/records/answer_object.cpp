/*
 * Reads typed fields out of JSON that simdjson has parsed, by the same rules as the nlohmann
 * readers in json_read. An AnswerObject lists the members of one object up front; the field
 * readers then look a key up in that list and convert what they find, taking null for missing.
 * Fractions, arrays and objects become nlohmann values first, so that one writer decides their
 * text. Elements and the keys of a SharedStrings pool refer to the parsed document, which must
 * outlive them.
 */
#include "backend/records/answer_object.h"

#include "backend/records/json_read.h"
#include "core/failure.h"

namespace vek::json {

namespace {

using simdjson::dom::element_type;

QString fromUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

QString SharedStrings::get(std::string_view utf8)
{
    // One try_emplace both looks the text up and makes its slot; the empty QString put there is
    // filled only when the key is new, so a repeated text is decoded once.
    const auto [it, added] = m_strings.try_emplace(utf8);
    if (added)
        it->second = fromUtf8(utf8);
    return it->second;
}

std::optional<simdjson::dom::element> answerMember(simdjson::dom::element object, std::string_view key)
{
    return AnswerObject(object, nullptr).member(key);
}

AnswerObject::AnswerObject(simdjson::dom::element element, SharedStrings *shared)
    : m_element(element), m_shared(shared)
{
    // A value that is no object keeps an empty member list, so lookups find nothing; requireObject
    // tells it from an empty object by the element's type.
    if (!element.is_object())
        return;
    // value_unsafe() does no error check of its own, so the type has to be tested before it, as
    // is_object() does here and the type switches do below.
    const simdjson::dom::object fields = element.get_object().value_unsafe();
    for (const simdjson::dom::key_value_pair field : fields)
        m_fields.append(Field{field.key, field.value});
}

std::optional<simdjson::dom::element> AnswerObject::member(std::string_view key) const
{
    // From the end: with a key given twice the last one counts.
    for (auto it = m_fields.crbegin(); it != m_fields.crend(); ++it) {
        // A null in last place hides an earlier value: {"a":1,"a":null} gives nothing for a.
        if (it->key == key)
            return it->value.is_null() ? std::nullopt : std::optional(it->value);
    }
    return std::nullopt;
}

QString textForm(simdjson::dom::element value)
{
    // simdjson reports UINT64 only for integers above the range of qint64, so both integer cases
    // print exact decimals.
    switch (value.type()) {
    case element_type::STRING:
        return fromUtf8(value.get_string().value_unsafe());
    case element_type::INT64:
        return QString::number(value.get_int64().value_unsafe());
    case element_type::UINT64:
        return QString::number(value.get_uint64().value_unsafe());
    case element_type::BOOL:
        return value.get_bool().value_unsafe() ? QStringLiteral("true") : QStringLiteral("false");
    case element_type::NULL_VALUE:
        return QStringLiteral("null");
    case element_type::DOUBLE:
    case element_type::ARRAY:
    case element_type::OBJECT:
        break;
    }
    // Fractions, arrays and objects: what nlohmann's writer makes of them is their text form.
    return textForm(toNlohmann(value));
}

// Recurses through arrays and objects and copies their strings, so the result no longer depends on
// the parsed document.
nlohmann::ordered_json toNlohmann(simdjson::dom::element value)
{
    using Json = nlohmann::ordered_json;
    switch (value.type()) {
    case element_type::STRING: {
        const std::string_view s = value.get_string().value_unsafe();
        return Json(std::string(s));
    }
    case element_type::INT64: {
        // nlohmann reads a number without a minus sign as unsigned.
        const std::int64_t i = value.get_int64().value_unsafe();
        return i >= 0 ? Json(std::uint64_t(i)) : Json(i);
    }
    case element_type::UINT64:
        return Json(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return Json(value.get_double().value_unsafe());
    case element_type::BOOL:
        return Json(value.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
        return Json(nullptr);
    case element_type::ARRAY: {
        // Starting from Json::array() keeps an empty list as []; a default Json would stay null.
        Json array = Json::array();
        const simdjson::dom::array items = value.get_array().value_unsafe();
        for (const simdjson::dom::element item : items)
            array.push_back(toNlohmann(item));
        return array;
    }
    case element_type::OBJECT:
        break;
    }
    // operator[] keeps a repeated key where it first stood and gives it the last value, as
    // nlohmann's own reader does.
    Json object = Json::object();
    const simdjson::dom::object fields = value.get_object().value_unsafe();
    for (const simdjson::dom::key_value_pair field : fields)
        object[std::string(field.key)] = toNlohmann(field.value);
    return object;
}

QString text(const AnswerObject &object, const char *key, const QString &whenMissing)
{
    const auto v = object.member(key);
    return v ? textForm(*v) : whenMissing;
}

// An empty string counts as a value: "" gives an empty text, a missing or null member gives none.
std::optional<QString> optionalText(const AnswerObject &object, const char *key)
{
    const auto v = object.member(key);
    if (!v)
        return std::nullopt;
    return textForm(*v);
}

std::optional<QString> sharedOptionalText(const AnswerObject &object, const char *key)
{
    const auto v = object.member(key);
    if (!v)
        return std::nullopt;
    // Only strings go to the pool. Its keys are views into the document, and the text built for a
    // number such as 42 is a temporary no key could point into.
    if (object.shared() && v->is_string())
        return object.shared()->get(v->get_string().value_unsafe());
    return textForm(*v);
}

bool boolean(const AnswerObject &object, const char *key, bool whenMissing)
{
    const auto v = object.member(key);
    if (!v)
        return whenMissing;
    // Nothing is converted: "true" and 1 both throw, while null has already become whenMissing.
    if (!v->is_bool())
        throw TypeFailure::forField(QString::fromLatin1(key), QStringLiteral("a boolean"));
    return v->get_bool().value_unsafe();
}

std::optional<qint64> optionalInteger(const AnswerObject &object, const char *key)
{
    const auto v = object.member(key);
    if (!v)
        return std::nullopt;
    switch (v->type()) {
    case element_type::INT64:
        return v->get_int64().value_unsafe();
    // 18446744073709551615 does not fit and becomes 9223372036854775807; in the next case 2.9
    // becomes 2.
    case element_type::UINT64:
        return saturatedInteger(v->get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return saturatedInteger(v->get_double().value_unsafe());
    default:
        throw TypeFailure::forField(QString::fromLatin1(key), QStringLiteral("a number"));
    }
}

// A wrong type still throws here: whenMissing replaces only a missing or null member.
qint64 integer(const AnswerObject &object, const char *key, qint64 whenMissing)
{
    return optionalInteger(object, key).value_or(whenMissing);
}

void requireObject(const AnswerObject &value, const QString &what)
{
    if (!value.element().is_object())
        throw TypeFailure::forField(what, QStringLiteral("an object"));
}

} // namespace vek::json

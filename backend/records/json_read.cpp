/*
 * Reads loosely typed fields from nlohmann values and turns texts back into JSON. The field
 * readers go through member, which folds a null into a missing key, and then convert: texts take
 * any type through textForm, while booleans and numbers throw TypeFailure on a wrong one. The
 * saturatedInteger overloads also serve the simdjson readers, so numbers are clipped alike on both
 * paths.
 */
#include "backend/records/json_read.h"

#include "core/failure.h"

#include <cmath>
#include <limits>

namespace vek::json {

namespace {

QString fromUtf8(const std::string &s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

qint64 saturatedInteger(double d)
{
    // Converting a double outside the range of qint64 is undefined behaviour: saturate first.
    constexpr double limit = 9223372036854775808.0; // 2^63, exactly representable
    // NaN fails every comparison below and would reach the cast, so it is sorted out first.
    if (std::isnan(d))
        return 0;
    // The test is >= because the largest qint64, 2^63 - 1, has no exact double; 2^63 itself is
    // already one too many.
    if (d >= limit)
        return std::numeric_limits<qint64>::max();
    if (d <= -limit)
        return std::numeric_limits<qint64>::min();
    // Truncation drops the fraction on either side of zero: 2.9 gives 2 and -2.9 gives -2.
    return qint64(std::trunc(d));
}

qint64 saturatedInteger(std::uint64_t u)
{
    constexpr auto max = std::uint64_t(std::numeric_limits<qint64>::max());
    return u > max ? std::numeric_limits<qint64>::max() : qint64(u);
}

const Json *member(const Json &object, const char *key)
{
    // find() gives end() for a value that is no object, so such a value reads as having no
    // members. The pointer returned below refers into object and is valid only as long as that is.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString textForm(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return fromUtf8(value.get_ref<const std::string &>());
    case Json::value_t::number_integer:
        return QString::number(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<std::uint64_t>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::null:
        return QStringLiteral("null");
    default:
        // Indent -1 writes compact JSON, false leaves non-ASCII characters unescaped, and the
        // replace handler substitutes invalid UTF-8, where the default handler would throw.
        return fromUtf8(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

QString text(const Json &object, const char *key, const QString &whenMissing)
{
    const Json *v = member(object, key);
    return v ? textForm(*v) : whenMissing;
}

std::optional<QString> optionalText(const Json &object, const char *key)
{
    // Tested through the pointer, so "" stays a present, empty text.
    const Json *v = member(object, key);
    if (!v)
        return std::nullopt;
    return textForm(*v);
}

bool boolean(const Json &object, const char *key, bool whenMissing)
{
    const Json *v = member(object, key);
    if (!v)
        return whenMissing;
    if (!v->is_boolean())
        throw TypeFailure::forField(QString::fromLatin1(key), QStringLiteral("a boolean"));
    return v->get<bool>();
}

std::optional<qint64> optionalInteger(const Json &object, const char *key)
{
    const Json *v = member(object, key);
    if (!v)
        return std::nullopt;
    switch (v->type()) {
    case Json::value_t::number_integer:
        return v->get<std::int64_t>();
    case Json::value_t::number_unsigned:
        return saturatedInteger(v->get<std::uint64_t>());
    case Json::value_t::number_float:
        return saturatedInteger(v->get<double>());
    // A number in quotes lands here too: "404" throws instead of being parsed.
    default:
        throw TypeFailure::forField(QString::fromLatin1(key), QStringLiteral("a number"));
    }
}

qint64 integer(const Json &object, const char *key, qint64 whenMissing)
{
    return optionalInteger(object, key).value_or(whenMissing);
}

void requireObject(const Json &value, const QString &what)
{
    if (!value.is_object())
        throw TypeFailure::forField(what, QStringLiteral("an object"));
}

Json toJson(const QString &text)
{
    return Json(text.toStdString());
}

// None becomes an explicit null, so a caller that assigns the result still writes the key.
Json toJson(const std::optional<QString> &text)
{
    return text ? toJson(*text) : Json(nullptr);
}

} // namespace vek::json

#pragma once

#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

// Readers shared by the records: the backend's JSON is loosely typed, so every text field takes
// whatever scalar arrives in its text form, and only booleans and numbers are checked.
namespace vek::json {

using Json = nlohmann::ordered_json;

// The value under key, or nullptr when the key is missing or holds null (both mean "missing").
const Json *member(const Json &object, const char *key);

// A string unchanged; an integer in decimal; a fraction as the JSON writer prints it (2.5, and
// 17.0 stays "17.0"); true/false as words; null as "null"; an array or object as compact JSON.
QString textForm(const Json &value);

QString text(const Json &object, const char *key, const QString &whenMissing = QString());
std::optional<QString> optionalText(const Json &object, const char *key);
// Texts that repeat from record to record; only an answer's reader shares them (answer_object.h).
inline std::optional<QString> sharedOptionalText(const Json &object, const char *key)
{
    return optionalText(object, key);
}
// The id has no default: a missing one reads as the text form of null.
inline QString id(const Json &object, const char *key = "id")
{
    return text(object, key, QStringLiteral("null"));
}

// Throws TypeFailure unless the member is true, false, null or missing.
bool boolean(const Json &object, const char *key, bool whenMissing);

// Numbers only (TypeFailure otherwise); fractions truncated toward zero, and values beyond
// 64 bits saturate instead of overflowing.
std::optional<qint64> optionalInteger(const Json &object, const char *key);
qint64 saturatedInteger(double value);
qint64 saturatedInteger(std::uint64_t value);
qint64 integer(const Json &object, const char *key, qint64 whenMissing);

// Throws TypeFailure naming `what` unless value is an object.
void requireObject(const Json &value, const QString &what);

Json toJson(const QString &text);
Json toJson(const std::optional<QString> &text);

} // namespace vek::json

/*
 * Builds a session from a parsed object and hashes it. Both readers use one template, which calls
 * requireObject first; corporation, name and avatar stay optional in the record, so their absence
 * is not lost.
 */
#include "backend/records/vek_session.h"

#include "backend/records/answer_object.h"
#include "backend/records/json_read.h"

#include <QHashFunctions>

namespace vek {

namespace {

// One reading for either kind of parsed object: the rules are the same.
template <typename Object> VekSession readVekSession(const Object &object)
{
    json::requireObject(object, QStringLiteral("VekSession"));
    return VekSession{
        .id = json::id(object),
        .token = json::text(object, "token"),
        .email = json::text(object, "email"),
        .corporationId = json::optionalText(object, "corporationId"),
        .name = json::optionalText(object, "name"),
        .avatarUrl = json::optionalText(object, "avatarUrl"),
    };
}

} // namespace

VekSession VekSession::fromJson(const nlohmann::ordered_json &object)
{
    return readVekSession(object);
}

VekSession VekSession::fromAnswer(const json::AnswerObject &object)
{
    return readVekSession(object);
}

size_t qHash(const VekSession &s, size_t seed)
{
    // The token takes part here as it does in ==, so two sessions of one user with different
    // tokens are different keys. Absent optionals hash as empty strings.
    return qHashMulti(seed, s.id, s.token, s.email, s.corporationId.value_or(QString()),
                      s.name.value_or(QString()), s.avatarUrl.value_or(QString()));
}

} // namespace vek

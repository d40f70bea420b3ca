/*
 * Turns a parsed answer object into a SyncResult and hashes one. Both public readers pass their
 * object to the same template, which calls requireObject before it takes any field, so a field
 * added to the record is read in one place for both object types.
 */
#include "backend/records/sync_result.h"

#include "backend/records/answer_object.h"
#include "backend/records/json_read.h"

#include <QHashFunctions>

namespace vek {

namespace {

// One reading for either kind of parsed object: the rules are the same.
template <typename Object> SyncResult readSyncResult(const Object &object)
{
    json::requireObject(object, QStringLiteral("SyncResult"));
    return SyncResult{
        .created = json::integer(object, "created", 0),
        .updated = json::integer(object, "updated", 0),
        .deactivated = json::integer(object, "deactivated", 0),
        .status = json::text(object, "status", QStringLiteral("FAILED")),
        .error = json::optionalText(object, "error"),
    };
}

} // namespace

SyncResult SyncResult::fromJson(const nlohmann::ordered_json &object)
{
    return readSyncResult(object);
}

SyncResult SyncResult::fromAnswer(const json::AnswerObject &object)
{
    return readSyncResult(object);
}

size_t qHash(const SyncResult &r, size_t seed)
{
    // An absent error hashes like an empty one. The two still compare unequal, which a hash
    // allows.
    return qHashMulti(seed, r.created, r.updated, r.deactivated, r.status, r.error.value_or(QString()));
}

} // namespace vek

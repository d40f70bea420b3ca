/*
 * Reads a sync target from a parsed answer, writes one out as input, and maps its kind to and from
 * wire text. Both readers share one template, so the two object types follow the same field list.
 * What goes out does not mirror what comes in: the id and the last-run fields are read but left
 * out of toJson, while the header pair is written but not read.
 */
#include "backend/records/sync_target.h"

#include "backend/records/answer_object.h"
#include "backend/records/json_read.h"

#include <QHashFunctions>

namespace vek {

SyncTargetKind syncTargetKindFromString(const std::optional<QString> &text)
{
    // An empty optional never equals a string, so an absent kind needs no test of its own. An
    // unknown kind is not kept: a target read with "SOAP" becomes Graphql, and toJson then sends
    // "GRAPHQL".
    return text == QStringLiteral("REST_OPENAPI") ? SyncTargetKind::RestOpenapi : SyncTargetKind::Graphql;
}

QString syncTargetKindToWire(SyncTargetKind kind)
{
    return kind == SyncTargetKind::RestOpenapi ? QStringLiteral("REST_OPENAPI") : QStringLiteral("GRAPHQL");
}

QString toString(SyncTargetKind kind)
{
    return kind == SyncTargetKind::RestOpenapi ? QStringLiteral("SyncTargetKind.restOpenapi")
                                               : QStringLiteral("SyncTargetKind.graphql");
}

namespace {

// One reading for either kind of parsed object: the rules are the same.
template <typename Object> SyncTarget readSyncTarget(const Object &object)
{
    json::requireObject(object, QStringLiteral("SyncTarget"));
    return SyncTarget{
        .id = json::id(object),
        .projectId = json::sharedOptionalText(object, "projectId"),
        .repositoryId = json::sharedOptionalText(object, "repositoryId"),
        .name = json::text(object, "name"),
        .kind = syncTargetKindFromString(json::optionalText(object, "kind")),
        .baseUrl = json::text(object, "baseUrl"),
        .graphqlPath = json::optionalText(object, "graphqlPath"),
        .openapiPath = json::optionalText(object, "openapiPath"),
        .lastSyncedAt = json::optionalText(object, "lastSyncedAt"),
        .lastSyncStatus = json::optionalText(object, "lastSyncStatus"),
        .lastSyncError = json::optionalText(object, "lastSyncError"),
        .active = json::boolean(object, "active", true),
    };
}

} // namespace

SyncTarget SyncTarget::fromJson(const nlohmann::ordered_json &object)
{
    return readSyncTarget(object);
}

SyncTarget SyncTarget::fromAnswer(const json::AnswerObject &object)
{
    return readSyncTarget(object);
}

nlohmann::ordered_json SyncTarget::toJson(std::optional<QString> authHeaderName,
                                          std::optional<QString> authHeaderValue) const
{
    nlohmann::ordered_json input = nlohmann::ordered_json::object();
    input["projectId"] = json::toJson(projectId);
    input["repositoryId"] = json::toJson(repositoryId);
    input["name"] = json::toJson(name);
    input["kind"] = json::toJson(syncTargetKindToWire(kind));
    input["baseUrl"] = json::toJson(baseUrl);
    input["graphqlPath"] = json::toJson(graphqlPath);
    input["openapiPath"] = json::toJson(openapiPath);
    // The two header keys are set on each call, even when the caller gives no header and both
    // optionals are empty.
    input["authHeaderName"] = json::toJson(authHeaderName);
    input["authHeaderValue"] = json::toJson(authHeaderValue);
    input["active"] = active;
    return input;
}

size_t qHash(const SyncTarget &t, size_t seed)
{
    // Absent optionals hash as empty strings, so a target without a graphqlPath and one with an
    // empty path share a hash but stay unequal under ==.
    return qHashMulti(seed, t.id, t.projectId.value_or(QString()), t.repositoryId.value_or(QString()), t.name,
                      int(t.kind), t.baseUrl, t.graphqlPath.value_or(QString()),
                      t.openapiPath.value_or(QString()), t.lastSyncedAt.value_or(QString()),
                      t.lastSyncStatus.value_or(QString()), t.lastSyncError.value_or(QString()), t.active);
}

} // namespace vek

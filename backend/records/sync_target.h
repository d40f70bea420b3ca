#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace vek {

namespace json {
class AnswerObject;
}

enum class SyncTargetKind
{
    Graphql,
    RestOpenapi
};

// Only the exact wire text "REST_OPENAPI" is an OpenAPI target; anything else, and none, is GraphQL.
SyncTargetKind syncTargetKindFromString(const std::optional<QString> &text);
// "REST_OPENAPI" or "GRAPHQL"
QString syncTargetKindToWire(SyncTargetKind kind);
// "SyncTargetKind.restOpenapi": a debugging aid, never shown to the user.
QString toString(SyncTargetKind kind);

// A service whose description the backend reads to create, update and deactivate a project's
// contracts. Its authentication header is only ever sent (see toJson), never read back.
struct SyncTarget
{
    Q_GADGET
    QML_VALUE_TYPE(syncTarget)
    Q_PROPERTY(QString id READ qmlId CONSTANT)
    Q_PROPERTY(QString projectId READ qmlProjectId CONSTANT)
    Q_PROPERTY(QString name READ qmlName CONSTANT)
    Q_PROPERTY(QString kindName READ kindName CONSTANT)
    Q_PROPERTY(bool isOpenapi READ isOpenapi CONSTANT)
    Q_PROPERTY(QString baseUrl READ qmlBaseUrl CONSTANT)
    Q_PROPERTY(QString graphqlPath READ qmlGraphqlPath CONSTANT)
    Q_PROPERTY(bool hasGraphqlPath READ hasGraphqlPath CONSTANT)
    Q_PROPERTY(QString openapiPath READ qmlOpenapiPath CONSTANT)
    Q_PROPERTY(bool hasOpenapiPath READ hasOpenapiPath CONSTANT)
    Q_PROPERTY(QString lastSyncedAt READ qmlLastSyncedAt CONSTANT)
    Q_PROPERTY(bool hasLastSyncedAt READ hasLastSyncedAt CONSTANT)
    Q_PROPERTY(QString lastSyncStatus READ qmlLastSyncStatus CONSTANT)
    Q_PROPERTY(bool hasLastSyncStatus READ hasLastSyncStatus CONSTANT)
    Q_PROPERTY(bool lastSyncFailed READ lastSyncFailed CONSTANT)
    Q_PROPERTY(QString lastSyncError READ qmlLastSyncError CONSTANT)
    Q_PROPERTY(bool hasLastSyncError READ hasLastSyncError CONSTANT)
    Q_PROPERTY(bool active READ isActive CONSTANT)

public:
    QString id;
    std::optional<QString> projectId;
    std::optional<QString> repositoryId;
    QString name;
    SyncTargetKind kind = SyncTargetKind::Graphql;
    QString baseUrl;
    std::optional<QString> graphqlPath;
    std::optional<QString> openapiPath;
    std::optional<QString> lastSyncedAt; // as the backend writes it, shown unchanged
    std::optional<QString> lastSyncStatus;
    std::optional<QString> lastSyncError;
    bool active = true;

    static SyncTarget fromJson(const nlohmann::ordered_json &object);
    static SyncTarget fromAnswer(const json::AnswerObject &object);
    // The SyncTargetInput. The header is not part of the record: it goes out with a new target
    // and is never kept. id and the last-run fields are never sent.
    nlohmann::ordered_json toJson(std::optional<QString> authHeaderName = {},
                                  std::optional<QString> authHeaderValue = {}) const;

    bool operator==(const SyncTarget &) const = default;

    QString qmlId() const { return id; }
    QString qmlProjectId() const { return projectId.value_or(QString()); }
    QString qmlName() const { return name; }
    QString kindName() const { return syncTargetKindToWire(kind); }
    bool isOpenapi() const { return kind == SyncTargetKind::RestOpenapi; }
    QString qmlBaseUrl() const { return baseUrl; }
    QString qmlGraphqlPath() const { return graphqlPath.value_or(QString()); }
    bool hasGraphqlPath() const { return graphqlPath.has_value(); }
    QString qmlOpenapiPath() const { return openapiPath.value_or(QString()); }
    bool hasOpenapiPath() const { return openapiPath.has_value(); }
    QString qmlLastSyncedAt() const { return lastSyncedAt.value_or(QString()); }
    bool hasLastSyncedAt() const { return lastSyncedAt.has_value(); }
    QString qmlLastSyncStatus() const { return lastSyncStatus.value_or(QString()); }
    bool hasLastSyncStatus() const { return lastSyncStatus.has_value(); }
    bool lastSyncFailed() const { return lastSyncStatus == QStringLiteral("FAILED"); }
    QString qmlLastSyncError() const { return lastSyncError.value_or(QString()); }
    bool hasLastSyncError() const { return lastSyncError.has_value(); }
    bool isActive() const { return active; }
};

size_t qHash(const SyncTarget &target, size_t seed = 0);

} // namespace vek

#pragma once

#include "backend/records/rest_route.h"
#include "core/shown_text.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace vek {

namespace json {
class AnswerObject;
}

enum class ContractKind
{
    Rest,
    Graphql
};

enum class ContractSource
{
    Manual,
    Introspected,
    Openapi
};

// Only the exact wire text "GRAPHQL" is a GraphQL contract; anything else, and none, is REST.
ContractKind contractKindFromString(const std::optional<QString> &text);
// "GRAPHQL" or "REST", as the backend's input expects it.
QString contractKindToWire(ContractKind kind);
// Only exact "INTROSPECTED" and "OPENAPI" count; anything else, MANUAL included, is manual.
ContractSource contractSourceFromString(const std::optional<QString> &text);
QString contractSourceToWire(ContractSource source);
// "ContractKind.graphql": a debugging aid, never shown to the user.
QString toString(ContractKind kind);
QString toString(ContractSource source);

// An API contract: one operation of a service, kept per project or common to all projects.
struct Contract
{
    Q_GADGET
    QML_VALUE_TYPE(contract)
    Q_PROPERTY(QString id READ qmlId CONSTANT)
    Q_PROPERTY(QString name READ qmlName CONSTANT)
    Q_PROPERTY(QString projectId READ qmlProjectId CONSTANT)
    Q_PROPERTY(bool isCommon READ isCommon CONSTANT)
    Q_PROPERTY(QString kindName READ kindName CONSTANT)
    Q_PROPERTY(bool isGraphql READ isGraphql CONSTANT)
    Q_PROPERTY(QString sourceName READ sourceName CONSTANT)
    Q_PROPERTY(bool isIntrospected READ isIntrospected CONSTANT)
    Q_PROPERTY(bool isOpenapi READ isOpenapi CONSTANT)
    Q_PROPERTY(QString pathOrOperation READ qmlPathOrOperation CONSTANT)
    Q_PROPERTY(bool hasPathOrOperation READ hasPathOrOperation CONSTANT)
    Q_PROPERTY(QString requestShape READ qmlRequestShape CONSTANT)
    Q_PROPERTY(bool hasRequestShape READ hasRequestShape CONSTANT)
    Q_PROPERTY(QString responseShape READ qmlResponseShape CONSTANT)
    Q_PROPERTY(bool hasResponseShape READ hasResponseShape CONSTANT)
    Q_PROPERTY(bool active READ isActive CONSTANT)

public:
    QString id;
    std::optional<QString> corporationId;
    std::optional<QString> projectId; // none: common to all projects of the corporation
    std::optional<QString> repositoryId;
    QString name;
    ContractKind kind = ContractKind::Rest;
    ContractSource source = ContractSource::Manual;
    std::optional<QString> pathOrOperation;
    std::optional<QString> requestShape;
    std::optional<QString> responseShape;
    bool active = true;

    static Contract fromJson(const nlohmann::ordered_json &object);
    static Contract fromAnswer(const json::AnswerObject &object);
    // The ContractInput: never id, corporationId or source; none goes out as null.
    nlohmann::ordered_json toJson() const;

    bool operator==(const Contract &) const = default;

    // The route a REST contract's pathOrOperation names, read as strictly as asked; none for a
    // GraphQL contract, one without a path, or a text that does not read as a route.
    std::optional<RestRoute> restRoute(RouteReading reading) const;

    // Read-only view for QML; texts that are none read as empty next to a has… flag.
    QString qmlId() const { return id; }
    // What QML shows; the record itself keeps every character.
    QString qmlName() const { return shownLine(name); }
    QString qmlProjectId() const { return projectId.value_or(QString()); }
    bool isCommon() const { return !projectId.has_value(); }
    QString kindName() const { return contractKindToWire(kind); }
    bool isGraphql() const { return kind == ContractKind::Graphql; }
    QString sourceName() const { return contractSourceToWire(source); }
    // The badge that marks where the contract came from in lists ("AUTO", "API"); empty for one
    // made by hand.
    QString sourceBadge() const;
    bool isIntrospected() const { return source == ContractSource::Introspected; }
    bool isOpenapi() const { return source == ContractSource::Openapi; }
    QString qmlPathOrOperation() const { return shownLine(pathOrOperation.value_or(QString())); }
    bool hasPathOrOperation() const { return pathOrOperation.has_value(); }
    QString qmlRequestShape() const { return requestShape.value_or(QString()); }
    bool hasRequestShape() const { return requestShape.has_value(); }
    QString qmlResponseShape() const { return responseShape.value_or(QString()); }
    bool hasResponseShape() const { return responseShape.has_value(); }
    bool isActive() const { return active; }
};

size_t qHash(const Contract &contract, size_t seed = 0);

} // namespace vek

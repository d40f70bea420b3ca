/*
 * Turns the backend's JSON into Contract records and a record into the input the backend takes.
 * fromJson and fromAnswer share one template, readContract, which picks the json readers by the
 * type of object it is given, so the defaults are written once for both. Kind and source pass
 * through enum conversions that fall back to REST and manual. restRoute hands the path text on to
 * RestRoute.
 */
#include "backend/records/contract.h"

#include "backend/records/answer_object.h"
#include "backend/records/json_read.h"

#include <QHashFunctions>

namespace vek {

// Comparing an optional with a string is false for none, so a missing kind needs no check of its
// own.
ContractKind contractKindFromString(const std::optional<QString> &text)
{
    return text == QStringLiteral("GRAPHQL") ? ContractKind::Graphql : ContractKind::Rest;
}

QString contractKindToWire(ContractKind kind)
{
    return kind == ContractKind::Graphql ? QStringLiteral("GRAPHQL") : QStringLiteral("REST");
}

// These texts must stay the ones contractSourceToWire gives, or a source would not survive being
// written and read back.
ContractSource contractSourceFromString(const std::optional<QString> &text)
{
    if (text == QStringLiteral("INTROSPECTED"))
        return ContractSource::Introspected;
    if (text == QStringLiteral("OPENAPI"))
        return ContractSource::Openapi;
    return ContractSource::Manual;
}

QString contractSourceToWire(ContractSource source)
{
    // Without a default label, a compiler that warns about unhandled enumerators points here when
    // ContractSource grows.
    switch (source) {
    case ContractSource::Introspected:
        return QStringLiteral("INTROSPECTED");
    case ContractSource::Openapi:
        return QStringLiteral("OPENAPI");
    case ContractSource::Manual:
        break;
    }
    return QStringLiteral("MANUAL");
}

QString toString(ContractKind kind)
{
    return kind == ContractKind::Graphql ? QStringLiteral("ContractKind.graphql")
                                         : QStringLiteral("ContractKind.rest");
}

QString toString(ContractSource source)
{
    switch (source) {
    case ContractSource::Introspected:
        return QStringLiteral("ContractSource.introspected");
    case ContractSource::Openapi:
        return QStringLiteral("ContractSource.openapi");
    case ContractSource::Manual:
        break;
    }
    return QStringLiteral("ContractSource.manual");
}

namespace {

// One reading for either kind of parsed object: the rules are the same.
template <typename Object> Contract readContract(const Object &object)
{
    // Must come first: the field readers find nothing in a value that is no object, so a bare 5
    // would otherwise become a contract with the id "null". Both json headers have to be included
    // above the template, since its qualified calls see only overloads declared before it.
    json::requireObject(object, QStringLiteral("Contract"));
    return Contract{
        .id = json::id(object),
        .corporationId = json::sharedOptionalText(object, "corporationId"),
        .projectId = json::sharedOptionalText(object, "projectId"),
        .repositoryId = json::sharedOptionalText(object, "repositoryId"),
        .name = json::text(object, "name"),
        .kind = contractKindFromString(json::optionalText(object, "kind")),
        .source = contractSourceFromString(json::optionalText(object, "source")),
        .pathOrOperation = json::optionalText(object, "pathOrOperation"),
        // Many operations of a service take or give the same shape: one string for all of them.
        .requestShape = json::sharedOptionalText(object, "requestShape"),
        .responseShape = json::sharedOptionalText(object, "responseShape"),
        .active = json::boolean(object, "active", true),
    };
}

} // namespace

QString Contract::sourceBadge() const
{
    switch (source) {
    case ContractSource::Introspected:
        return QStringLiteral("AUTO");
    case ContractSource::Openapi:
        return QStringLiteral("API");
    case ContractSource::Manual:
        break;
    }
    return QString();
}

std::optional<RestRoute> Contract::restRoute(RouteReading reading) const
{
    // The kind test keeps GraphQL operation names from being tried as routes, and the path test
    // makes the dereference below valid.
    if (kind != ContractKind::Rest || !pathOrOperation)
        return std::nullopt;
    return RestRoute::read(*pathOrOperation, reading);
}

Contract Contract::fromJson(const nlohmann::ordered_json &object)
{
    return readContract(object);
}

// The texts are QStrings of their own or from the pool, not views, so the record may outlive the
// parsed document.
Contract Contract::fromAnswer(const json::AnswerObject &object)
{
    return readContract(object);
}

// Not the inverse of fromJson: reading this object back gives the id "null", no corporation and a
// manual source. Every key is written even when its value is none.
nlohmann::ordered_json Contract::toJson() const
{
    nlohmann::ordered_json input = nlohmann::ordered_json::object();
    input["name"] = json::toJson(name);
    input["kind"] = json::toJson(contractKindToWire(kind));
    input["pathOrOperation"] = json::toJson(pathOrOperation);
    input["requestShape"] = json::toJson(requestShape);
    input["responseShape"] = json::toJson(responseShape);
    input["projectId"] = json::toJson(projectId);
    input["repositoryId"] = json::toJson(repositoryId);
    input["active"] = active;
    return input;
}

// Equal contracts must hash alike, so only fields that operator== compares may go in here.
size_t qHash(const Contract &c, size_t seed)
{
    // A none and an empty text hash alike; equality still tells them apart.
    return qHashMulti(seed, c.id, c.corporationId.value_or(QString()), c.projectId.value_or(QString()),
                      c.repositoryId.value_or(QString()), c.name, int(c.kind), int(c.source),
                      c.pathOrOperation.value_or(QString()), c.requestShape.value_or(QString()),
                      c.responseShape.value_or(QString()), c.active);
}

} // namespace vek

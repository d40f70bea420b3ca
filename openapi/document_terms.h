#pragma once

#include "backend/records/rest_route.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <string>

namespace vek::openapi {

// The members our documents add to OpenAPI, and the rules export and import must agree on.
inline constexpr const char *vekId = "x-vek-id";
inline constexpr const char *vekActive = "x-vek-active";
inline constexpr const char *vekRepositoryId = "x-vek-repository-id";
inline constexpr const char *vekExamples = "x-vek-examples"; // the examples' keys, in their order
inline constexpr const char *vekShape = "x-vek-shape";       // a shape's exact text
inline constexpr const char *vekText = "x-vek-text";         // an example body's exact text
inline constexpr const char *vekName = "x-vek-name";         // an example's name, when its key differs
inline constexpr const char *vekStatus = "x-vek-status";     // a status no response key can name
inline constexpr const char *vekRoute = "x-vek-route";       // a route's exact text, when it reads otherwise
inline constexpr const char *vekContracts = "x-vek-contracts";
inline constexpr const char *vekProjectId = "x-vek-project-id";
inline constexpr const char *jsonMediaType = "application/json";

// The operations of a path item, in the order a document lists them.
inline const QStringList &httpMethods()
{
    static const QStringList methods{
        QStringLiteral("get"),     QStringLiteral("put"),  QStringLiteral("post"),  QStringLiteral("delete"),
        QStringLiteral("options"), QStringLiteral("head"), QStringLiteral("patch"), QStringLiteral("trace")};
    return methods;
}

// The pathOrOperation of a contract read from an operation: its exact text from `x-vek-route`
// when that reads as this very operation ("get /pedidos/:id" under `get` on `/pedidos/{id}`),
// else the operation's own "METHOD /path".
inline QString routeTextOf(const QString &operationKey, const nlohmann::ordered_json &operation)
{
    const auto exact = operation.find(vekRoute);
    if (exact == operation.end() || !exact->is_string())
        return operationKey;
    const QString text = QString::fromStdString(exact->get<std::string>());
    const std::optional<RestRoute> served = RestRoute::read(text, RouteReading::Lenient);
    const std::optional<RestRoute> named = served ? served->asOperation() : std::nullopt;
    return named && named->text() == operationKey ? text : operationKey;
}

// Statuses a response key can name; others travel in `x-vek-status` under `default`.
inline bool isResponseStatus(qint64 status)
{
    return status >= 100 && status <= 599;
}

// Room for n members, taken before filling an object: ordered_json's members are pairs with a
// const key, which its vector copies (whole subtrees) rather than moves when it grows.
inline void reserveMembers(nlohmann::ordered_json &object, size_t count)
{
    if (!object.is_object())
        object = nlohmann::ordered_json::object();
    object.get_ref<nlohmann::ordered_json::object_t &>().reserve(count);
}

// Adds a member to a JSON object without looking for the key first: the caller knows it is new.
// ordered_json looks keys up one by one, which makes filling an object of n members cost n².
inline void appendMember(nlohmann::ordered_json &object, std::string key, nlohmann::ordered_json value)
{
    if (!object.is_object())
        object = nlohmann::ordered_json::object();
    object.get_ref<nlohmann::ordered_json::object_t &>().emplace_back(std::move(key), std::move(value));
}

// The text an example's value stands for: a string as it is, anything else as compact JSON.
inline std::string bodyText(const nlohmann::ordered_json &value)
{
    return value.is_string() ? value.get<std::string>() : value.dump();
}

} // namespace vek::openapi

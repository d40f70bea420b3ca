/*
 * Reads a contract's examples from either kind of parsed JSON through one template, writes the
 * input for saving one, and hashes them consistently with their equality.
 */
#include "backend/records/contract_example.h"

#include "backend/records/answer_object.h"
#include "backend/records/json_read.h"

#include <QHashFunctions>

namespace vek {

namespace {

// One reading for either kind of parsed object: the rules are the same.
template <typename Object> ContractExample readContractExample(const Object &object)
{
    // Without this check a value that is no object would pass as an example whose id and
    // contractId are both "null". Of the fields, only statusCode can fail: 200.0 reads as 200, but
    // "200" throws.
    json::requireObject(object, QStringLiteral("ContractExample"));
    return ContractExample{
        .id = json::id(object),
        .contractId = json::id(object, "contractId"),
        .name = json::text(object, "name"),
        .requestExample = json::optionalText(object, "requestExample"),
        .responseExample = json::optionalText(object, "responseExample"),
        .statusCode = json::optionalInteger(object, "statusCode"),
    };
}

} // namespace

ContractExample ContractExample::fromJson(const nlohmann::ordered_json &object)
{
    return readContractExample(object);
}

ContractExample ContractExample::fromAnswer(const json::AnswerObject &object)
{
    return readContractExample(object);
}

nlohmann::ordered_json ContractExample::toJson() const
{
    nlohmann::ordered_json input = nlohmann::ordered_json::object();
    input["name"] = json::toJson(name);
    input["requestExample"] = json::toJson(requestExample);
    input["responseExample"] = json::toJson(responseExample);
    // Both branches name the JSON type because a number and nullptr have no common type for the
    // conditional.
    input["statusCode"] = statusCode ? nlohmann::ordered_json(*statusCode) : nlohmann::ordered_json(nullptr);
    return input;
}

size_t qHash(const ContractExample &e, size_t seed)
{
    // A missing status hashes as 0, so has_value() is added to keep it apart from a real 0.
    return qHashMulti(seed, e.id, e.contractId, e.name, e.requestExample.value_or(QString()),
                      e.responseExample.value_or(QString()), e.statusCode.value_or(0),
                      e.statusCode.has_value());
}

} // namespace vek

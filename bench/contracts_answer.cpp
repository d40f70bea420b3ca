/*
 * Builds the answer as JSON text in which every field follows from the index alone, so equal
 * arguments give equal bytes.
 */
#include "bench/contracts_answer.h"

#include <nlohmann/json.hpp>

#include <string>

namespace vek::bench {

QByteArray contractsAnswer(int count, bool distinctShapes)
{
    using Json = nlohmann::ordered_json;
    std::string text = R"({"data":{"contracts":[)";
    for (int i = 0; i < count; ++i) {
        Json c = Json::object();
        c["id"] = "contract-" + std::to_string(100000 + i);
        c["corporationId"] = "corp-1";
        // Null for 0, 5, 10; otherwise one of three ids, so 7 gives "proj-1".
        c["projectId"] = i % 5 == 0 ? Json(nullptr) : Json("proj-" + std::to_string(i % 3));
        c["repositoryId"] = i % 4 == 0 ? Json("repo-loja-api") : Json(nullptr);
        // dump() throws on invalid UTF-8, so these literals must be compiled as UTF-8.
        c["name"] = "Operação de catálogo nº " + std::to_string(i);
        c["kind"] = i % 3 == 0 ? "GRAPHQL" : "REST";
        // Tests i % 3 first, as kind does, so GRAPHQL always pairs with INTROSPECTED: 7 is
        // OPENAPI, 21 is not.
        c["source"] = i % 3 == 0 ? "INTROSPECTED" : (i % 7 == 0 ? "OPENAPI" : "MANUAL");
        c["pathOrOperation"] = i % 3 == 0 ? Json("catalogItem" + std::to_string(i))
                                          : Json("GET /catalog/items/{id}/variants/" + std::to_string(i));
        const std::string type = distinctShapes ? "Variant" + std::to_string(i) : "Variant";
        const std::string locale = distinctShapes ? "Locale" + std::to_string(i) : R"("pt-BR" | "en-US")";
        // The shape is a string, not nested JSON; dump() escapes its quotes.
        c["requestShape"] = i % 2 ? Json(nullptr) : Json(R"({ "id": string, "locale": )" + locale + " }");
        c["responseShape"] =
            Json(R"({ "id": string, "nome": string, "preço": number, "variantes": [)" + type + R"(], "ativo": boolean })");
        c["active"] = i % 11 != 0;
        // A comma precedes all but the first contract, so a count of 0 still closes as a valid
        // empty array.
        if (i)
            text += ',';
        text += c.dump();
    }
    text += "]}}";
    return QByteArray::fromStdString(text);
}

} // namespace vek::bench

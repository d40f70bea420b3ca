#pragma once

#include "openapi/imported_contract.h"

#include <QList>

#include <nlohmann/json.hpp>

namespace vek::openapi {

class DocumentLocation;

// The contracts under `x-vek-contracts`: those our export could not place under `paths` (GraphQL,
// no method and path, a path OpenAPI cannot hold, a second contract of one route), each with its
// fields and examples as texts. An entry without a name, or with one too long, is a line; so is an
// example without a name.
class ListedContractReader
{
public:
    // Every entry of the list (already entered in the location), in its order.
    static void read(const nlohmann::ordered_json &listed, DocumentLocation &at,
                     QList<ImportedContract> &out);
};

} // namespace vek::openapi

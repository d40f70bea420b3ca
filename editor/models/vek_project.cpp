/*
 * Reads a project's id and name from JSON once the value's kind has been checked, and hashes both
 * fields together.
 */
#include "editor/models/vek_project.h"

#include "editor/models/json_read.h"

#include <QHashFunctions>

namespace vek {

VekProject VekProject::fromJson(const nlohmann::ordered_json &object)
{
    json::requireObject(object, QStringLiteral("VekProject"));
    return VekProject{.id = json::id(object), .name = json::text(object, "name")};
}

size_t qHash(const VekProject &p, size_t seed)
{
    return qHashMulti(seed, p.id, p.name);
}

} // namespace vek

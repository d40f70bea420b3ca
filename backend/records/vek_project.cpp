#include "backend/records/vek_project.h"

#include "backend/records/answer_object.h"
#include "backend/records/json_read.h"

#include <QHashFunctions>

namespace vek {

namespace {

// One reading for either kind of parsed object: the rules are the same.
template <typename Object> VekProject readVekProject(const Object &object)
{
    json::requireObject(object, QStringLiteral("VekProject"));
    return VekProject{.id = json::id(object), .name = json::text(object, "name")};
}

} // namespace

VekProject VekProject::fromJson(const nlohmann::ordered_json &object)
{
    return readVekProject(object);
}

VekProject VekProject::fromAnswer(const json::AnswerObject &object)
{
    return readVekProject(object);
}

size_t qHash(const VekProject &p, size_t seed)
{
    return qHashMulti(seed, p.id, p.name);
}

} // namespace vek

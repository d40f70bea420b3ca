#pragma once

#include "openapi/document_location.h"
#include "openapi/openapi_document_reader.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace vek::openapi {

// Members of a document's objects as the readers of its parts take them: absent when the value
// is not an object or has no such member, text only when it is a JSON string.

inline const nlohmann::ordered_json *member(const nlohmann::ordered_json &object, const char *name)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

inline std::optional<QString> textMember(const nlohmann::ordered_json &object, const char *name)
{
    const nlohmann::ordered_json *value = member(object, name);
    return value && value->is_string()
               ? std::optional<QString>(QString::fromStdString(value->get<std::string>()))
               : std::nullopt;
}

// A contract name the backend can hold and the window can show; a longer one is a line naming the
// contract by `shown`.
inline bool acceptableName(const QString &name, const QString &shown, DocumentLocation &at)
{
    if (name.size() <= OpenapiDocumentReader::maxNameChars)
        return true;
    at.skipLine(QStringLiteral("%1: nome com %2 caracteres (máximo %3); contrato ignorado")
                    .arg(shown)
                    .arg(name.size())
                    .arg(OpenapiDocumentReader::maxNameChars));
    return false;
}

} // namespace vek::openapi

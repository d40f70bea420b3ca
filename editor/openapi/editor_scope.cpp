/*
 * Turns the drop-down's value into a scope: anything but a non-empty string gives none, the common
 * value gives a scope without project id, other text becomes the id.
 */
#include "editor/openapi/editor_scope.h"

#include "backend/reads/scope_contracts.h"
#include "editor/contracts/scope_entries.h"

namespace vek {

std::optional<EditorScope> EditorScope::from(const QVariant &value, const QString &title)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    if (text == commonScopeValue)
        return EditorScope{std::nullopt, title.isEmpty() ? commonScopeTitle() : title};
    return EditorScope{text, title};
}

} // namespace vek

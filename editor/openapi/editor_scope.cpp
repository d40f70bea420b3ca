#include "editor/openapi/editor_scope.h"

#include "editor/contracts/scope_entries.h"
#include "openapi/scope_contracts.h"

namespace vek {

std::optional<EditorScope> EditorScope::from(const QVariant &value, const QString &title)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    if (text == commonScopeValue)
        return EditorScope{std::nullopt, title.isEmpty() ? openapi::commonScopeTitle() : title};
    return EditorScope{text, title};
}

} // namespace vek

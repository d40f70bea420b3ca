#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace vek {

// A scope as the editor's drop-down gives it to the OpenAPI transfers: a project (its id and
// name) or the contracts common to all projects.
struct EditorScope
{
    std::optional<QString> projectId; // none: the common contracts
    QString title;

    // value: a project id or commonScopeValue; anything else (nothing chosen yet) is no scope.
    static std::optional<EditorScope> from(const QVariant &value, const QString &title);
};

} // namespace vek

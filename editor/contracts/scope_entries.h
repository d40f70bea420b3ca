#pragma once

#include "backend/records/vek_project.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace vek {

// The value a scope drop-down gives the contracts common to all projects. It lives in the
// editor's states only: a contract saved under it has no projectId, and a load for it asks for
// the common contracts.
inline const QString commonScopeValue = QStringLiteral("__global__");

// The entries of a scope drop-down, in the order shown: the common scope under commonLabel, then
// each project under its name. Each is a {value, label} map, value a project id or
// commonScopeValue.
QVariantList makeScopeEntries(const QList<VekProject> &projects, const QString &commonLabel);

} // namespace vek

/*
 * Builds the list a scope drop-down shows, keeping the projects in the order given, so an entry's
 * index is its project's index plus one.
 */
#include "editor/contracts/scope_entries.h"

#include <QVariantMap>

namespace vek {

namespace {

QVariantMap entry(const QString &value, const QString &label)
{
    return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

} // namespace

QVariantList makeScopeEntries(const QList<VekProject> &projects, const QString &commonLabel)
{
    QVariantList entries;
    // One more than the projects, for the common scope at index 0.
    entries.reserve(projects.size() + 1);
    entries.append(entry(commonScopeValue, commonLabel));
    for (const VekProject &project : projects)
        entries.append(entry(project.id, project.name));
    return entries;
}

} // namespace vek

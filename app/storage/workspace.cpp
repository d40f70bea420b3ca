/*
 * Turns a Workspace into ordered key and text pairs and back; reading rejects nothing but fills in
 * defaults, so checking lengths and addresses is left to other code.
 */
#include "app/storage/workspace.h"

namespace vek::app {

QString workspaceSourceToString(WorkspaceSource source)
{
    return source == WorkspaceSource::Halvo ? QStringLiteral("halvo") : QStringLiteral("manual");
}

WorkspaceSource workspaceSourceFromString(const std::optional<QString> &text)
{
    // An optional without a value equals no text, so a missing source needs no check of its own;
    // case counts, so "Halvo" gives Manual.
    return text == QStringLiteral("halvo") ? WorkspaceSource::Halvo : WorkspaceSource::Manual;
}

Workspace Workspace::fromYamlMap(const YamlTextMap &map)
{
    const auto value = [&map](const QString &key) -> std::optional<QString> {
        const auto it = map.constFind(key);
        // An absent key and a null value both come out as none.
        return it == map.constEnd() ? std::nullopt : *it;
    };
    Workspace workspace;
    // Entries without an id all share "null", so the store's upsert and remove, which match by id,
    // treat them as one.
    workspace.id = value(QStringLiteral("id")).value_or(QStringLiteral("null"));
    workspace.name = value(QStringLiteral("name")).value_or(QString());
    workspace.baseUrl = value(QStringLiteral("base_url")).value_or(QString());
    workspace.source = workspaceSourceFromString(value(QStringLiteral("source")));
    workspace.halvoProjectId = value(QStringLiteral("halvo_project_id"));
    workspace.halvoProjectName = value(QStringLiteral("halvo_project_name"));
    return workspace;
}

QList<std::pair<QString, QString>> Workspace::toMap() const
{
    QList<std::pair<QString, QString>> map{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("base_url"), baseUrl},
        {QStringLiteral("source"), workspaceSourceToString(source)},
    };
    // Presence counts, not content: an empty text is still written.
    if (halvoProjectId)
        map.append({QStringLiteral("halvo_project_id"), *halvoProjectId});
    if (halvoProjectName)
        map.append({QStringLiteral("halvo_project_name"), *halvoProjectName});
    return map;
}

} // namespace vek::app

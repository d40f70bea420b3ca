#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

namespace vek::app {

// Where a workspace came from. In the workspaces file spelt "manual" and "halvo".
enum class WorkspaceSource
{
    Manual,
    Halvo
};

// The file form of a source: "manual" or "halvo".
QString workspaceSourceToString(WorkspaceSource source);
// Exactly "halvo" is Halvo; every other text, and none, is Manual.
WorkspaceSource workspaceSourceFromString(const std::optional<QString> &text);

// The scalar values of one mapping of the workspaces file, by key, in their text form: a key whose
// value is null maps to none; a key whose value is no scalar (a list or a mapping) is left out.
using YamlTextMap = QHash<QString, std::optional<QString>>;

// One saved connection to a backend. An immutable value; workspaces are told apart by id only
// (there is deliberately no operator==). Exposed to QML as the value type `workspace` with
// read-only properties for the workspace list's tiles.
struct Workspace
{
    Q_GADGET
    QML_VALUE_TYPE(workspace)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString baseUrl MEMBER baseUrl CONSTANT)
    Q_PROPERTY(bool isHalvo READ isHalvo CONSTANT)
    Q_PROPERTY(QString halvoProjectName READ halvoProjectNameOrEmpty CONSTANT)
    Q_PROPERTY(bool hasHalvoProjectName READ hasHalvoProjectName CONSTANT)

public:
    QString id;
    QString name;
    QString baseUrl;
    WorkspaceSource source = WorkspaceSource::Manual;
    std::optional<QString> halvoProjectId;
    std::optional<QString> halvoProjectName;

    bool isHalvo() const { return source == WorkspaceSource::Halvo; }
    bool hasHalvoProjectName() const { return halvoProjectName.has_value(); }
    QString halvoProjectNameOrEmpty() const { return halvoProjectName.value_or(QString()); }

    // One entry of the file as read: a missing or null "id" becomes
    // the text "null", "name" and "base_url" the empty text, "source" Manual unless exactly
    // "halvo", the two project fields none.
    static Workspace fromYamlMap(const YamlTextMap &map);

    // The writer's view: "id", "name", "base_url", "source" and, only when present,
    // "halvo_project_id" and "halvo_project_name", in this order, each with its text.
    QList<std::pair<QString, QString>> toMap() const;
};

// What WorkspaceStore::loadAll gives: the workspaces in file order, and the id that the file names
// as active (none when there is no file, it cannot be read, or it says null).
struct WorkspaceLoadResult
{
    QList<Workspace> workspaces;
    std::optional<QString> activeWorkspaceId;
};

} // namespace vek::app

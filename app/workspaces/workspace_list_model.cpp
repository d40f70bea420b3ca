/*
 * Presents the saved workspaces to QML as flat rows. Most roles hand out a stored value, while the
 * detail text is put together on each request, so nothing derived has to be kept in step with the
 * list.
 */
#include "app/workspaces/workspace_list_model.h"

namespace vek::app {

QString WorkspaceListModel::detailLine(const Workspace &workspace)
{
    if (!workspace.isHalvo())
        return workspace.baseUrl;
    // The fallback applies only when no project name is stored; a name that is present but empty
    // is used as it is.
    return workspace.halvoProjectName.value_or(QStringLiteral("Halvo")) + QStringLiteral(" \u00b7 ") +
           workspace.baseUrl;
}

int WorkspaceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_workspaces.size());
}

QVariant WorkspaceListModel::data(const QModelIndex &index, int role) const
{
    // Rejects an invalid index or a row past the end, so at() below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Workspace &workspace = m_workspaces.at(index.row());
    switch (role) {
    case WorkspaceRole:
        return QVariant::fromValue(workspace);
    case NameRole:
        return workspace.name;
    case DetailRole:
        return detailLine(workspace);
    case IsHalvoRole:
        return workspace.isHalvo();
    default:
        return {};
    }
}

QHash<int, QByteArray> WorkspaceListModel::roleNames() const
{
    return {
        {WorkspaceRole, "workspace"}, {NameRole, "name"}, {DetailRole, "detail"}, {IsHalvoRole, "isHalvo"}};
}

void WorkspaceListModel::setWorkspaces(QList<Workspace> workspaces)
{
    // Taken while the old list is still there; going from two workspaces to three emits
    // countChanged, after the reset has ended.
    const bool countChanges = workspaces.size() != m_workspaces.size();
    beginResetModel();
    m_workspaces = std::move(workspaces);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

} // namespace vek::app

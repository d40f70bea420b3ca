/*
 * Serves the projects to QML as rows with two roles and replaces them only as a whole.
 */
#include "app/workspaces/halvo_project_list_model.h"

namespace vek::app {

int HalvoProjectListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_projects.size());
}

QVariant HalvoProjectListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const vek::VekProject &project = m_projects.at(index.row());
    switch (role) {
    case ProjectRole:
        return QVariant::fromValue(project);
    case NameRole:
        return project.name;
    default:
        return {};
    }
}

QHash<int, QByteArray> HalvoProjectListModel::roleNames() const
{
    return {{ProjectRole, "project"}, {NameRole, "name"}};
}

void HalvoProjectListModel::setProjects(QList<vek::VekProject> projects)
{
    // Compared before the move overwrites the old list. Replacing three projects with three others
    // resets the rows but emits no countChanged.
    const bool countChanges = projects.size() != m_projects.size();
    beginResetModel();
    m_projects = std::move(projects);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

} // namespace vek::app

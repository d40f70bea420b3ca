/*
 * Declares a flat list model of projects whose rows change only through setProjects().
 */
#pragma once

#include "backend/records/vek_project.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace vek::app {

// The corporation's projects, in the backend's order, as the import form's cards show them.
class HalvoProjectListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role
    {
        // Starts above Qt::UserRole to stay clear of Qt's own roles.
        ProjectRole = Qt::UserRole + 1,
        NameRole
    };

    using QAbstractListModel::QAbstractListModel;

    // The default argument is what lets the count property use this as its getter, which is called
    // without arguments.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setProjects(QList<vek::VekProject> projects);

signals:
    void countChanged();

private:
    QList<vek::VekProject> m_projects;
};

} // namespace vek::app

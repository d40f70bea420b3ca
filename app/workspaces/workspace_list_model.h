#pragma once

#include "app/storage/workspace.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace vek::app {

// The saved workspaces as the list's tiles show them.
class WorkspaceListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role
    {
        WorkspaceRole = Qt::UserRole + 1,
        NameRole,
        DetailRole,
        IsHalvoRole
    };

    using QAbstractListModel::QAbstractListModel;

    // The smaller line under a tile's name: an imported workspace's project (or "Halvo" when the
    // file does not name it), " · ", and the base URL; a manual workspace's base URL alone.
    static QString detailLine(const Workspace &workspace);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Workspace> &workspaces() const { return m_workspaces; }
    void setWorkspaces(QList<Workspace> workspaces);

signals:
    void countChanged();

private:
    QList<Workspace> m_workspaces;
};

} // namespace vek::app

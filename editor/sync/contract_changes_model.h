#pragma once

#include "editor/contracts/contract_list_model.h"

#include "editor/sync/contract_changes.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The rows of the changes sheet: the contracts a synchronisation created, then those it updated,
// then those it deactivated. Each row names its group with the group's count ("Criados (3)"), which
// the group's first row shows as a heading.
class ContractChangesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The editor page owns the changes of the last synchronisation")
    Q_PROPERTY(int count READ count NOTIFY changesChanged)
    Q_PROPERTY(int createdCount READ createdCount NOTIFY changesChanged)
    Q_PROPERTY(int updatedCount READ updatedCount NOTIFY changesChanged)
    Q_PROPERTY(int deactivatedCount READ deactivatedCount NOTIFY changesChanged)

public:
    // The contract list's roles for the record as the later list holds it, and two of its own.
    enum Role
    {
        ContractRole = ContractListModel::ContractRole,
        ContractIdRole = ContractListModel::ContractIdRole,
        NameRole = ContractListModel::NameRole,
        PathRole = ContractListModel::PathRole,
        HasPathRole = ContractListModel::HasPathRole,
        GroupRole = ContractListModel::NewRole + 1, // the heading of the row's group, with its count
        FirstOfGroupRole,                           // the group's first row, which shows the heading
    };
    Q_ENUM(Role)

    explicit ContractChangesModel(QObject *parent = nullptr);

    const ContractChanges &changes() const { return m_changes; }
    void setChanges(ContractChanges changes);

    int count() const;
    int createdCount() const { return int(m_changes.created.size()); }
    int updatedCount() const { return int(m_changes.updated.size()); }
    int deactivatedCount() const { return int(m_changes.deactivated.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void changesChanged();

private:
    struct Place
    {
        const QList<Contract> *group;
        qsizetype at;
        QString heading;
    };
    Place place(int row) const;

    ContractChanges m_changes;
};

} // namespace vek

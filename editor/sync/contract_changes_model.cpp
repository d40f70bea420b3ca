/*
 * Lays three lists of contracts end to end as one flat list of rows. The lists are replaced
 * together, and place() turns a row number into a group, an offset and a heading on each read.
 * data() answers its two own roles from that and leaves the other roles to the contract list's
 * code.
 */
#include "editor/sync/contract_changes_model.h"

namespace vek {

ContractChangesModel::ContractChangesModel(QObject *parent) : QAbstractListModel(parent)
{}

void ContractChangesModel::setChanges(ContractChanges changes)
{
    beginResetModel();
    m_changes = std::move(changes);
    endResetModel();
    // Emitted after the reset has ended, so that handlers read the new counts.
    emit changesChanged();
}

int ContractChangesModel::count() const
{
    return createdCount() + updatedCount() + deactivatedCount();
}

// With 2 created, none updated and 3 deactivated, row 3 becomes 1 past the created, stays 1 past
// the updated, and is the second of "Desativados (3)". The last group has no bounds check: row
// must be below count(), which checkIndex() ensures in data().
ContractChangesModel::Place ContractChangesModel::place(int row) const
{
    const auto heading = [](const char *word, qsizetype size) {
        return QStringLiteral("%1 (%2)").arg(QLatin1String(word)).arg(size);
    };
    qsizetype at = row;
    if (at < m_changes.created.size())
        return {&m_changes.created, at, heading("Criados", m_changes.created.size())};
    at -= m_changes.created.size();
    if (at < m_changes.updated.size())
        return {&m_changes.updated, at, heading("Atualizados", m_changes.updated.size())};
    at -= m_changes.updated.size();
    return {&m_changes.deactivated, at, heading("Desativados", m_changes.deactivated.size())};
}

int ContractChangesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ContractChangesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Place where = place(index.row());
    const Contract &contract = where.group->at(where.at);
    switch (role) {
    case GroupRole:
        return where.heading;
    case FirstOfGroupRole:
        return where.at == 0;
    default:
        return ContractListModel::contractData(contract, role);
    }
}

QHash<int, QByteArray> ContractChangesModel::roleNames() const
{
    QHash<int, QByteArray> names = ContractListModel::roles();
    names.insert(GroupRole, "group");
    names.insert(FirstOfGroupRole, "firstOfGroup");
    return names;
}

} // namespace vek

#include "editor/contracts/contract_list_model.h"

#include "core/freed_heap.h"
#include "core/shown_text.h"

#include <QThreadPool>

#include <algorithm>

namespace vek {

ContractListModel::ContractListModel(QObject *parent) : QAbstractListModel(parent)
{}

void ContractListModel::setContracts(QList<Contract> contracts)
{
    setRows(ContractRows::of(std::move(contracts)));
}

void ContractListModel::setRows(ContractRows rows)
{
    // A large list takes a million frees to let go of: not on the UI thread.
    constexpr qsizetype freedOnThePool = 1000;
    // What a list of this size and the reading that brought it in leave free is tens of MB, kept
    // for good in the arenas of the threads that read, folded and freed it: given back. Below it,
    // a few MB that the next list reuses, which spares it the fresh pages.
    constexpr qsizetype heapGivenBack = 50000;
    Q_ASSERT(rows.contracts.size() == rows.searchTexts.size());
    const bool countChanges = rows.contracts.size() != m_contracts.size();
    beginResetModel();
    ContractRows old{std::exchange(m_contracts, std::move(rows.contracts)),
                     std::exchange(m_searchTexts, std::move(rows.searchTexts))};
    endResetModel();
    // The old list's strings may be shared with records still in use here, which the atomic
    // reference counts allow.
    const bool giveBack = std::max(old.contracts.size(), m_contracts.size()) >= heapGivenBack;
    if (old.contracts.size() >= freedOnThePool || giveBack) {
        QThreadPool::globalInstance()->start([old = std::move(old), giveBack]() mutable {
            old = {};
            if (giveBack)
                giveBackFreedHeap();
        });
    }
    if (countChanges)
        emit countChanged();
}

void ContractListModel::append(const Contract &contract)
{
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_contracts.append(contract);
    m_searchTexts.append(ContractSearchText::of(contract));
    endInsertRows();
    emit countChanged();
}

bool ContractListModel::replaceById(const Contract &contract)
{
    bool replaced = false;
    for (qsizetype row = 0; row < m_contracts.size(); ++row) {
        if (m_contracts.at(row).id != contract.id)
            continue;
        m_contracts[row] = contract;
        m_searchTexts[row] = ContractSearchText::of(contract);
        const QModelIndex changed = index(int(row));
        emit dataChanged(changed, changed);
        replaced = true;
    }
    return replaced;
}

void ContractListModel::removeById(const QString &id)
{
    bool removed = false;
    // From the end, so the rows still to visit keep their numbers.
    for (qsizetype row = m_contracts.size() - 1; row >= 0; --row) {
        if (m_contracts.at(row).id != id)
            continue;
        beginRemoveRows(QModelIndex(), int(row), int(row));
        m_contracts.removeAt(row);
        m_searchTexts.removeAt(row);
        endRemoveRows();
        removed = true;
    }
    if (removed)
        emit countChanged();
}

void ContractListModel::setNewIds(QSet<QString> ids)
{
    if (ids == m_newIds)
        return;
    m_newIds = std::move(ids);
    if (!m_contracts.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {NewRole});
}

int ContractListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ContractListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Contract &contract = m_contracts.at(index.row());
    if (role == NewRole)
        return m_newIds.contains(contract.id);
    return contractData(contract, role);
}

QVariant ContractListModel::contractData(const Contract &contract, int role)
{
    switch (role) {
    case ContractRole:
        return QVariant::fromValue(contract);
    case ContractIdRole:
        return contract.id;
    case Qt::DisplayRole:
    case NameRole:
        return shownLine(contract.name);
    case GraphqlRole:
        return contract.kind == ContractKind::Graphql;
    case CommonRole:
        return !contract.projectId.has_value();
    case SourceBadgeRole:
        return contract.sourceBadge();
    case PathRole:
        return shownLine(contract.pathOrOperation.value_or(QString()));
    case HasPathRole:
        return contract.pathOrOperation.has_value();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ContractListModel::roleNames() const
{
    return roles();
}

QHash<int, QByteArray> ContractListModel::roles()
{
    return {
        {ContractRole, "contract"},    {ContractIdRole, "contractId"}, {NameRole, "name"},
        {GraphqlRole, "graphql"},      {CommonRole, "common"},         {SourceBadgeRole, "sourceBadge"},
        {PathRole, "pathOrOperation"}, {HasPathRole, "hasPath"},
        {NewRole, "isNew"},
    };
}

} // namespace vek

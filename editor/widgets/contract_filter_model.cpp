#include "editor/widgets/contract_filter_model.h"

namespace vek {

ContractFilterModel::ContractFilterModel(ContractListModel *contracts, QObject *parent)
    : QSortFilterProxyModel(parent), m_contracts(contracts)
{
    setSourceModel(contracts);
    // Every way the shown rows change: a new list, a contract added, edited out of the filter
    // or deleted, and the filter itself.
    connect(this, &QAbstractItemModel::modelReset, this, &ContractFilterModel::reportCount);
    connect(this, &QAbstractItemModel::layoutChanged, this, &ContractFilterModel::reportCount);
    connect(this, &QAbstractItemModel::rowsInserted, this, &ContractFilterModel::reportCount);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ContractFilterModel::reportCount);
    connect(contracts, &ContractListModel::countChanged, this, &ContractFilterModel::reportCount);
}

void ContractFilterModel::setFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    QStringList terms = foldedSearchTerms(text);
    const bool rowsChange = terms != m_terms;
    m_terms = std::move(terms);
    // A full invalidation rather than invalidateFilter(): that one reports every run of rows
    // that comes or goes on its own, tens of thousands of signals for one keystroke in a long
    // list, where this is one layout change, which the list view takes as a fresh model.
    if (rowsChange)
        invalidate();
    // After the rows, so that whoever hears it finds them in place.
    emit filterTextChanged();
}

int ContractFilterModel::rowOf(const QString &contractId) const
{
    if (!m_contracts)
        return -1;
    const QList<Contract> &contracts = m_contracts->contracts();
    for (qsizetype row = 0; row < contracts.size(); ++row) {
        if (contracts.at(row).id == contractId)
            return mapFromSource(m_contracts->index(int(row))).row();
    }
    return -1;
}

int ContractFilterModel::reveal(const QString &contractId)
{
    const int row = rowOf(contractId);
    if (row >= 0 || !filtering())
        return row;
    setFilterText(QString());
    return rowOf(contractId);
}

bool ContractFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (sourceParent.isValid() || !m_contracts)
        return false;
    return m_terms.isEmpty() || m_contracts->searchText(sourceRow).containsAll(m_terms);
}

void ContractFilterModel::reportCount()
{
    emit countChanged();
}

} // namespace vek

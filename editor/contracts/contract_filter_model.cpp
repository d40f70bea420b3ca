#include "editor/contracts/contract_filter_model.h"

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
    SearchTerms terms = SearchTerms::of(text);
    const bool rowsChange = terms != m_terms;
    const bool sameRows = rowsChange && showsExactly(terms);
    m_terms = std::move(terms);
    // Most keys typed into a filter leave the rows as they were ("pedi" and "pedid" find the
    // same): the list view then keeps its rows as they are. Otherwise a full invalidation rather
    // than invalidateFilter(): that one reports every run of rows that comes or goes on its own,
    // tens of thousands of signals for one keystroke in a long list, where this is one layout
    // change, which the list view takes as a fresh model.
    if (rowsChange && !sameRows)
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

bool ContractFilterModel::showsExactly(const SearchTerms &terms) const
{
    if (!m_contracts)
        return true;
    const auto accepts = [&](int sourceRow) {
        return terms.isEmpty() || m_contracts->searchText(sourceRow).containsAll(terms);
    };
    // The shown rows all stay, and no more rows would be shown than now.
    const int shown = rowCount();
    for (int row = 0; row < shown; ++row) {
        if (!accepts(mapToSource(index(row, 0)).row()))
            return false;
    }
    int accepted = 0;
    for (int sourceRow = 0; sourceRow < m_contracts->count(); ++sourceRow) {
        if (accepts(sourceRow) && ++accepted > shown)
            return false;
    }
    return true;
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

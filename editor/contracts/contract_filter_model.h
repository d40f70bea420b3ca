#pragma once

#include "editor/contracts/contract_list_model.h"

#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The contract list as the list view shows it: the rows whose name, path or operation, kind or
// source badge hold every word of the filter text, in the list's order, ignoring case and
// accents. The words are compared with texts the list model folded when the rows arrived, so
// a keystroke over 100,000 rows costs one pass of substring searches.
class ContractFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The editor page owns the contract filter")
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
    // Some text narrows the list (blanks alone do not).
    Q_PROPERTY(bool filtering READ filtering NOTIFY filterTextChanged)
    // Rows shown, and rows in the list.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY countChanged)

public:
    explicit ContractFilterModel(ContractListModel *contracts, QObject *parent = nullptr);

    const QString &filterText() const { return m_filterText; }
    void setFilterText(const QString &text);
    bool filtering() const { return !m_terms.isEmpty(); }
    int count() const { return rowCount(); }
    int totalCount() const { return m_contracts ? m_contracts->count() : 0; }

    // The shown row of the contract with this id, or -1 when it is not shown.
    Q_INVOKABLE int rowOf(const QString &contractId) const;
    // The same, after clearing the filter when it hides that contract: a contract the user asked
    // for by other means (the quick-open palette) must be in the list to be shown there.
    Q_INVOKABLE int reveal(const QString &contractId);

signals:
    void filterTextChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QPointer<ContractListModel> m_contracts;
    QString m_filterText;
    SearchTerms m_terms;

    void reportCount();
    // The rows these terms would show are the ones shown now.
    bool showsExactly(const SearchTerms &terms) const;
};

} // namespace vek

#pragma once

#include "backend/records/contract.h"
#include "editor/contracts/contract_rows.h"
#include "editor/contracts/contract_search_text.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The rows of ContractListView. The list view builds only the rows in view from these roles,
// so a scope with thousands of contracts costs what is visible.
class ContractListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The editor page owns the contract list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role
    {
        ContractRole = Qt::UserRole + 1, // the whole record, handed back on a tap
        ContractIdRole,
        NameRole,
        GraphqlRole,
        CommonRole,
        SourceBadgeRole, // "AUTO", "API" or empty
        PathRole,        // pathOrOperation, empty when none
        HasPathRole,
        NewRole, // made by a synchronisation since the scope was chosen
    };
    Q_ENUM(Role)

    explicit ContractListModel(QObject *parent = nullptr);

    const QList<Contract> &contracts() const { return m_contracts; }
    // The folded texts of a row, kept beside it for the filter and the quick-open palette.
    const ContractSearchText &searchText(int row) const { return m_searchTexts.at(row); }
    int count() const { return int(m_contracts.size()); }

    // Replace every row (a contract load); the first folds the search texts here.
    void setContracts(QList<Contract> contracts);
    void setRows(ContractRows rows);
    void append(const Contract &contract);
    // Every row whose id equals contract.id takes the new record, in place. False when none did.
    bool replaceById(const Contract &contract);
    void removeById(const QString &id);
    // The contracts to mark as new, by id; rows come and go without changing it.
    const QSet<QString> &newIds() const { return m_newIds; }
    void setNewIds(QSet<QString> ids);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // A role that the record alone answers (all but NewRole), for models that show contracts
    // the way this list does.
    static QVariant contractData(const Contract &contract, int role);
    QHash<int, QByteArray> roleNames() const override;
    // The role names, for models that show the same rows (the quick-open results).
    static QHash<int, QByteArray> roles();

signals:
    void countChanged();

private:
    QList<Contract> m_contracts;
    QList<ContractSearchText> m_searchTexts; // row for row with m_contracts
    QSet<QString> m_newIds;
};

} // namespace vek

#pragma once

#include "editor/contracts/contract_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The results of the quick-open palette: the contracts of the list whose name or path matches
// what was typed, best first, at most `limit` of them. An unbroken match beats letters found
// apart; a match at the start of the text or of a word beats one inside a word; the name beats
// the path. Case and accents are ignored as in the list's filter. With nothing typed, the list's
// first contracts in its order.
class QuickOpenModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vek::ContractListModel *contracts READ contracts WRITE setContracts NOTIFY contractsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // Whether the results follow the list. An inactive model holds none and ranks nothing, so a
    // palette that is closed costs nothing when a hundred thousand contracts load.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // Results shown, and contracts that match (more than shown when the limit cut the list).
    Q_PROPERTY(int count READ count NOTIFY resultsChanged)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY resultsChanged)

public:
    static constexpr int limit = 50;

    // Its rows answer as the list's rows do, with ContractListModel's roles.

    explicit QuickOpenModel(QObject *parent = nullptr);

    // How well query matches text, both folded; higher is better, negative when it does not.
    static int score(QStringView text, QStringView query);
    static int score(QLatin1StringView text, QStringView query);

    ContractListModel *contracts() const { return m_contracts; }
    void setContracts(ContractListModel *contracts);
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    bool active() const { return m_active; }
    void setActive(bool active);
    int count() const { return int(m_rows.size()); }
    int matchCount() const { return m_matchCount; }

    // The contract of a result row, or undefined.
    Q_INVOKABLE QVariant contractAt(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void contractsChanged();
    void queryChanged();
    void activeChanged();
    void resultsChanged();

private:
    QPointer<ContractListModel> m_contracts;
    QString m_query;
    QList<int> m_rows; // rows of the list model, best first
    int m_matchCount = 0;
    bool m_active = true;

    void rank();
};

} // namespace vek

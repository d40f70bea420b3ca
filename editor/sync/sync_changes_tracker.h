#pragma once

#include "editor/sync/contract_changes_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vek {

class ContractListModel;
struct Contract;

// What synchronisation runs changed in the contract list of the scope on show: the list as it
// was when a run's reload started, compared with the one that reload brings; the contracts a run
// created marked NOVO in the list; the changes for the sheet.
//
// The synchronisation section reports a finished run here and the page's reload goes on from the
// reloadRequested() signal, so the section never reaches into the page. The page reports each
// choice of a scope and each load of the list.
class SyncChangesTracker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The editor page owns the tracker of what runs changed")
    // What the last run changed in the scope's list; empty again once another scope is chosen.
    Q_PROPERTY(vek::ContractChangesModel *changes READ changes CONSTANT)

public:
    // contracts: the page's list, which outlives the tracker.
    explicit SyncChangesTracker(ContractListModel *contracts, QObject *parent = nullptr);

    ContractChangesModel *changes() { return &m_changes; }

    // Each choice of a scope, the same one again included, gets a new number: what was started
    // under an earlier one no longer describes the list on show.
    quint64 scopeChoice() const { return m_scopeChoice; }
    // A scope was chosen: what a run changed belongs to the scope it ran in.
    void scopeChosen();

    // A successful run started under scopeChoice has ended: the list reloads. When the scope is
    // still the one chosen then, the list on show now is compared with the one the reload brings,
    // and changesFound(summary) reports what differs. A reload that fails, or one that another
    // load overtakes, compares nothing; the load that overtakes it does.
    void reloadAfterSync(quint64 scopeChoice, const QString &summary);

    // The latest load of the list failed: a run whose reload failed has nothing to compare.
    void loadFailed();
    // The latest load replaced the list: compared with the list before a run, when one waits.
    void listReplaced();

signals:
    // The list must be loaded again (a run has ended).
    void reloadRequested();
    // A reload after a run found changes (now in changes()); summary: the run's own account. Not
    // emitted when the lists are alike.
    void changesFound(const QString &summary);

private:
    struct Baseline
    {
        QList<Contract> contracts;
        QString summary;
    };

    ContractListModel *m_contracts;
    ContractChangesModel m_changes;
    quint64 m_scopeChoice = 0;
    // The list as it was on show when a run's reload started, and that run's summary. Dropped
    // with the scope, and by a failing load.
    std::optional<Baseline> m_baseline;
};

} // namespace vek

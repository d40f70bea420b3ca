#include "editor/sync/sync_changes_tracker.h"

#include "backend/records/contract.h"
#include "editor/contracts/contract_list_model.h"
#include "editor/sync/contract_changes.h"

#include <utility>

namespace vek {

SyncChangesTracker::SyncChangesTracker(ContractListModel *contracts, QObject *parent)
    : QObject(parent), m_contracts(contracts), m_changes(this)
{}

void SyncChangesTracker::scopeChosen()
{
    ++m_scopeChoice;
    m_baseline.reset();
    m_changes.setChanges({});
    m_contracts->setNewIds({});
}

void SyncChangesTracker::reloadAfterSync(quint64 scopeChoice, const QString &summary)
{
    if (scopeChoice == m_scopeChoice) {
        // A baseline still waiting belongs to an earlier run whose reload this one overtakes: it
        // predates both runs, so the comparison covers both, under the latest summary.
        QList<Contract> before = m_baseline ? std::move(m_baseline->contracts) : m_contracts->contracts();
        m_baseline = Baseline{std::move(before), summary};
    }
    emit reloadRequested();
}

void SyncChangesTracker::loadFailed()
{
    m_baseline.reset();
}

void SyncChangesTracker::listReplaced()
{
    const std::optional<Baseline> baseline = std::exchange(m_baseline, std::nullopt);
    if (!baseline)
        return;
    ContractChanges changes = ContractChanges::between(baseline->contracts, m_contracts->contracts());
    // Lists that are alike offer nothing to look at: the run's summary stands alone, and the
    // sheet keeps what an earlier run of this scope changed.
    if (changes.isEmpty())
        return;
    QSet<QString> newIds = m_contracts->newIds();
    for (const Contract &contract : std::as_const(changes.created))
        newIds.insert(contract.id);
    m_contracts->setNewIds(std::move(newIds));
    m_changes.setChanges(std::move(changes));
    emit changesFound(baseline->summary);
}

} // namespace vek

#include "editor/sync/contract_changes.h"

#include <QHash>

namespace vek {

ContractChanges ContractChanges::between(const QList<Contract> &before, const QList<Contract> &after)
{
    // By id: a scope can hold thousands of contracts, and a run touches any of them.
    QHash<QString, const Contract *> earlier;
    earlier.reserve(before.size());
    for (const Contract &contract : before)
        earlier.insert(contract.id, &contract);

    ContractChanges changes;
    for (const Contract &contract : after) {
        const Contract *old = earlier.value(contract.id);
        if (!old)
            changes.created.append(contract);
        else if (old->active && !contract.active)
            changes.deactivated.append(contract);
        else if (!(*old == contract))
            changes.updated.append(contract);
    }
    return changes;
}

} // namespace vek

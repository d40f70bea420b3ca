#pragma once

#include "backend/records/contract.h"

#include <QList>

namespace vek {

// What happened to a scope's contracts between two loads of its list, such as the loads on either
// side of a synchronisation run. Each contract lands in one group at most, in the order of the
// later list.
//
// - created: ids only the later list holds (whatever their active flag);
// - deactivated: active in the earlier list, present and inactive in the later one;
// - updated: in both, any other difference (a contract made active again included).
//
// A contract the later list no longer holds is in no group: a run deactivates contracts and never
// deletes them, so a missing one was deleted by someone else, and there is no row left to show it.
struct ContractChanges
{
    QList<Contract> created;
    QList<Contract> updated;
    QList<Contract> deactivated;

    static ContractChanges between(const QList<Contract> &before, const QList<Contract> &after);

    bool isEmpty() const { return created.isEmpty() && updated.isEmpty() && deactivated.isEmpty(); }

    bool operator==(const ContractChanges &) const = default;
};

} // namespace vek

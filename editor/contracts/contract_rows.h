#pragma once

#include "backend/records/contract.h"
#include "editor/contracts/contract_search_text.h"

#include <QList>

#include <QCoroTask>

namespace vek {

// The contracts of a list with their folded search texts, row for row: what ContractListModel
// holds.
struct ContractRows
{
    QList<Contract> contracts;
    QList<ContractSearchText> searchTexts;

    // Folds every contract's texts here and now.
    static ContractRows of(QList<Contract> contracts);
    // The same on the thread pool, the answer back on the caller's thread: folding a hundred
    // thousand names holds a thread for longer than a frame lasts.
    static QCoro::Task<ContractRows> folded(QList<Contract> contracts);
};

} // namespace vek

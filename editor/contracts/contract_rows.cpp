/*
 * Pairs contracts with their folded search texts, on the calling thread or on the pool.
 */
#include "editor/contracts/contract_rows.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace vek {

ContractRows ContractRows::of(QList<Contract> contracts)
{
    ContractRows rows;
    rows.searchTexts.reserve(contracts.size());
    for (const Contract &contract : std::as_const(contracts))
        rows.searchTexts.append(ContractSearchText::of(contract));
    // Moved only after the loop, which still reads the list; both lists keep the same order.
    rows.contracts = std::move(contracts);
    return rows;
}

QCoro::Task<ContractRows> ContractRows::folded(QList<Contract> contracts)
{
    co_return co_await QtConcurrent::run(&ContractRows::of, std::move(contracts));
}

} // namespace vek

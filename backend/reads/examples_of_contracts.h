#pragma once

#include "backend/client/vek_client.h"
#include "backend/records/contract_example.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace vek {

// What a batch whose examples could not be read does to the whole read.
enum class UnreadBatch {
    // The read fails with the batch's vek::Failure, once the requests already open have ended:
    // an export must not write a document that lacks examples.
    FailsTheRead,
    // Its contracts are left without a list (nullopt) and the other batches go on: a mock server
    // can serve the rest.
    LeavesItsContracts,
};

// The examples of the contracts with these ids, in the same order: a hundred contracts a request
// (VekClient::getExamplesOf) and at most four requests open at once.
QCoro::Task<QList<std::optional<QList<ContractExample>>>> readExamplesOf(VekClient client, QList<QString> ids,
                                                                         UnreadBatch unread);

} // namespace vek

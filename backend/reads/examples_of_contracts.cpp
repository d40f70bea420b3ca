#include "backend/reads/examples_of_contracts.h"

#include "backend/client/parallel_requests.h"

#include <functional>
#include <memory>

namespace vek {

namespace {

// Contracts whose examples one request asks for: a request of a hundred aliases stays small
// (about 10 KB of query) while a scope of 10,000 contracts takes a hundred requests rather than
// ten thousand.
constexpr qsizetype contractsPerExamplesRequest = 100;

using ReadExamples = QList<std::optional<QList<ContractExample>>>;

QCoro::Task<> readBatch(VekClient client, QList<QString> asked, std::shared_ptr<ReadExamples> read,
                        qsizetype first, UnreadBatch unread)
{
    QList<QList<ContractExample>> lists;
    try {
        lists = co_await client.getExamplesOf(asked);
    } catch (...) {
        if (unread == UnreadBatch::FailsTheRead)
            throw;
        co_return;
    }
    for (qsizetype i = 0; i < asked.size(); ++i)
        (*read)[first + i] = std::move(lists[i]);
}

} // namespace

QCoro::Task<ReadExamples> readExamplesOf(VekClient client, QList<QString> ids, UnreadBatch unread)
{
    auto read = std::make_shared<ReadExamples>(ids.size());
    const qsizetype batches = (ids.size() + contractsPerExamplesRequest - 1) / contractsPerExamplesRequest;
    // Named, not a temporary of the co_await expression: g++ 12 mishandles those.
    std::function<QCoro::Task<>(qsizetype)> job = [client, ids, read, unread](qsizetype batch) {
        const qsizetype first = batch * contractsPerExamplesRequest;
        return readBatch(client, ids.mid(first, contractsPerExamplesRequest), read, first, unread);
    };
    co_await runParallel(batches, maxRequestsInFlight, std::move(job));
    co_return std::move(*read);
}

} // namespace vek

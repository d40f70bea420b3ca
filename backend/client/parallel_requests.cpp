#include "backend/client/parallel_requests.h"

#include <vector>

namespace vek {

namespace {

struct Queue
{
    qsizetype count = 0;
    qsizetype next = 0;
    std::function<QCoro::Task<>(qsizetype)> job;
    std::function<bool()> stop;
    std::exception_ptr failure;
};

// One lane: takes the next index until none is left. Lanes share the queue; all run on the
// thread of the caller, so taking an index needs no lock.
QCoro::Task<> lane(std::shared_ptr<Queue> queue)
{
    while (queue->next < queue->count && !queue->failure && !(queue->stop && queue->stop())) {
        const qsizetype index = queue->next++;
        try {
            co_await queue->job(index);
        } catch (...) {
            if (!queue->failure)
                queue->failure = std::current_exception();
        }
    }
}

} // namespace

QCoro::Task<> runParallel(qsizetype count, int width, std::function<QCoro::Task<>(qsizetype)> job,
                          std::function<bool()> stop)
{
    auto queue = std::make_shared<Queue>();
    queue->count = count;
    queue->job = std::move(job);
    queue->stop = std::move(stop);
    // Tasks start at once; awaiting them one after the other still lets all run together.
    std::vector<QCoro::Task<>> lanes;
    for (int i = 0; i < width && i < count; ++i)
        lanes.push_back(lane(queue));
    for (QCoro::Task<> &running : lanes)
        co_await std::move(running);
    if (queue->failure)
        std::rethrow_exception(queue->failure);
}

} // namespace vek

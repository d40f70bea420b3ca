#pragma once

// Runs a coroutine to its end from plain code, in a nested event loop that wakes the moment the
// coroutine finishes. QTest::qWaitFor (behind vektest::await) sleeps in 10 ms slices whenever no
// event is pending, so each request costs one to three slices more: a benchmark would measure
// them, and a run of many requests would spend most of its time there. QCoro::waitFor does not
// pass exceptions on.

#include <QEventLoop>
#include <QTimer>

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace vektest {

template <typename T> struct LoopOutcome
{
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr;
};

template <typename T> QCoro::Task<> settleInLoop(QCoro::Task<T> task, std::shared_ptr<LoopOutcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value.emplace();
        } else {
            outcome->value = co_await std::move(task);
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop)
        outcome->loop->quit();
}

// The task's value, or its failure rethrown. A task still running after timeoutMs is a failure.
template <typename T> auto awaitInLoop(QCoro::Task<T> task, int timeoutMs = 120000)
{
    auto outcome = std::make_shared<LoopOutcome<T>>();
    settleInLoop(std::move(task), outcome);
    if (!outcome->done) {
        QEventLoop loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        outcome->loop = &loop;
        loop.exec();
        outcome->loop = nullptr;
    }
    if (!outcome->done)
        throw std::runtime_error("the operation never completed");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

} // namespace vektest

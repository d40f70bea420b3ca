#pragma once

// Runs a coroutine to its end from plain code (a test function, a helper executable), in a nested
// event loop that wakes the moment the coroutine finishes, and hands back its value or rethrows
// its failure. QTest::qWaitFor would sleep in 10 ms slices whenever no event is pending, which a
// run of many requests pays for again and again; QCoro::waitFor alone would hang on an exception.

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

namespace detail {

template <typename T> struct Outcome
{
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr;
};

template <typename T> QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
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

} // namespace detail

// The task's value, or its failure rethrown. The limit only keeps a hung task from hanging the
// whole run: a task still running after timeoutMs is a failure; nothing is timed.
template <typename T> auto await(QCoro::Task<T> task, int timeoutMs = 120000)
{
    auto outcome = std::make_shared<detail::Outcome<T>>();
    detail::settle(std::move(task), outcome);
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

#pragma once

#include "editor/client/failure.h"

#include <QString>
#include <QTest>

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

// Runs a client operation to its end from a plain test function.
namespace vektest {

template <typename T> struct Outcome
{
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    bool done = false;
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
}

// Spins the event loop until the task completes and returns its value or rethrows its failure.
// The long limit only keeps a hung request from hanging the whole run; nothing is timed.
template <typename T> auto await(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<Outcome<T>>();
    settle(std::move(task), outcome);
    if (!QTest::qWaitFor([&] { return outcome->done; }, 60000))
        throw std::runtime_error("the operation never completed");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

struct Caught
{
    QString type; // empty when the operation did not fail
    QString text;
    std::optional<QString> message; // VekException only
};

// The failure an operation ends with, by kind and text form.
template <typename T> Caught failureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const vek::VekException &e) {
        return {QStringLiteral("VekException"), e.text(), e.message()};
    } catch (const vek::TransportFailure &e) {
        return {QStringLiteral("TransportFailure"), e.text(), {}};
    } catch (const vek::JsonFailure &e) {
        return {QStringLiteral("JsonFailure"), e.text(), {}};
    } catch (const vek::TypeFailure &e) {
        return {QStringLiteral("TypeFailure"), e.text(), {}};
    }
    return {};
}

} // namespace vektest

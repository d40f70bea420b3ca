#pragma once

#include "core/failure.h"

#include "common/await.h"

#include <QString>

#include <QCoroTask>

#include <optional>

// The failure a client operation ends with, for tests of the client and its users.
namespace vektest {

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

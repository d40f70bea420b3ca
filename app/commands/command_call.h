#pragma once

// The shape of every call a command makes to the store or the backend: await it, and when it
// fails, end the command with a message worded for that call and an exit code. A command then
// says only what it calls and how its failure reads:
//
//     const CallFailureWording sessionFailure = [&](const FailedCall &failed) {
//         return failed.refused ? CommandFailure(exit_code::signInNeeded, …) // the session is refused
//                               : CommandFailure(exit_code::failed, …);
//     };
//     const QList<VekProject> projects = co_await commandCall(client.getProjects(), sessionFailure);
//
// Name the wording before the co_await, as above: g++ 12 frees what a lambda written inside a
// co_await expression captures twice (seen as a crash at the end of a command).
//
// Header-only, as the window's guardedCall (core/guarded_call.h).

#include "app/commands/command_failure.h"
#include "app/commands/console_output.h"
#include "core/failure.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace vek::app {

// A call that failed, as its command words it.
struct FailedCall
{
    // The failure's text, made safe for a line of the console (consoleText).
    QString reason;
    // The backend answered and refused (the client's VekException), rather than not being
    // reached or answering nonsense: for a call under a saved session, that session is refused.
    bool refused = false;
};

// What a call's failure ends the command with.
using CallFailureWording = std::function<CommandFailure(const FailedCall &failed)>;

// Awaits the call and gives its answer; a failure of any kind is thrown on as word(failed).
template <typename T> QCoro::Task<T> commandCall(QCoro::Task<T> call, CallFailureWording word)
{
    FailedCall failed;
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(call);
            co_return;
        } else {
            co_return co_await std::move(call);
        }
    } catch (const VekException &) {
        failure = std::current_exception();
        failed.refused = true;
    } catch (...) {
        failure = std::current_exception();
    }
    failed.reason = consoleText(failureText(failure));
    throw word(failed);
}

} // namespace vek::app

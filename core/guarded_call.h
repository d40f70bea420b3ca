#pragma once

// The shape of every operation a screen starts and forgets: await a call, drop its answer when the
// screen's state object went away meanwhile, otherwise apply it or show the failure's text, and
// never leave a busy flag set. An operation then says only what it sends and what it applies:
//
//     const BusyScope busy(this, &MyState::setBusy);
//     const std::optional<Answer> answer = co_await guardedCall(this, client.ask(), &MyState::setError);
//     if (!answer)
//         co_return; // failed (the text is on show) or the state object is gone
//     apply(*answer);
//
// Everything here is header-only so that the application's screens use it as the editor's do.

#include "core/failure.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace vek {

// A busy flag held for as long as the scope lives: set when it is made, cleared when it goes,
// however the operation ends (its end, an early co_return, an exception), and only while the owner
// still exists. Declare it as a local of the operation's coroutine.
//
// setter(owner, busy) may be a member function such as &MyState::setBusy, or a callable for a flag
// that belongs to one request among several (a busy state only the latest load may end).
template <typename Owner> class BusyScope
{
public:
    using Setter = std::function<void(Owner &, bool)>;

    BusyScope(Owner *owner, std::type_identity_t<Setter> setter) : m_owner(owner), m_setter(std::move(setter))
    {
        if (m_owner)
            m_setter(*m_owner, true);
    }
    ~BusyScope()
    {
        if (m_owner)
            m_setter(*m_owner, false);
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    QPointer<Owner> m_owner;
    Setter m_setter;
};

// What a guarded call yields: the answer, or for a call without one whether it succeeded.
template <typename T> using GuardedAnswer = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

// Awaits the call and gives its answer whatever became of the owner meanwhile: for work whose
// outcome matters beyond the owner (a run whose success another object must hear of). A failure
// goes to report(owner, text) while the owner exists, and yields nothing.
template <typename Owner, typename T, typename Report>
QCoro::Task<GuardedAnswer<T>> reportedCall(Owner *owner, QCoro::Task<T> call, Report report)
{
    const QPointer<Owner> alive(owner);
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await call;
            co_return true;
        } else {
            T answer = co_await call;
            co_return std::optional<T>(std::move(answer));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive)
        std::invoke(report, *owner, failureText(failure));
    co_return GuardedAnswer<T>{};
}

// Awaits the call for the owner. Yields the answer only when the call succeeded and the owner still
// exists: the awaiting operation resumes at once, without a pass through the event loop, so it may
// then use the owner freely. Yields nothing when the owner went away (then nothing of it is
// touched) or when the call failed (then report(owner, text) has shown the failure's text).
//
// report is a member function such as &MyState::setError (taking the text), or a callable taking
// (Owner &, const QString &) for a failure that is dropped or shown in more than one place.
template <typename Owner, typename T, typename Report>
QCoro::Task<GuardedAnswer<T>> guardedCall(Owner *owner, QCoro::Task<T> call, Report report)
{
    const QPointer<Owner> alive(owner);
    GuardedAnswer<T> answer = co_await reportedCall(owner, std::move(call), std::move(report));
    if (!alive)
        co_return GuardedAnswer<T>{};
    co_return answer;
}

} // namespace vek

#pragma once

#include "backend/client/graphql_response.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace vek::graphql {

// Answers from this many bytes on are decoded, parsed and read into records on a pool thread, so
// that the UI thread never stops for them (a 100,000-contract answer is 27 MB and takes a few
// hundred milliseconds). Below it the answer is read where it arrives: reading takes about 3 ms a
// MiB, less than a frame, while the hop to the pool and back cost a round trip of 1,000 contracts
// (349 KiB) a millisecond more than reading them did.
inline constexpr qsizetype backgroundReadingBytes = 1024 * 1024;

// What read(const Answer &) makes of the answer, read where its size says, the caller resuming on
// its own thread either way. A failure reaches the caller's co_await as what it was thrown as
// (QFuture would carry only a QException across, so it travels as an exception_ptr).
template <typename Read, typename T = std::invoke_result_t<Read, const Answer &>>
QCoro::Task<T> readAnswerAs(RawAnswer raw, Read read)
{
    if (raw.size() < backgroundReadingBytes)
        co_return read(readAnswer(std::move(raw)));

    struct Outcome
    {
        std::optional<T> value;
        std::exception_ptr failure;
    };
    // The job owns what it reads: it runs to its end even when nobody awaits it any more. The
    // answer goes in as an argument: GCC 12 mishandles a lambda that captures a coroutine's
    // parameter by move (the parameter keeps the moved bytes and both free them).
    Outcome outcome = co_await QtConcurrent::run(
        [](RawAnswer answer, Read reader) {
            Outcome done;
            try {
                done.value.emplace(reader(readAnswer(std::move(answer))));
            } catch (...) {
                done.failure = std::current_exception();
            }
            return done;
        },
        std::move(raw), std::move(read));
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return std::move(*outcome.value);
}

} // namespace vek::graphql

#pragma once

#include <QtGlobal>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>

namespace vek {

// Requests a read of a scope, an import or an export keeps open at once towards the backend.
inline constexpr int maxRequestsInFlight = 4;

// Runs job(0) ... job(count - 1) with at most `width` of them unfinished at a time, in index
// order of starting, and returns when all have ended. The first failure is rethrown once the
// jobs already running have ended; no further job starts after it. A job that should not stop
// the others catches its own failures. `stop`, when given, is asked before each start: true
// ends the run with what has already started.
QCoro::Task<> runParallel(qsizetype count, int width, std::function<QCoro::Task<>(qsizetype)> job,
                          std::function<bool()> stop = {});

} // namespace vek

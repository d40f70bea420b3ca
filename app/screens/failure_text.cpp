#include "app/screens/failure_text.h"

#include "app/services/store_failure.h"
#include "editor/client/failure.h"

namespace vek::app {

// Looked up by type rather than by a chain of catch clauses, so that the answer stays the same
// whether or not a store failure is also a client failure.
QString failureText(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const vek::Failure *>(&error))
        return failure->text();
    if (const auto *failure = dynamic_cast<const StoreFailure *>(&error))
        return failure->text();
    return QString::fromLocal8Bit(error.what());
}

} // namespace vek::app

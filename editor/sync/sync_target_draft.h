#pragma once

#include "backend/records/sync_target.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vek {

// What the form hands over: a new target and, beside it, the authentication header that goes out
// with the creation request only. QML passes it on without reading it: it has no properties, so
// the header value cannot be read back from a script.
struct SyncTargetDraft
{
    Q_GADGET
    QML_VALUE_TYPE(syncTargetDraft)

public:
    SyncTarget target;
    std::optional<QString> authHeaderName;
    std::optional<QString> authHeaderValue;
};

} // namespace vek

#pragma once

#include "backend/client/vek_client.h"
#include "backend/records/vek_session.h"

#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vek::app {

// What the add-workspace page closes with once a workspace was stored. An import leaves its
// signed-in client and session here, so the list can open the workspace at once; a manual add
// leaves both empty. Leaving the page without storing anything yields no result at all.
struct AddWorkspaceResult
{
    Q_GADGET
    QML_VALUE_TYPE(addWorkspaceResult)
    Q_PROPERTY(bool signedIn READ signedIn CONSTANT)

public:
    std::optional<vek::VekClient> client;
    std::optional<vek::VekSession> session;

    bool signedIn() const { return client.has_value() && session.has_value(); }
};

} // namespace vek::app

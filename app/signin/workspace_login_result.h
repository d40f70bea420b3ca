#pragma once

#include "backend/client/vek_client.h"
#include "backend/records/vek_session.h"

#include <QtQml/qqmlregistration.h>

namespace vek::app {

// The answer of the workspace login dialog: a client bound to the new session, and the session.
struct WorkspaceLoginResult
{
    Q_GADGET
    QML_VALUE_TYPE(workspaceLoginResult)

public:
    vek::VekClient client;
    vek::VekSession session;
};

} // namespace vek::app

/*
 * Stores the session and emits sessionChanged only when the new one differs.
 */
#include "app/shell/vek_home_state.h"

namespace vek::app {

void VekHomeState::setSession(const vek::VekSession &session)
{
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
}

} // namespace vek::app

/*
 * Keeps the transfers' inputs; scope and title share one change signal, sent only when the value
 * differs, while setting the client signals each time.
 */
#include "editor/openapi/scope_transfer_state.h"

namespace vek {

void ScopeTransferState::setClient(const VekClient &client)
{
    m_client = client;
    emit clientChanged();
}

void ScopeTransferState::setScope(const QVariant &scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    emit scopeChanged();
}

void ScopeTransferState::setScopeTitle(const QString &title)
{
    if (m_scopeTitle == title)
        return;
    m_scopeTitle = title;
    emit scopeChanged();
}

} // namespace vek

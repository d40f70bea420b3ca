/*
 * Signs in to a workspace already known, with the typed e-mail and password, and hands the client
 * and session out through signedIn without storing either. The workspace and its key must be set
 * before login(), since runLogin() builds the client from them.
 */
#include "app/signin/workspace_login_state.h"

#include "core/guarded_call.h"

namespace vek::app {

WorkspaceLoginState::WorkspaceLoginState(QObject *parent) : FormState(parent)
{}

void WorkspaceLoginState::setWorkspace(const Workspace &workspace)
{
    m_workspace = workspace;
    emit workspaceChanged();
}

void WorkspaceLoginState::setVarnholtKey(const SecretText &key)
{
    m_varnholtKey = key;
    emit varnholtKeyChanged();
}

void WorkspaceLoginState::login()
{
    if (busy())
        return;
    runLogin();
}

QCoro::Task<> WorkspaceLoginState::runLogin()
{
    const QString email = m_email.trimmed();
    const QString password = m_password; // exactly as typed
    // Unlike the gate's form, an empty field ends the attempt without an error text.
    if (email.isEmpty() || password.isEmpty())
        co_return;

    const BusyScope busy(this, &WorkspaceLoginState::setBusy);
    setError(std::nullopt);
    const vek::VekClient client(m_workspace.baseUrl, m_varnholtKey.reveal());
    const std::optional<vek::VekSession> session =
        co_await guardedCall(this, client.login(email, password), &WorkspaceLoginState::setError);
    // Also when the dialog was dismissed meanwhile: the session is dropped.
    if (!session)
        co_return;
    emit signedIn(WorkspaceLoginResult{client.withSession(*session), *session});
}

} // namespace vek::app

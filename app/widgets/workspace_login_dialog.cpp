/*
 * Signs in to one workspace with an email and a password and hands the resulting client and
 * session out through a signal, writing nothing to storage. The workspace and its key have to be
 * set before login(), because the client is built from both when the attempt starts.
 */
#include "app/widgets/workspace_login_dialog.h"

#include "app/screens/failure_text.h"

#include <QPointer>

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
    if (email.isEmpty() || password.isEmpty())
        co_return;

    // The object can be destroyed while the coroutine waits, so members are touched after the
    // await only if this pointer is still set.
    QPointer self(this);
    setBusy(true);
    setError(std::nullopt);
    try {
        const vek::VekClient client(m_workspace.baseUrl, m_varnholtKey.reveal());
        const vek::VekSession session = co_await client.login(email, password);
        if (!self)
            co_return; // the dialog was dismissed meanwhile: the session is dropped
        emit signedIn(WorkspaceLoginResult{client.withSession(session), session});
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        setError(failureText(error));
    }
    // Checked again because a slot connected to signedIn may itself have destroyed the object.
    if (self)
        setBusy(false);
}

} // namespace vek::app

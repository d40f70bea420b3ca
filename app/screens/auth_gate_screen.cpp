#include "app/screens/auth_gate_screen.h"

#include "app/app_settings.h"
#include "app/screens/failure_text.h"
#include "app/services/workspace_store.h"
#include "editor/client/vek_client.h"

#include <QUuid>

namespace vek::app {

AuthGateState::AuthGateState(QObject *parent) : FormState(parent), m_url(defaultBackendBaseUrl())
{}

void AuthGateState::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

void AuthGateState::setChecking(bool checking)
{
    if (m_checking == checking)
        return;
    m_checking = checking;
    emit checkingChanged();
}

void AuthGateState::checkExistingSession()
{
    runCheck();
}

void AuthGateState::login()
{
    if (busy())
        return;
    runLogin();
}

QCoro::Task<> AuthGateState::runCheck()
{
    QPointer self(this);
    WorkspaceStore *store = m_store;
    try {
        const WorkspaceLoadResult loaded = co_await store->loadAll();
        if (loaded.activeWorkspaceId) {
            const auto token = co_await store->readCachedToken(*loaded.activeWorkspaceId);
            if (!self)
                co_return;
            if (token && !token->isEmpty()) {
                // The busy indicator stays until the list has replaced the gate.
                emit workspaceListRequested();
                co_return;
            }
        }
        if (!self)
            co_return;
        setChecking(false);
    } catch (const std::exception &error) {
        // Without this the page would spin for ever. The form is the one place where this page
        // shows failures, and signing in from it may well work once the cause is gone.
        if (!self)
            co_return;
        setError(failureText(error));
        setChecking(false);
    }
}

QCoro::Task<> AuthGateState::runLogin()
{
    const QString url = m_url.trimmed();
    const QString key = m_key.trimmed();
    const QString email = m_email.trimmed();
    const QString password = m_password; // passwords are taken exactly as typed
    if (url.isEmpty() || key.isEmpty() || email.isEmpty() || password.isEmpty()) {
        setError(QStringLiteral("Preencha URL, chave, e-mail e senha."));
        co_return;
    }

    QPointer self(this);
    WorkspaceStore *store = m_store;
    setBusy(true);
    setError(std::nullopt);
    try {
        const vek::VekClient client(url, key);
        const vek::VekSession session = co_await client.login(email, password);

        Workspace workspace;
        workspace.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        workspace.name = session.name.value_or(session.email);
        workspace.baseUrl = url;
        workspace.source = WorkspaceSource::Manual;

        // The key and token first: a workspace in the file without its key could never be opened.
        co_await store->writeVarnholtKey(workspace.id, key);
        co_await store->writeCachedToken(workspace.id, session.token);
        co_await store->upsert(workspace);
        if (!self)
            co_return;
        emit workspaceListRequested();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        setError(failureText(error));
    }
    if (self)
        setBusy(false);
}

} // namespace vek::app

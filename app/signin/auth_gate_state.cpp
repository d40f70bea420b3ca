#include "app/signin/auth_gate_state.h"

#include "app/shell/app_settings.h"
#include "app/signin/sign_in_fields.h"
#include "app/storage/workspace_limits.h"
#include "app/storage/workspace_store.h"
#include "backend/client/vek_client.h"
#include "core/guarded_call.h"

#include <QUuid>

namespace vek::app {

namespace {

// The cached token of the active workspace, or an empty text when there is none.
QCoro::Task<QString> activeWorkspaceToken(WorkspaceStore *store)
{
    const WorkspaceLoadResult loaded = co_await store->loadAll();
    if (!loaded.activeWorkspaceId)
        co_return QString();
    const std::optional<QString> token = co_await store->readCachedToken(*loaded.activeWorkspaceId);
    co_return token.value_or(QString());
}

// Signs in and keeps the sign-in as a new workspace. Runs to its end even when the gate goes away
// meanwhile: a sign-in the backend accepted is not thrown away.
QCoro::Task<> signInAsNewWorkspace(WorkspaceStore *store, QString url, QString key, QString email,
                                   QString password)
{
    const vek::VekClient client(url, key);
    const vek::VekSession session = co_await client.login(email, password);
    Workspace workspace;
    workspace.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The name is the backend's, not the user's: one too long is shortened rather than refused, since
    // refusing would undo a sign-in the user can do nothing about.
    workspace.name = workspace_limits::fittedName(session.name.value_or(session.email));
    workspace.baseUrl = url;
    workspace.source = WorkspaceSource::Manual;
    co_await store->addWorkspace(std::move(workspace), key, session.token);
}

} // namespace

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
    // On a failure the page must not spin for ever. The form is the one place where this page shows
    // failures, and signing in from it may well work once the cause is gone.
    const auto report = [](AuthGateState &gate, const QString &text) {
        gate.setError(text);
        gate.setChecking(false);
    };
    const std::optional<QString> token = co_await guardedCall(this, activeWorkspaceToken(m_store), report);
    if (!token)
        co_return;
    if (!token->isEmpty()) {
        // The busy indicator stays until the list has replaced the gate.
        emit workspaceListRequested();
        co_return;
    }
    setChecking(false);
}

QCoro::Task<> AuthGateState::runLogin()
{
    const SignInFields fields = SignInFields{m_url, m_key, m_email, m_password}.trimmed();
    if (std::optional<QString> problem = fields.problem()) {
        setError(std::move(problem));
        co_return;
    }

    const BusyScope busy(this, &AuthGateState::setBusy);
    setError(std::nullopt);
    const bool added = co_await guardedCall(this, signInAsNewWorkspace(m_store, fields.url, fields.key, fields.email, fields.password),
                                            &AuthGateState::setError);
    if (added)
        emit workspaceListRequested();
}

} // namespace vek::app

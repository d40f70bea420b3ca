/*
 * Imports a workspace in two phases joined by the record of the sign-in. login() checks the
 * trimmed fields, signs in, fetches the projects and only then fills that record; selectProject()
 * requires it and turns the chosen project into a stored workspace. Neither starts while the form
 * is busy, and a failure in either phase is shown as the form's error.
 */
#include "app/workspaces/add_workspace_halvo_state.h"

#include "app/shell/app_settings.h"
#include "app/signin/sign_in_fields.h"
#include "app/storage/workspace_limits.h"
#include "app/storage/workspace_store.h"
#include "core/guarded_call.h"

#include <QUuid>

namespace vek::app {

AddWorkspaceHalvoState::AddWorkspaceHalvoState(QObject *parent)
    : FormState(parent), m_url(defaultBackendBaseUrl())
{}

void AddWorkspaceHalvoState::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

void AddWorkspaceHalvoState::login()
{
    if (busy() || signedIn())
        return;
    runLogin();
}

void AddWorkspaceHalvoState::selectProject(const vek::VekProject &project)
{
    if (busy() || !signedIn())
        return;
    runSelect(project);
}

QCoro::Task<> AddWorkspaceHalvoState::runLogin()
{
    // A trimmed snapshot, since the form can change the fields while the calls below are awaited.
    const SignInFields fields = SignInFields{m_url, m_key, m_email, m_password}.trimmed();
    if (std::optional<QString> problem = fields.problem()) {
        setError(std::move(problem));
        co_return;
    }

    const BusyScope busy(this, &AddWorkspaceHalvoState::setBusy);
    setError(std::nullopt);
    const vek::VekClient client(fields.url, fields.key);
    const std::optional<vek::VekSession> session =
        co_await guardedCall(this, client.login(fields.email, fields.password), &AddWorkspaceHalvoState::setError);
    if (!session)
        co_return;
    const vek::VekClient bound = client.withSession(*session);
    std::optional<QList<vek::VekProject>> projects =
        co_await guardedCall(this, bound.getProjects(), &AddWorkspaceHalvoState::setError);
    if (!projects)
        co_return;
    // Set only after both calls succeeded: if listing the projects fails, signedIn() stays false
    // and login() can be run again. The model is filled before the signal, so whoever reacts to it
    // finds the projects in place.
    m_signedIn = SignedIn{fields.url, fields.key, bound, *session};
    m_projects.setProjects(std::move(*projects));
    emit signedInChanged();
}

QCoro::Task<> AddWorkspaceHalvoState::runSelect(vek::VekProject project)
{
    // Copied into the coroutine, so the values used after the await do not depend on the member.
    const SignedIn signedIn = *m_signedIn;
    // The name comes from the backend and is kept twice (as the workspace's and the project's name):
    // one too long is not cut short here, since the user could no longer tell it from another.
    if (std::optional<QString> problem = workspace_limits::projectProblem(project.id, project.name)) {
        setError(std::move(problem));
        co_return;
    }
    // An earlier failure stays on show until this attempt succeeds or replaces it.
    const BusyScope busy(this, &AddWorkspaceHalvoState::setBusy);
    Workspace workspace;
    // A fresh id on each import, so choosing the same project twice gives two different ids.
    workspace.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    workspace.name = project.name;
    workspace.baseUrl = signedIn.url;
    workspace.source = WorkspaceSource::Halvo;
    workspace.halvoProjectId = project.id;
    workspace.halvoProjectName = project.name;
    const bool added = co_await guardedCall(
        this, m_store->addWorkspace(std::move(workspace), signedIn.key, signedIn.session.token),
        &AddWorkspaceHalvoState::setError);
    if (added)
        emit imported(AddWorkspaceResult{signedIn.client, signedIn.session});
}

} // namespace vek::app

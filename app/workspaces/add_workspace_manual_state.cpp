/*
 * Checks a name, URL and key typed by hand and passes them to the store as a new workspace. save()
 * does nothing while an earlier save is running, and saved() is emitted only once the store has
 * reported success.
 */
#include "app/workspaces/add_workspace_manual_state.h"

#include "app/shell/app_settings.h"
#include "app/storage/workspace_limits.h"
#include "app/storage/workspace_store.h"
#include "core/guarded_call.h"

#include <QUuid>

namespace vek::app {

AddWorkspaceManualState::AddWorkspaceManualState(QObject *parent)
    : FormState(parent), m_url(defaultBackendBaseUrl())
{}

void AddWorkspaceManualState::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

void AddWorkspaceManualState::save()
{
    if (busy())
        return;
    runSave();
}

QCoro::Task<> AddWorkspaceManualState::runSave()
{
    const QString name = m_name.trimmed();
    const QString url = m_url.trimmed();
    const QString key = m_key.trimmed();
    if (name.isEmpty() || url.isEmpty() || key.isEmpty()) {
        setError(QStringLiteral("Preencha nome, URL e chave."));
        co_return;
    }
    // One problem is shown at a time: the URL is checked only if the name passed.
    std::optional<QString> problem = workspace_limits::nameProblem(name);
    if (!problem)
        problem = workspace_limits::urlProblem(url);
    if (problem) {
        setError(std::move(problem));
        co_return;
    }

    const BusyScope busy(this, &AddWorkspaceManualState::setBusy);
    setError(std::nullopt);
    Workspace workspace;
    workspace.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    workspace.name = name;
    workspace.baseUrl = url;
    workspace.source = WorkspaceSource::Manual;
    // No token goes to the store, because nobody has signed in yet.
    const bool added =
        co_await guardedCall(this, m_store->addWorkspace(std::move(workspace), key, std::nullopt),
                             &AddWorkspaceManualState::setError);
    // Both members of the result stay empty, so its signedIn() is false and the workspace is not
    // opened straight away.
    if (added)
        emit saved(AddWorkspaceResult{});
}

} // namespace vek::app

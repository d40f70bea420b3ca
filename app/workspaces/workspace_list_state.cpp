#include "app/workspaces/workspace_list_state.h"

#include "app/signin/workspace_login_state.h"
#include "app/storage/workspace_store.h"
#include "app/workspaces/add_workspace_result.h"
#include "core/guarded_call.h"

namespace vek::app {

WorkspaceListState::WorkspaceListState(QObject *parent) : QObject(parent)
{}

void WorkspaceListState::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

void WorkspaceListState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void WorkspaceListState::reload()
{
    runReload();
}

void WorkspaceListState::addWorkspace()
{
    emit addWorkspaceRequested();
}

void WorkspaceListState::addWorkspaceClosed(const QVariant &result)
{
    if (result.metaType() != QMetaType::fromType<AddWorkspaceResult>())
        return; // left without storing anything: the list stays as it is
    runAfterAdd(result.value<AddWorkspaceResult>());
}

void WorkspaceListState::remove(const Workspace &workspace)
{
    runRemove(workspace.id);
}

void WorkspaceListState::connect(const Workspace &workspace)
{
    runConnect(workspace);
}

void WorkspaceListState::loginDialogClosed(const Workspace &workspace, const QVariant &result)
{
    if (result.metaType() != QMetaType::fromType<WorkspaceLoginResult>())
        return; // dismissed: nothing is written
    const auto signedIn = result.value<WorkspaceLoginResult>();
    runCacheToken(workspace.id, signedIn.client, signedIn.session);
}

// Overlapping loads each set the list when they finish; the last to finish wins. A failed load
// keeps what the list showed; the reason goes to the bottom of the window.
QCoro::Task<> WorkspaceListState::runReload()
{
    const BusyScope busy(this, &WorkspaceListState::setBusy);
    std::optional<WorkspaceLoadResult> loaded =
        co_await guardedCall(this, m_store->loadAll(), &WorkspaceListState::message);
    if (loaded)
        m_model.setWorkspaces(std::move(loaded->workspaces));
}

QCoro::Task<> WorkspaceListState::runAfterAdd(AddWorkspaceResult result)
{
    QPointer self(this);
    co_await runReload();
    if (!self)
        co_return;
    if (result.signedIn())
        emit homeRequested(*result.client, *result.session);
}

QCoro::Task<> WorkspaceListState::runRemove(QString id)
{
    // Reloaded however the removal ended: a failure may come after the file was written (the
    // keychain kept the secrets), and the list shows what the file holds either way.
    QPointer self(this);
    co_await guardedCall(this, m_store->remove(id), &WorkspaceListState::message);
    if (self)
        runReload();
}

QCoro::Task<> WorkspaceListState::runConnect(Workspace workspace)
{
    const std::optional<std::optional<QString>> stored =
        co_await guardedCall(this, m_store->readVarnholtKey(workspace.id), &WorkspaceListState::message);
    if (!stored)
        co_return;
    const QString key = stored->value_or(QString());
    if (key.isEmpty()) {
        emit message(WorkspaceStore::missingKeyMessage());
        co_return;
    }
    emit loginDialogRequested(workspace, SecretText(key));
}

QCoro::Task<> WorkspaceListState::runCacheToken(QString id, vek::VekClient client, vek::VekSession session)
{
    const bool cached = co_await guardedCall(this, m_store->writeCachedToken(id, session.token),
                                             &WorkspaceListState::message);
    if (cached)
        emit homeRequested(client, session);
}

} // namespace vek::app

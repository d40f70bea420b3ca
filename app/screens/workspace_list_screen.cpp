/*
 * Keeps the list of stored workspaces and drives what the user does with it: add, remove, connect
 * and sign in. WorkspaceListModel only holds the rows; WorkspaceListState starts a coroutine for
 * each store operation and passes it through guardedCall(), with message() as the outlet for
 * failures. Dialogs and navigation are requested by signal, and their results come back through
 * the two ...Closed() methods. The store must be set before any of these operations starts.
 */
#include "app/screens/workspace_list_screen.h"

#include "app/screens/add_workspace_screen.h"
#include "app/services/workspace_store.h"
#include "app/widgets/workspace_login_dialog.h"
#include "editor/client/guarded_call.h"

namespace vek::app {

QString WorkspaceListModel::detailLine(const Workspace &workspace)
{
    if (!workspace.isHalvo())
        return workspace.baseUrl;
    return workspace.halvoProjectName.value_or(QStringLiteral("Halvo")) + QStringLiteral(" \u00b7 ") +
           workspace.baseUrl;
}

int WorkspaceListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_workspaces.size());
}

QVariant WorkspaceListModel::data(const QModelIndex &index, int role) const
{
    // Refuses invalid, out-of-range and child indexes, so that at() below is reached only with an
    // existing row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Workspace &workspace = m_workspaces.at(index.row());
    switch (role) {
    case WorkspaceRole:
        return QVariant::fromValue(workspace);
    case NameRole:
        return workspace.name;
    case DetailRole:
        return detailLine(workspace);
    case IsHalvoRole:
        return workspace.isHalvo();
    default:
        return {};
    }
}

QHash<int, QByteArray> WorkspaceListModel::roleNames() const
{
    return {
        {WorkspaceRole, "workspace"}, {NameRole, "name"}, {DetailRole, "detail"}, {IsHalvoRole, "isHalvo"}};
}

void WorkspaceListModel::setWorkspaces(QList<Workspace> workspaces)
{
    // Compared before the old list is replaced. Swapping three workspaces for three others resets
    // the rows without countChanged(); when it is emitted, the reset is over and listeners read
    // the new count.
    const bool countChanges = workspaces.size() != m_workspaces.size();
    beginResetModel();
    m_workspaces = std::move(workspaces);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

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
    // The type of the result tells the outcome: an empty QVariant, or one of another type, means
    // nothing was added.
    if (result.metaType() != QMetaType::fromType<AddWorkspaceResult>())
        return; // left without storing anything: the list stays as it is
    runAfterAdd(result.value<AddWorkspaceResult>());
}

void WorkspaceListState::remove(const Workspace &workspace)
{
    runRemove(workspace.id);
}

// This name hides QObject::connect inside the class, so a signal connection made here has to be
// written QObject::connect.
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
    // An empty optional means there is no result to show, and the model is left untouched.
    std::optional<WorkspaceLoadResult> loaded =
        co_await guardedCall(this, m_store->loadAll(), &WorkspaceListState::message);
    if (loaded)
        m_model.setWorkspaces(std::move(loaded->workspaces));
}

QCoro::Task<> WorkspaceListState::runAfterAdd(AddWorkspaceResult result)
{
    QPointer self(this);
    // The list is refreshed before leaving for home, so the new workspace is in it on return. The
    // state may be gone after the wait, hence the check before emitting.
    co_await runReload();
    if (!self)
        co_return;
    // Client and session are dereferenced only behind signedIn(); a workspace added without
    // signing in just appears in the list.
    if (result.signedIn())
        emit homeRequested(*result.client, *result.session);
}

QCoro::Task<> WorkspaceListState::runRemove(QString id)
{
    // No reload after a failure: what failed to be removed is still listed, which is the truth.
    const bool removed = co_await guardedCall(this, m_store->remove(id), &WorkspaceListState::message);
    if (removed)
        runReload();
}

QCoro::Task<> WorkspaceListState::runConnect(Workspace workspace)
{
    // Two levels of optional: the outer one is empty when the read gave no result, the inner one
    // when no key is stored. Only the second case, or an empty key, leads to missingKeyMessage().
    const std::optional<std::optional<QString>> stored =
        co_await guardedCall(this, m_store->readVarnholtKey(workspace.id), &WorkspaceListState::message);
    if (!stored)
        co_return;
    const QString key = stored->value_or(QString());
    if (key.isEmpty()) {
        emit message(missingKeyMessage());
        co_return;
    }
    emit loginDialogRequested(workspace, SecretText(key));
}

// Id, client and session are copies, since they must last across the wait. Home is requested only
// once the token is stored; after a failed write the user stays on the list.
QCoro::Task<> WorkspaceListState::runCacheToken(QString id, vek::VekClient client, vek::VekSession session)
{
    const bool cached = co_await guardedCall(this, m_store->writeCachedToken(id, session.token),
                                             &WorkspaceListState::message);
    if (cached)
        emit homeRequested(client, session);
}

} // namespace vek::app

/*
 * Form that adds a workspace from a typed name, URL and key, without contacting the backend.
 * save() starts the coroutine runSave(), which checks the trimmed fields, writes through the store
 * and ends in either saved() or an error text. The store must be set before save() is called.
 */
#include "app/screens/add_workspace_manual_view.h"

#include "app/app_settings.h"
#include "app/screens/failure_text.h"
#include "app/services/workspace_store.h"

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

    // The form may be destroyed while a write is pending, so self is tested after the awaits
    // before any member is touched.
    QPointer self(this);
    WorkspaceStore *store = m_store;
    setBusy(true);
    setError(std::nullopt);
    try {
        Workspace workspace;
        workspace.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        workspace.name = name;
        workspace.baseUrl = url;
        workspace.source = WorkspaceSource::Manual;
        // The key goes first: if writing it throws, upsert() is skipped and no workspace is listed
        // without its key.
        co_await store->writeVarnholtKey(workspace.id, key);
        co_await store->upsert(workspace);
        if (!self)
            co_return;
        emit saved(AddWorkspaceResult{});
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        setError(failureText(error));
    }
    if (self)
        setBusy(false);
}

} // namespace vek::app

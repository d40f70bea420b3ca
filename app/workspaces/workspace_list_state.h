#pragma once

#include "app/signin/secret_text.h"
#include "app/storage/workspace.h"
#include "app/storage/workspace_store.h"
#include "app/workspaces/workspace_list_model.h"
#include "backend/client/vek_client.h"
#include "backend/records/vek_session.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vek::app {

struct AddWorkspaceResult;

// The hub between sign-in and editing: lists, removes and adds workspaces and connects to one.
// Opening pages and the login dialog is the view's part: the state asks for them by signal and the
// view hands back what they closed with (addWorkspaceClosed, loginDialogClosed). The first load
// starts when QML has created the object; code that builds one itself calls reload().
class WorkspaceListState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(vek::app::WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged REQUIRED)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(vek::app::WorkspaceListModel *workspaces READ workspaces CONSTANT)

public:
    explicit WorkspaceListState(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    bool busy() const { return m_busy; }
    WorkspaceListModel *workspaces() { return &m_model; }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void addWorkspace();
    // result: the AddWorkspaceResult the add page closed with, or nothing when the user left it.
    Q_INVOKABLE void addWorkspaceClosed(const QVariant &result);
    // Removes the workspace and its two secrets at once; deletions are never confirmed.
    Q_INVOKABLE void remove(const vek::app::Workspace &workspace);
    Q_INVOKABLE void connect(const vek::app::Workspace &workspace);
    // result: the WorkspaceLoginResult the dialog answered with, or nothing when it was dismissed.
    Q_INVOKABLE void loginDialogClosed(const vek::app::Workspace &workspace, const QVariant &result);

    void classBegin() override {}
    void componentComplete() override { reload(); }

signals:
    void addWorkspaceRequested();
    void loginDialogRequested(vek::app::Workspace workspace, vek::app::SecretText varnholtKey);
    void homeRequested(vek::VekClient client, vek::VekSession session);
    // A transient message for the bottom of the window.
    void message(QString text);

    void storeChanged();
    void busyChanged();

private:
    QCoro::Task<> runReload();
    QCoro::Task<> runAfterAdd(AddWorkspaceResult result);
    QCoro::Task<> runRemove(QString id);
    QCoro::Task<> runConnect(Workspace workspace);
    QCoro::Task<> runCacheToken(QString id, vek::VekClient client, vek::VekSession session);
    void setBusy(bool busy);

    QPointer<WorkspaceStore> m_store;
    bool m_busy = true;
    WorkspaceListModel m_model;
};

} // namespace vek::app

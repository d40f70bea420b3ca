#pragma once

#include "app/storage/workspace_store.h"
#include "app/workspaces/add_workspace_result.h"
#include "core/form_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vek::app {

// A workspace typed in by hand: stores its key and the workspace, never talks to the backend (the
// user signs in when connecting from the list).
class AddWorkspaceManualState : public vek::FormState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vek::app::WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged REQUIRED)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY nameChanged)
    Q_PROPERTY(QString url MEMBER m_url NOTIFY urlChanged)
    Q_PROPERTY(QString key MEMBER m_key NOTIFY keyChanged)
    Q_PROPERTY(bool keyHidden MEMBER m_keyHidden NOTIFY keyHiddenChanged)

public:
    explicit AddWorkspaceManualState(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);

    Q_INVOKABLE void save();

signals:
    // The workspace is stored; the page closes with this result (no client, no session).
    void saved(vek::app::AddWorkspaceResult result);

    void storeChanged();
    void nameChanged();
    void urlChanged();
    void keyChanged();
    void keyHiddenChanged();

private:
    QCoro::Task<> runSave();

    QPointer<WorkspaceStore> m_store;
    QString m_name;
    QString m_url;
    QString m_key;
    bool m_keyHidden = true;
};

} // namespace vek::app

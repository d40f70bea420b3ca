#pragma once

#include "app/storage/workspace_store.h"
#include "app/workspaces/add_workspace_result.h"
#include "app/workspaces/halvo_project_list_model.h"
#include "backend/client/vek_client.h"
#include "backend/records/vek_project.h"
#include "backend/records/vek_session.h"
#include "core/form_state.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vek::app {

// A workspace imported from one of the corporation's projects: signs in, lists the projects, and
// on a choice stores the key, the session's token and the workspace, then hands the signed-in
// client and session to the page so the list can open the workspace without a second sign-in.
class AddWorkspaceHalvoState : public vek::FormState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vek::app::WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged REQUIRED)
    Q_PROPERTY(QString url MEMBER m_url NOTIFY urlChanged)
    Q_PROPERTY(QString key MEMBER m_key NOTIFY keyChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY emailChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY passwordChanged)
    Q_PROPERTY(bool keyHidden MEMBER m_keyHidden NOTIFY keyHiddenChanged)
    // Signed in and the projects are listed: the form shows the project phase.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(vek::app::HalvoProjectListModel *projects READ projects CONSTANT)

public:
    explicit AddWorkspaceHalvoState(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    bool signedIn() const { return m_signedIn.has_value(); }
    HalvoProjectListModel *projects() { return &m_projects; }

    Q_INVOKABLE void login();
    Q_INVOKABLE void selectProject(const vek::VekProject &project);

signals:
    // The workspace is stored; the page closes with this result (client and session set).
    void imported(vek::app::AddWorkspaceResult result);

    void storeChanged();
    void urlChanged();
    void keyChanged();
    void emailChanged();
    void passwordChanged();
    void keyHiddenChanged();
    void signedInChanged();

private:
    // What the sign-in established. The workspace is saved with the URL and key that signed in,
    // whatever the fields hold afterwards.
    struct SignedIn
    {
        QString url;
        QString key;
        vek::VekClient client;
        vek::VekSession session;
    };

    QCoro::Task<> runLogin();
    QCoro::Task<> runSelect(vek::VekProject project);

    QPointer<WorkspaceStore> m_store;
    QString m_url;
    QString m_key;
    QString m_email;
    QString m_password;
    bool m_keyHidden = true;
    std::optional<SignedIn> m_signedIn;
    HalvoProjectListModel m_projects;
};

} // namespace vek::app

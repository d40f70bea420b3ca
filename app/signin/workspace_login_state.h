#pragma once

#include "app/signin/secret_text.h"
#include "app/signin/workspace_login_result.h"
#include "app/storage/workspace.h"
#include "backend/client/vek_client.h"
#include "backend/records/vek_session.h"
#include "core/form_state.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vek::app {

// Signs in to one saved workspace with its stored base URL and key and the e-mail and password
// typed into the dialog. Stores nothing: the dialog answers with the result and closes.
class WorkspaceLoginState : public vek::FormState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vek::app::Workspace workspace READ workspace WRITE setWorkspace NOTIFY workspaceChanged)
    Q_PROPERTY(
        vek::app::SecretText varnholtKey READ varnholtKey WRITE setVarnholtKey NOTIFY varnholtKeyChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY emailChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY passwordChanged)
    Q_PROPERTY(bool passwordHidden MEMBER m_passwordHidden NOTIFY passwordHiddenChanged)

public:
    explicit WorkspaceLoginState(QObject *parent = nullptr);

    Workspace workspace() const { return m_workspace; }
    void setWorkspace(const Workspace &workspace);
    SecretText varnholtKey() const { return m_varnholtKey; }
    void setVarnholtKey(const SecretText &key);

    Q_INVOKABLE void login();

signals:
    void signedIn(vek::app::WorkspaceLoginResult result);

    void workspaceChanged();
    void varnholtKeyChanged();
    void emailChanged();
    void passwordChanged();
    void passwordHiddenChanged();

private:
    QCoro::Task<> runLogin();

    Workspace m_workspace;
    SecretText m_varnholtKey;
    QString m_email;
    QString m_password;
    bool m_passwordHidden = true;
};

} // namespace vek::app

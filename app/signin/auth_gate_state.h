#pragma once

#include "app/storage/workspace_store.h"
#include "core/form_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vek::app {

// The first page: decides whether the user has signed in before (the active workspace has a
// cached token) and otherwise signs in and saves that sign-in as the first workspace. Either way
// it ends by asking the view for the workspace list. The check starts when QML has created the
// object; code that builds one itself calls checkExistingSession().
class AuthGateState : public vek::FormState, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(vek::app::WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged REQUIRED)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(QString url MEMBER m_url NOTIFY urlChanged)
    Q_PROPERTY(QString key MEMBER m_key NOTIFY keyChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY emailChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY passwordChanged)
    Q_PROPERTY(bool keyHidden MEMBER m_keyHidden NOTIFY keyHiddenChanged)
    Q_PROPERTY(bool passwordHidden MEMBER m_passwordHidden NOTIFY passwordHiddenChanged)

public:
    explicit AuthGateState(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    bool checking() const { return m_checking; }

    Q_INVOKABLE void checkExistingSession();
    Q_INVOKABLE void login();

    void classBegin() override {}
    void componentComplete() override { checkExistingSession(); }

signals:
    // The gate is done: the view replaces it with the workspace list.
    void workspaceListRequested();

    void storeChanged();
    void checkingChanged();
    void urlChanged();
    void keyChanged();
    void emailChanged();
    void passwordChanged();
    void keyHiddenChanged();
    void passwordHiddenChanged();

private:
    QCoro::Task<> runCheck();
    QCoro::Task<> runLogin();
    void setChecking(bool checking);

    QPointer<WorkspaceStore> m_store;
    bool m_checking = true;
    QString m_url;
    QString m_key;
    QString m_email;
    QString m_password;
    bool m_keyHidden = true;
    bool m_passwordHidden = true;
};

} // namespace vek::app

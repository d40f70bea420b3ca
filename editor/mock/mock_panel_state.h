#pragma once

#include "backend/client/vek_client.h"
#include "backend/records/contract.h"
#include "backend/records/contract_example.h"
#include "core/form_state.h"
#include "editor/mock/mock_log_model.h"
#include "mock/mock_server.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace vek {

class VekEditorPageState;

// "Servir exemplos" of the editor: a local mock server (MockServer) answering with the examples of
// the contracts of the page's scope, its address, route count and log.
//
// What is served follows the page without a restart: a new or removed contract, an edit, a
// synchronisation run's reload (the page's list changes), and the examples the page shows for its
// selected contract. Only contracts the server did not know yet have their examples fetched; the
// rest keep theirs. Another scope on the page is fetched and served whole. The server stops with
// stop() and when the state goes (the page is left).
class MockPanelState : public vek::FormState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vek::VekClient client READ client WRITE setClient NOTIFY clientChanged)
    // The page whose scope is served.
    Q_PROPERTY(vek::VekEditorPageState *editorState READ editorState WRITE setEditorState NOTIFY editorStateChanged)
    // The port asked for; the next free one is taken when it is in use, and 0 takes any free one.
    // -1 after setPortText was given something that is no port: start() then says so.
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    // "http://127.0.0.1:4010" while running, empty otherwise.
    Q_PROPERTY(QString url READ url NOTIFY runningChanged)
    Q_PROPERTY(int routeCount READ routeCount NOTIFY routeCountChanged)
    // "1 rota", "5 rotas"
    Q_PROPERTY(QString routeCountText READ routeCountText NOTIFY routeCountChanged)
    Q_PROPERTY(vek::MockLogModel *log READ log CONSTANT)
    // While running: the scope served, by its name on the page ("Loja Online").
    Q_PROPERTY(QString servedScope READ servedScope NOTIFY servedScopeChanged)
    // While running on another port than the one asked for (it was in use): says so. Empty
    // otherwise.
    Q_PROPERTY(QString portNote READ portNote NOTIFY portNoteChanged)
    // The log folded away, so the panel leaves the page its room.
    Q_PROPERTY(bool logCollapsed READ logCollapsed WRITE setLogCollapsed NOTIFY logCollapsedChanged)

public:
    explicit MockPanelState(QObject *parent = nullptr);
    ~MockPanelState() override;

    VekClient client() const { return m_client; }
    void setClient(const VekClient &client);
    VekEditorPageState *editorState() const { return m_page; }
    void setEditorState(VekEditorPageState *page);
    int port() const { return m_port; }
    void setPort(int port);
    // What the user typed in the port field.
    Q_INVOKABLE void setPortText(const QString &text);

    bool running() const { return m_server.isRunning(); }
    QString url() const { return m_server.url(); }
    int routeCount() const { return m_server.routeCount(); }
    QString routeCountText() const;
    MockLogModel *log() { return &m_log; }
    QString servedScope() const { return m_servedScope; }
    QString portNote() const { return m_portNote; }
    bool logCollapsed() const { return m_logCollapsed; }
    void setLogCollapsed(bool collapsed);
    mock::MockServer &server() { return m_server; }

    // Fetches the scope's examples and starts serving them. Nothing while busy or running.
    Q_INVOKABLE void start();
    QCoro::Task<bool> startServing();
    Q_INVOKABLE void stop();

signals:
    void clientChanged();
    void editorStateChanged();
    void portChanged();
    void runningChanged();
    void routeCountChanged();
    void servedScopeChanged();
    void portNoteChanged();
    void logCollapsedChanged();

private:
    // The page's list, scope or selected contract's examples changed: followed once the changes
    // of this turn of the event loop are all in.
    void followPageSoon();
    void followPage();
    QCoro::Task<> fetchMissingExamples(QList<QString> ids, quint64 scopeSerial);
    void serve();
    void setServedScope(const QString &title);
    void setPortNote(const QString &note);

    VekClient m_client;
    QPointer<VekEditorPageState> m_page;
    QList<QMetaObject::Connection> m_pageConnections;
    int m_port = 4010;
    mock::MockServer m_server;
    MockLogModel m_log{mock::MockServer::logCapacity};
    QTimer m_follow;
    // What is served: the page's contracts, and the examples known for each by contract id.
    QList<Contract> m_contracts;
    QHash<QString, QList<ContractExample>> m_examples;
    // The page's scope being served, and a serial that tells fetches for an older scope apart.
    std::optional<QString> m_scope;
    quint64 m_scopeSerial = 0;
    QString m_servedScope;
    QString m_portNote;
    bool m_logCollapsed = false;
};

} // namespace vek

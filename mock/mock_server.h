#pragma once

#include "backend/records/contract_with_examples.h"
#include "mock/mock_log_entry.h"
#include "mock/mock_server_options.h"

#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <mutex>

namespace vek::mock {

class MockHttpEngine;

// A local HTTP server that answers with the examples of one scope's contracts: the face the
// window's "Servir exemplos" panel and the `varnholt-vek mock` command use. Lives on the UI
// thread; the serving happens on threads of its own, and neither side ever waits for the other.
//
//     MockServer server;
//     server.setScope(contracts);                 // before or after start, as often as needed
//     if (!server.start())                        // 127.0.0.1:4010, or the next free port
//         show(server.errorText());
//     connect(&server, &MockServer::logged, ...); // batches of new entries, on this thread
//     server.stop();                              // also done by the destructor
//
// What is served is only what setScope was given: no file, key or token is ever read. Routing
// and the choice of example are MockRouteTable's; the limits are MockHttpEngine's.
class MockServer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(int port READ port NOTIFY runningChanged)
    Q_PROPERTY(QString url READ url NOTIFY runningChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The routes of the scope being served: one per contract that answers somewhere.
    Q_PROPERTY(int routeCount READ routeCount NOTIFY scopeServed)

public:
    // The log keeps this many entries, the newest; older ones are dropped, also before they
    // reach this thread when it is busy.
    static constexpr int logCapacity = 500;

    explicit MockServer(QObject *parent = nullptr);
    ~MockServer() override;

    // Listens with these options, stopping first if running. False when the address is not a
    // loopback one or no port could be had; errorText then says why, in Portuguese.
    bool start(const MockServerOptions &options = {});
    void stop();

    // Replaces what is served, without a restart. The route table is built on the thread pool
    // (tens of milliseconds for 10,000 contracts, bench/mock_bench) and swapped in atomically;
    // scopeServed() says when: from then on every request gets the new contracts, while a
    // request already being answered finishes with the old ones. When scopes follow each other
    // quickly, only the newest is served. Each contract answers with the examples given with it.
    void setScope(const QList<ContractWithExamples> &contracts);

    bool isRunning() const;
    int port() const;    // 0 when stopped
    QString url() const; // "http://127.0.0.1:4010", "http://[::1]:4011"; empty when stopped
    QString errorText() const { return m_errorText; }
    int routeCount() const { return m_routeCount; }

    // The last logCapacity entries, oldest first.
    const QList<MockLogEntry> &log() const { return m_log; }
    void clearLog();

signals:
    void runningChanged();
    // The scope last given to setScope is the one being served.
    void scopeServed();
    void errorTextChanged();
    // New entries, oldest first, delivered on this object's thread a batch at a time.
    void logged(const QList<MockLogEntry> &entries);

private:
    // Filled by the serving threads, emptied by this one: each holds the lock only to push or
    // to take the whole queue, never while doing anything else.
    struct LogQueue
    {
        std::mutex mutex;
        std::deque<MockLogEntry> entries;
    };

    void takeLog();
    void rebuildTable();
    void setErrorText(const QString &text);

    // Which build of the route table is being served, shared with the builds on the thread pool:
    // a build that finishes after a newer one was swapped in is thrown away.
    struct Builds
    {
        std::mutex mutex;
        quint64 served = 0;
    };

    LogQueue m_queue;
    // After the queue: stopped before the queue goes. Shared with builds still running.
    std::shared_ptr<MockHttpEngine> m_engine;
    std::shared_ptr<Builds> m_builds = std::make_shared<Builds>();
    quint64 m_generation = 0;
    QString m_host;
    QString m_graphqlPath = QStringLiteral("/graphql");
    QList<ContractWithExamples> m_contracts;
    QList<MockLogEntry> m_log;
    QString m_errorText;
    int m_routeCount = 0;
};

} // namespace vek::mock

#pragma once

#include "backend/records/contract.h"
#include "backend/records/contract_example.h"
#include "backend/records/sync_result.h"
#include "backend/records/sync_target.h"
#include "backend/records/vek_project.h"
#include "backend/records/vek_session.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace vek {

namespace graphql {
struct RawAnswer;
}

// The GraphQL client of varnholt_bff for one workspace: an immutable value, cheap to copy.
// A client made with only a base URL and key can sign in; withSession() binds it to the
// session for everything else. Every operation is one POST of baseUrl + "/graphql".
//
// Operations may be started and the client dropped before they finish: each operation keeps
// its own copy of the client until it completes. The network manager is not the client's: it
// belongs to whoever made it (the application's, see application_network.h, unless a test hands
// in its own) and must outlive the operations. Each operation owns its reply and deletes it when
// it ends, however it ends. An answer that grows past maxAnswerBytes, or from which nothing
// arrives for the idle period, ends the operation with a TransportFailure (see reply_watch.h).
// Failures are thrown as vek::Failure (see failure.h) out of the co_await.
class VekClient
{
    Q_GADGET
    QML_VALUE_TYPE(vekClient)
    Q_PROPERTY(QString baseUrl READ baseUrl CONSTANT)
    Q_PROPERTY(bool isBound READ isBound CONSTANT)

public:
    // Only there so QML and QVariant can hold a client; it has no base URL and so cannot reach
    // anything.
    VekClient();
    // Without an HTTP client the client uses the application's network manager.
    VekClient(QString baseUrl, QString varnholtKey, std::optional<QString> corporationId = {},
              std::optional<QString> authToken = {}, QNetworkAccessManager *httpClient = nullptr);

    const QString &baseUrl() const { return m_baseUrl; }
    const QString &varnholtKey() const { return m_varnholtKey; }
    const std::optional<QString> &corporationId() const { return m_corporationId; }
    const std::optional<QString> &authToken() const { return m_authToken; }
    // Null once the manager is gone; an operation then fails without sending anything.
    QNetworkAccessManager *httpClient() const;
    // Whether the client carries a session token (it came from withSession()).
    bool isBound() const { return m_authToken.has_value(); }
    // How long an operation waits while no byte of its answer arrives before it fails
    // (defaultIdleTimeout, see reply_watch.h, unless set otherwise).
    std::chrono::milliseconds idleTimeout() const { return m_idleTimeout; }

    // Same base URL, key, network manager and idle period; the session's corporation and token.
    VekClient withSession(const VekSession &session) const;
    // The same client with another idle period.
    VekClient withIdleTimeout(std::chrono::milliseconds idleTimeout) const;

    // The password goes out exactly as given, surrounding blanks included.
    QCoro::Task<VekSession> login(QString email, QString password) const;

    QCoro::Task<QList<VekProject>> getProjects() const;
    // global: the contracts common to all projects (a given projectId is then not sent);
    // projectId: that project's; neither: whatever the backend gives for no selection.
    QCoro::Task<QList<Contract>> getContracts(std::optional<QString> projectId = {},
                                              bool global = false) const;
    QCoro::Task<Contract> createContract(Contract contract) const;
    QCoro::Task<Contract> updateContract(QString id, Contract contract) const;
    QCoro::Task<> deleteContract(QString id) const;

    QCoro::Task<QList<ContractExample>> getExamples(QString contractId) const;
    // The examples of several contracts in one request, each list asked for under an alias of its
    // own: reading a whole scope then costs a request per hundred contracts rather than one each.
    // The lists come in the order of the ids; no ids, no request.
    QCoro::Task<QList<QList<ContractExample>>> getExamplesOf(QList<QString> contractIds) const;
    QCoro::Task<ContractExample> createExample(QString contractId, ContractExample example) const;
    QCoro::Task<ContractExample> updateExample(QString contractId, QString exampleId,
                                               ContractExample example) const;
    QCoro::Task<> deleteExample(QString contractId, QString exampleId) const;

    QCoro::Task<QList<SyncTarget>> getSyncTargets(QString projectId) const;
    QCoro::Task<SyncTarget> createSyncTarget(SyncTarget target, std::optional<QString> authHeaderName,
                                             std::optional<QString> authHeaderValue) const;
    QCoro::Task<> deleteSyncTarget(QString id) const;
    // A failed run is a SyncResult that is not a success, not a thrown failure.
    QCoro::Task<SyncResult> runSync(QString syncTargetId) const;

private:
    using Json = nlohmann::ordered_json;
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    // The headers of every request, in the order they are sent.
    Headers headers() const;

    // One request; answers with the HTTP answer, unread. Static and by value so that the
    // coroutine owns everything it touches, whatever happens to the client that started it.
    static QCoro::Task<graphql::RawAnswer> post(VekClient client, QString query, Json variables);

    template <typename Record>
    static QCoro::Task<QList<Record>> fetchList(VekClient client, QString query, Json variables,
                                                const char *member);
    template <typename Record>
    static QCoro::Task<Record> fetchObject(VekClient client, QString query, Json variables,
                                           const char *member);
    static QCoro::Task<> send(VekClient client, QString query, Json variables);

    QString m_baseUrl;
    QString m_varnholtKey;
    std::optional<QString> m_corporationId;
    std::optional<QString> m_authToken;
    // Held as a QObject so that this header need not pull in the network headers.
    QPointer<QObject> m_http;
    std::chrono::milliseconds m_idleTimeout;
};

} // namespace vek

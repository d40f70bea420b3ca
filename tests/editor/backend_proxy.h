#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <functional>
#include <map>
#include <optional>

// An HTTP server on 127.0.0.1 in front of the local backend, for tests that need an answer late
// or a failure the real backend does not give. Every call goes through to the backend at once,
// so the backend acts as usual; the answers of calls the test holds are kept back until
// release(), and calls the test fails get a scripted answer instead of going through.
class BackendProxy : public QAbstractHttpServer
{
public:
    // One GraphQL call as it arrived.
    struct Call
    {
        QString field; // the document's first field: "projects", "contracts", "createContract", ...
        QJsonObject variables;
    };
    using Match = std::function<bool(const Call &)>;

    struct Answer
    {
        int status = 200;
        QByteArray body;
    };

    explicit BackendProxy(QString upstreamBaseUrl);

    bool start();
    QString baseUrl() const;

    // Calls of this field (and, when given, with this variable at this value).
    static Match field(const QString &name);
    static Match fieldWith(const QString &name, const QString &variable, const QJsonValue &value);
    // A GraphQL error answer, which the client reports as "Exception: " + message.
    static Answer graphqlError(const QString &message);

    // From now on, the answers of matching calls are held.
    void holdWhere(Match match) { m_hold = std::move(match); }
    void stopHolding() { m_hold = {}; }
    // From now on, matching calls get this answer and never reach the backend.
    void failWhere(Match match, Answer answer);
    void stopFailing() { m_fail = {}; }
    // From now on, matching calls go through, but the backend seems to die while answering:
    // the status line, the headers and half of the body go out, then the connection closes.
    void cutWhere(Match match) { m_cut = std::move(match); }

    // Calls whose answer is held (arrived or still on its way from the backend).
    int heldCount(const Match &match = {}) const;
    // Lets the held answers of matching calls (all when no match is given) go out.
    void release(const Match &match = {});
    // Lets only the held answer of the earliest matching call go out.
    void releaseEarliest(const Match &match = {});
    // Calls whose answer has not been written yet.
    int unanswered() const { return int(m_pending.size()); }

    int countOf(const Match &match) const;

    QList<Call> calls; // every call, in arrival order

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    struct Pending
    {
        // Written to directly: an answer may go out long after the request was handled.
        QPointer<QTcpSocket> socket;
        Call call;
        bool held = false;
        bool cut = false;
        std::optional<Answer> answer;
    };

    static void write(QTcpSocket *socket, const Answer &answer, bool cut = false);
    void answerArrived(int id, Answer answer);

    QString m_upstream;
    quint16 m_port = 0;
    QNetworkAccessManager m_network;
    Match m_hold;
    Match m_fail;
    Match m_cut;
    Answer m_failAnswer;
    int m_nextId = 0;
    std::map<int, Pending> m_pending;
};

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
#include <memory>
#include <optional>
#include <utility>

// An HTTP server on 127.0.0.1 whose answers a test decides, for what a real server does not do on
// demand: odd statuses and bodies, answers held back or given out of order, a connection that
// dies mid-answer. Every request is recorded as it arrived.
//
// Where an answer comes from, first match wins: the script, when it gives one, and that answer
// goes out at once; else the upstream server when one was named (the server is then a proxy in
// front of it, and that server acts as usual); else the answer set with setAnswer(). Those last
// two can be held back until the test releases them or answers the request itself, or cut off.
class ScriptedServer : public QAbstractHttpServer
{
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QList<std::pair<QByteArray, QByteArray>> headers; // in the order received
        QByteArray body;
        // A GraphQL request's parts (empty for other bodies); field is the document's first
        // field: "projects", "contracts", "createContract", "runSync", ...
        QString query;
        QJsonObject variables;
        QString field;

        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    struct Answer
    {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        QByteArray location; // sent as Location when not empty (redirects)
    };

    using Match = std::function<bool(const Request &)>;
    // An answer for the request, or none to leave it to the upstream server or the set answer.
    using Script = std::function<std::optional<Answer>(const Request &)>;

    ScriptedServer() = default;
    // A proxy in front of the server at upstreamBaseUrl: requests go through to it at once.
    explicit ScriptedServer(QString upstreamBaseUrl);

    // Listens on a free port; false when it cannot.
    bool start();
    quint16 port() const { return m_port; }
    QString baseUrl() const;

    void setAnswer(Answer answer) { m_answer = std::move(answer); }
    void setScript(Script script) { m_script = std::move(script); }
    // From now on, matching requests get this answer and never reach the upstream server.
    void failWhere(Match match, Answer answer);
    void stopFailing() { m_script = {}; }

    // From now on, the answers of matching requests (all of them with setHolding) are held, unless
    // the script answers them.
    void holdWhere(Match match) { m_hold = std::move(match); }
    void stopHolding() { m_hold = {}; }
    void setHolding(bool holding);
    // From now on, the answers of matching requests break off: the status line, the headers and
    // half of the body go out, then the connection closes, as when a server dies while answering.
    void cutWhere(Match match) { m_cut = std::move(match); }

    // Requests whose answer is held (arrived, or still on its way from upstream).
    int heldCount(const Match &match = {}) const;
    // The i-th held request, in arrival order.
    const Request &held(int i) const;
    // Answers the i-th held request with this answer in place of whatever it would have had.
    void answerHeld(int i, const Answer &answer);
    // Lets the held answers of matching requests (all when no match is given) go out; those still
    // on their way from upstream go out when they arrive.
    void release(const Match &match = {});
    // Lets only the held answer of the earliest matching request go out.
    void releaseEarliest(const Match &match = {});
    // Requests whose answer has not been written yet.
    int unanswered() const { return int(m_pending.size()); }
    int countOf(const Match &match) const;

    // GraphQL requests of this field (and, when given, with this variable at this value).
    static Match field(const QString &name);
    static Match fieldWith(const QString &name, const QString &variable, const QJsonValue &value);
    // A GraphQL error answer, which the client reports as "Exception: " + message.
    static Answer graphqlError(const QString &message);

    QList<Request> requests; // every request, in arrival order

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    struct Pending
    {
        // Written to directly: an answer may go out long after the request was handled, when the
        // client may have gone.
        QPointer<QTcpSocket> socket;
        Request request;
        bool held = false;
        bool cut = false;
        std::optional<Answer> answer; // none yet while upstream has not answered
    };

    static void write(QTcpSocket *socket, const Answer &answer, bool cut = false);
    void answerArrived(int id, Answer answer);
    void sendReady(const std::function<bool(Pending &)> &choose, bool onlyFirst);
    std::map<int, Pending>::iterator heldAt(int i);

    QString m_upstream;
    quint16 m_port = 0;
    std::unique_ptr<QNetworkAccessManager> m_network; // for the upstream server only
    Answer m_answer;
    Script m_script;
    Match m_hold;
    Match m_cut;
    int m_nextId = 0;
    std::map<int, Pending> m_pending; // by arrival
};

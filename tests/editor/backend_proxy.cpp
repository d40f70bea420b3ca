/*
 * Each request is recorded, then either answered at once with the scripted failure or entered in
 * m_pending under a rising id and posted to the backend. When the reply comes, answerArrived()
 * writes it to the client's socket, or stores it in the entry if the call is still held. release()
 * and releaseEarliest() clear the held mark and write what has already arrived. An entry leaves
 * the map as its answer is written. Rules are tested only when a call arrives, so they must be set
 * before it.
 */
#include "backend_proxy.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace {

// The first brace followed by a name decides, so an operation name is passed over: "mutation
// Add($n: Int) { createContract(n: $n) }" gives "createContract". Text with no such brace gives an
// empty string.
QString firstField(const QString &query)
{
    static const QRegularExpression pattern(QStringLiteral("\\{\\s*([A-Za-z_][A-Za-z0-9_]*)"));
    const QRegularExpressionMatch match = pattern.match(query);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

BackendProxy::BackendProxy(QString upstreamBaseUrl) : m_upstream(std::move(upstreamBaseUrl))
{}

bool BackendProxy::start()
{
    // With no port given the system picks a free one, and 0 means failure. baseUrl() is usable
    // only after this has succeeded.
    m_port = listen(QHostAddress::LocalHost);
    return m_port != 0;
}

QString BackendProxy::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

BackendProxy::Match BackendProxy::field(const QString &name)
{
    return [name](const Call &call) { return call.field == name; };
}

BackendProxy::Match BackendProxy::fieldWith(const QString &name, const QString &variable,
                                            const QJsonValue &value)
{
    return [=](const Call &call) { return call.field == name && call.variables.value(variable) == value; };
}

BackendProxy::Answer BackendProxy::graphqlError(const QString &message)
{
    const QJsonObject error{{QStringLiteral("message"), message}};
    const QJsonObject body{{QStringLiteral("errors"), QJsonArray{error}},
                           {QStringLiteral("data"), QJsonValue()}};
    return Answer{200, QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

void BackendProxy::failWhere(Match match, Answer answer)
{
    m_fail = std::move(match);
    m_failAnswer = std::move(answer);
}

int BackendProxy::heldCount(const Match &match) const
{
    int count = 0;
    for (const auto &[id, pending] : m_pending) {
        if (pending.held && (!match || match(pending.call)))
            ++count;
    }
    return count;
}

void BackendProxy::release(const Match &match)
{
    // Ids are collected first because extracting an entry inside the loop would invalidate its
    // iterator. With calls 3 and 5 held and only 5 answered, 5 is written now; 3 just loses its
    // mark and goes out from answerArrived().
    QList<int> ready;
    for (auto &[id, pending] : m_pending) {
        if (!pending.held || (match && !match(pending.call)))
            continue;
        pending.held = false;
        if (pending.answer)
            ready.append(id);
    }
    for (int id : ready) {
        auto node = m_pending.extract(id);
        write(node.mapped().socket, *node.mapped().answer, node.mapped().cut);
    }
}

void BackendProxy::releaseEarliest(const Match &match)
{
    // The map is ordered by id, so the first match is the earliest to arrive. The search ends
    // there even when its answer has not come yet.
    for (auto &[id, pending] : m_pending) {
        if (!pending.held || (match && !match(pending.call)))
            continue;
        pending.held = false;
        if (pending.answer) {
            auto node = m_pending.extract(id);
            write(node.mapped().socket, *node.mapped().answer, node.mapped().cut);
        }
        return;
    }
}

int BackendProxy::countOf(const Match &match) const
{
    int count = 0;
    for (const Call &call : calls) {
        if (match(call))
            ++count;
    }
    return count;
}

bool BackendProxy::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
    Call call{firstField(body.value(QStringLiteral("query")).toString()),
              body.value(QStringLiteral("variables")).toObject()};
    calls.append(call);

    // A failure rule wins over holding and cutting. The call is already in calls, so countOf()
    // counts it too.
    if (m_fail && m_fail(call)) {
        write(socket, m_failAnswer);
        return true;
    }

    const int id = m_nextId++;
    const bool held = m_hold && m_hold(call);
    const bool cut = m_cut && m_cut(call);
    m_pending.emplace(id, Pending{socket, call, held, cut, std::nullopt});

    QNetworkRequest forward(QUrl(m_upstream + request.url().path()));
    for (const auto &[name, value] : request.headers()) {
        const QByteArray lower = name.toLower();
        // These headers belong to the client's own connection; the request to the backend gets its
        // own.
        if (lower != "host" && lower != "content-length" && lower != "connection")
            forward.setRawHeader(name, value);
    }
    QNetworkReply *reply = m_network.post(forward, request.body());
    QObject::connect(reply, &QNetworkReply::finished, this, [this, reply, id] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answerArrived(id, Answer{status, reply->readAll()});
    });
    return true;
}

void BackendProxy::answerArrived(int id, Answer answer)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    if (it->second.held) {
        it->second.answer = std::move(answer);
        return;
    }
    auto node = m_pending.extract(it);
    write(node.mapped().socket, answer, node.mapped().cut);
}

void BackendProxy::write(QTcpSocket *socket, const Answer &answer, bool cut)
{
    if (!socket)
        return;
    const QByteArray reason = answer.status == 200 ? QByteArrayLiteral("OK") : QByteArrayLiteral("Status");
    QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason + "\r\n";
    response += "Content-Type: application/json\r\n";
    // The full size is stated even for a cut answer: of a 100-byte body only 50 bytes go out, so
    // the client can tell that the rest is missing.
    response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    response += cut ? answer.body.left(answer.body.size() / 2) : answer.body;
    socket->write(response);
    if (cut)
        socket->disconnectFromHost(); // after what was written has gone out
}

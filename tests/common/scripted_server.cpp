/*
 * Answers HTTP requests by writing the response bytes to the socket itself, at once or later.
 * handleRequest() records each request, then writes its answer or files it in m_pending under a
 * rising id. answerArrived(), answerHeld() and sendReady() take an entry out of that map before
 * writing, so whichever comes first answers and the others no longer find it. Entries that wait
 * only for upstream sit in the same map, which is why counting and indexing go by the held flag
 * and not by the map's size.
 */
#include "common/scripted_server.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString firstField(const QString &query)
{
    // Takes the first name after an opening brace: "query Q { projects { id } }" gives "projects".
    // With an alias, as in "{ a: projects }", it gives the alias "a".
    static const QRegularExpression pattern(QStringLiteral("\\{\\s*([A-Za-z_][A-Za-z0-9_]*)"));
    const QRegularExpressionMatch match = pattern.match(query);
    return match.hasMatch() ? match.captured(1) : QString();
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QByteArrayLiteral("GET");
    case QHttpServerRequest::Method::Post:
        return QByteArrayLiteral("POST");
    default:
        return QByteArrayLiteral("OTHER");
    }
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return QByteArrayLiteral("OK");
    case 301:
        return QByteArrayLiteral("Moved Permanently");
    case 302:
        return QByteArrayLiteral("Found");
    case 307:
        return QByteArrayLiteral("Temporary Redirect");
    case 308:
        return QByteArrayLiteral("Permanent Redirect");
    case 401:
        return QByteArrayLiteral("Unauthorized");
    case 403:
        return QByteArrayLiteral("Forbidden");
    case 404:
        return QByteArrayLiteral("Not Found");
    case 500:
        return QByteArrayLiteral("Internal Server Error");
    default:
        return QByteArrayLiteral("Status");
    }
}

} // namespace

QByteArray ScriptedServer::Request::header(const QByteArray &name) const
{
    // HTTP header names ignore case. Of a repeated header the first value wins; a missing one
    // reads the same as an empty one, and hasHeader() tells them apart.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool ScriptedServer::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

ScriptedServer::ScriptedServer(QString upstreamBaseUrl)
    : m_upstream(std::move(upstreamBaseUrl)), m_network(std::make_unique<QNetworkAccessManager>())
{}

bool ScriptedServer::start()
{
    // Without a port argument the system picks a free one; listen() returns 0 on failure.
    m_port = listen(QHostAddress::LocalHost);
    return m_port != 0;
}

QString ScriptedServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void ScriptedServer::failWhere(Match match, Answer answer)
{
    // Takes the place of a script given to setScript(), as both use m_script. The captures are
    // copies, so the caller's objects need not outlive the call.
    m_script = [match = std::move(match), answer = std::move(answer)](const Request &request) {
        return match(request) ? std::optional<Answer>(answer) : std::nullopt;
    };
}

void ScriptedServer::setHolding(bool holding)
{
    // Replaces a condition set with holdWhere(). Turning it off affects later requests only: those
    // already held stay so until released or answered.
    if (holding)
        m_hold = [](const Request &) { return true; };
    else
        m_hold = {};
}

ScriptedServer::Match ScriptedServer::field(const QString &name)
{
    return [name](const Request &request) { return request.field == name; };
}

ScriptedServer::Match ScriptedServer::fieldWith(const QString &name, const QString &variable,
                                                const QJsonValue &value)
{
    // A variable the request did not send reads as undefined, which is not equal to a JSON null.
    return [=](const Request &request) {
        return request.field == name && request.variables.value(variable) == value;
    };
}

ScriptedServer::Answer ScriptedServer::graphqlError(const QString &message)
{
    const QJsonObject error{{QStringLiteral("message"), message}};
    const QJsonObject body{{QStringLiteral("errors"), QJsonArray{error}},
                           {QStringLiteral("data"), QJsonValue()}};
    // Status 200, since a GraphQL error is told in the body and not by the HTTP status.
    return Answer{200, "application/json", QJsonDocument(body).toJson(QJsonDocument::Compact), {}};
}

int ScriptedServer::heldCount(const Match &match) const
{
    int count = 0;
    for (const auto &[id, pending] : m_pending) {
        if (pending.held && (!match || match(pending.request)))
            ++count;
    }
    return count;
}

std::map<int, ScriptedServer::Pending>::iterator ScriptedServer::heldAt(int i)
{
    int seen = 0;
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        // seen advances on held entries only: with ids 4 (held), 5 (not held) and 6 (held), i = 1
        // gives id 6.
        if (it->second.held && seen++ == i)
            return it;
    }
    qFatal("no held request number %d: %d are held", i, seen);
}

const ScriptedServer::Request &ScriptedServer::held(int i) const
{
    // The reference points into the pending entry, so it is valid only until that request is
    // answered.
    return const_cast<ScriptedServer *>(this)->heldAt(i)->second.request;
}

void ScriptedServer::answerHeld(int i, const Answer &answer)
{
    // Later held requests move up by one: after answering number 0, the former number 1 is number
    // 0. If upstream's reply is still on its way, answerArrived() finds no entry and drops it.
    auto node = m_pending.extract(heldAt(i));
    write(node.mapped().socket, answer, node.mapped().cut);
}

void ScriptedServer::sendReady(const std::function<bool(Pending &)> &choose, bool onlyFirst)
{
    // Ids are gathered first and extracted afterwards, because removing an entry inside the loop
    // would invalidate its iterator.
    QList<int> ready;
    for (auto &[id, pending] : m_pending) {
        if (!pending.held || !choose(pending))
            continue;
        // For an entry without an answer yet, clearing the flag is the whole release:
        // answerArrived() then writes the answer as soon as it comes.
        pending.held = false;
        if (pending.answer)
            ready.append(id);
        // Stops at the first match even when its answer has not arrived, so a later request is not
        // released in its place.
        if (onlyFirst)
            break;
    }
    for (int id : ready) {
        auto node = m_pending.extract(id);
        write(node.mapped().socket, *node.mapped().answer, node.mapped().cut);
    }
}

void ScriptedServer::release(const Match &match)
{
    sendReady([&](Pending &pending) { return !match || match(pending.request); }, false);
}

void ScriptedServer::releaseEarliest(const Match &match)
{
    sendReady([&](Pending &pending) { return !match || match(pending.request); }, true);
}

int ScriptedServer::countOf(const Match &match) const
{
    // Unlike in heldCount() and release(), match must be set: calling an empty std::function
    // throws.
    return int(std::count_if(requests.begin(), requests.end(), match));
}

bool ScriptedServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Request arrived{methodName(request.method()), request.url().path(), request.headers(), request.body(), {}, {}, {}};
    // A body that is not a JSON object gives an empty object here, and so an empty query,
    // variables and field.
    const QJsonObject json = QJsonDocument::fromJson(arrived.body).object();
    arrived.query = json.value(QLatin1String("query")).toString();
    arrived.variables = json.value(QLatin1String("variables")).toObject();
    arrived.field = firstField(arrived.query);
    // Recorded before the script runs, so a script that calls countOf() already counts this
    // request.
    requests.append(arrived);

    // The script's answers go out at once; holding and cutting are for the others.
    if (std::optional<Answer> scripted = m_script ? m_script(arrived) : std::nullopt) {
        write(socket, *scripted);
        return true;
    }
    const bool forward = bool(m_network);
    const std::optional<Answer> answer = forward ? std::nullopt : std::optional<Answer>(m_answer);
    const bool held = m_hold && m_hold(arrived);
    const bool cut = m_cut && m_cut(arrived);
    if (!held && answer) {
        write(socket, *answer, cut);
        return true;
    }
    // Rising ids keep the map in arrival order, on which heldAt() and releaseEarliest() rely.
    const int id = m_nextId++;
    m_pending.emplace(id, Pending{socket, arrived, held, cut, answer});
    // Without an upstream server, a request gets this far only when held; its answer is already
    // stored and waits for release.
    if (!forward)
        return true;

    QNetworkRequest onward(QUrl(m_upstream + arrived.path));
    for (const auto &[name, value] : arrived.headers) {
        // These three belong to the client's connection to this server; the onward request gets
        // its own.
        const QByteArray lower = name.toLower();
        if (lower != "host" && lower != "content-length" && lower != "connection")
            onward.setRawHeader(name, value);
    }
    QNetworkReply *reply = m_network->post(onward, arrived.body);
    // The lambda keeps the id and not an iterator, since the test may have answered and removed
    // the entry by then.
    QObject::connect(reply, &QNetworkReply::finished, this, [this, reply, id] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answerArrived(id, Answer{status, "application/json", reply->readAll(), {}});
    });
    return true;
}

void ScriptedServer::answerArrived(int id, Answer answer)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return; // answered by the test meanwhile
    // Still held: the answer is kept in the entry for sendReady() to write.
    if (it->second.held) {
        it->second.answer = std::move(answer);
        return;
    }
    auto node = m_pending.extract(it);
    write(node.mapped().socket, answer, node.mapped().cut);
}

void ScriptedServer::write(QTcpSocket *socket, const Answer &answer, bool cut)
{
    // The QPointer is null once the socket has been deleted.
    if (!socket)
        return;
    QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    if (!answer.contentType.isEmpty())
        response += "Content-Type: " + answer.contentType + "\r\n";
    if (!answer.location.isEmpty())
        response += "Location: " + answer.location + "\r\n";
    // The length is that of the full body even when cut: of 10 bytes announced, 5 are sent before
    // the connection closes, so the client can tell that the answer broke off.
    response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    response += cut ? answer.body.left(answer.body.size() / 2) : answer.body;
    socket->write(response);
    if (cut)
        socket->disconnectFromHost(); // after what was written has gone out
}

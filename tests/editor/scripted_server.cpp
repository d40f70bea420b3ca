/*
 * Listens on the loopback address, logs each incoming request, then replies from one shared
 * scripted answer or parks the responder for later. Both handleRequest and release send through
 * write, which reads the answer at the moment of sending, so a held request gets the answer set
 * last before its release. The base URL is usable only after start has succeeded, since it is
 * built from the port stored there.
 */
#include "scripted_server.h"

#include <QHostAddress>
#include <QHttpServerRequest>

QByteArray ScriptedServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Tells a header sent with an empty value from one not sent at all; header() gives an empty array
// for both.
bool ScriptedServer::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool ScriptedServer::start()
{
    m_port = listen(QHostAddress::LocalHost);
    return m_port != 0;
}

QString ScriptedServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void ScriptedServer::release()
{
    auto held = std::move(m_held);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly before later
    // requests are held in it.
    m_held.clear();
    for (auto &responder : held)
        write(responder);
}

bool ScriptedServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QByteArray method = request.method() == QHttpServerRequest::Method::Post ? QByteArrayLiteral("POST")
                              : request.method() == QHttpServerRequest::Method::Get
                                  ? QByteArrayLiteral("GET")
                                  : QByteArrayLiteral("OTHER");
    // Recorded before the holding check, so a held request already shows in requests. The path
    // leaves out the query string.
    requests.append(Request{method, request.url().path(), request.headers(), request.body()});
    QHttpServerResponder responder = makeResponder(request, socket);
    if (m_holding)
        m_held.push_back(std::move(responder));
    else
        write(responder);
    return true;
}

void ScriptedServer::write(QHttpServerResponder &responder) const
{
    responder.writeStatusLine(QHttpServerResponder::StatusCode(m_answer.status));
    if (!m_answer.contentType.isEmpty())
        responder.writeHeader(QByteArrayLiteral("Content-Type"), m_answer.contentType);
    if (!m_answer.location.isEmpty())
        responder.writeHeader(QByteArrayLiteral("Location"), m_answer.location);
    responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(m_answer.body.size()));
    responder.writeBody(m_answer.body);
}

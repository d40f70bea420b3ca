/*
 * Blocking socket traffic for one client connection: bytes are written out, then an answer is read
 * back, first the head and then the body. A wait lasts up to five seconds, and one that fails
 * while reading ends the read with nullopt. Bytes not yet read stay in the socket for the next
 * read, so several exchanges can follow one another once open() has succeeded.
 */
#include "http_exchange.h"

#include <QDeadlineTimer>

bool HttpExchange::open(quint16 port, const QHostAddress &host)
{
    m_socket.connectToHost(host, port);
    return m_socket.waitForConnected(5000);
}

void HttpExchange::send(const QByteArray &bytes)
{
    m_socket.write(bytes);
    while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(5000)) {
    }
}

std::optional<HttpExchange::Reply> HttpExchange::ask(const QByteArray &request)
{
    send(request);
    return read();
}

bool HttpExchange::waitForBytes()
{
    return m_socket.bytesAvailable() > 0 || m_socket.waitForReadyRead(5000);
}

std::optional<HttpExchange::Reply> HttpExchange::read()
{
    QByteArray head;
    while (!head.endsWith("\r\n\r\n")) {
        if (!waitForBytes())
            return std::nullopt;
        // One byte at a time, so the loop stops right at the blank line and leaves the body in the
        // socket.
        head += m_socket.read(1);
    }
    Reply reply;
    const QList<QByteArray> lines = head.trimmed().split('\n');
    const QList<QByteArray> statusLine = lines.value(0).split(' ');
    reply.status = statusLine.value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            reply.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // Without a Content-Length the body counts as empty and nothing more is waited for.
    qsizetype length = reply.headers.value("content-length", "0").toLongLong();
    while (reply.body.size() < length) {
        if (!waitForBytes())
            return std::nullopt;
        reply.body += m_socket.read(length - reply.body.size());
    }
    return reply;
}

bool HttpExchange::waitForClose()
{
    QDeadlineTimer deadline(5000);
    while (m_socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        m_socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        // What still arrives is dropped; only the change of state matters here.
        m_socket.readAll();
    }
    return m_socket.state() != QAbstractSocket::ConnectedState;
}

QByteArray HttpExchange::request(const QByteArray &method, const QByteArray &target,
                                 const QByteArray &headers, const QByteArray &body)
{
    QByteArray bytes = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
    if (!body.isEmpty() || method == "POST")
        bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return bytes + "\r\n" + body;
}

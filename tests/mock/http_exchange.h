#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QTcpSocket>

#include <optional>

// One client connection to a server under test, speaking HTTP/1.1 byte for byte: requests go out
// exactly as written (oversized heads, a Prefer header on one request and not the next on the
// same connection), and answers are read whole, head and Content-Length body. Blocking, for
// servers that run on threads of their own.
class HttpExchange
{
public:
    struct Reply
    {
        int status = 0;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    bool open(quint16 port, const QHostAddress &host = QHostAddress::LocalHost);
    // Sends the bytes and reads one answer; none when the connection closed or went quiet first.
    std::optional<Reply> ask(const QByteArray &request);
    std::optional<Reply> read();
    void send(const QByteArray &bytes);
    // True when the server closes the connection within a few seconds.
    bool waitForClose();
    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void close() { m_socket.abort(); }

    // "GET /x HTTP/1.1" with Host, the extra header lines and, when given, a body with its length.
    static QByteArray request(const QByteArray &method, const QByteArray &target,
                              const QByteArray &headers = {}, const QByteArray &body = {});

private:
    bool waitForBytes();
    QTcpSocket m_socket;
};

/*
 * Accepts loopback connections, cuts the incoming bytes into requests, records them and writes the
 * reply that m_reply selects. Each connection keeps its own buffer inside its readyRead handler,
 * so a request may arrive split over several reads, or several in one. The endless replies are
 * driven by bytesWritten: what the client takes makes room for stream() to write more.
 * RawHttpServerThread builds its server inside run(), and a semaphore holds start() back until the
 * port is known, so call baseUrl() after start().
 */
#include "tests/backend/raw_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace {

// The value of Content-Length in a request head, 0 when there is none.
qsizetype contentLength(const QByteArray &head)
{
    // Splitting at '\n' leaves a '\r' at the line ends, which trimmed() takes off with the blanks.
    // The first matching line wins, and a value that is no number gives 0.
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed().toLongLong();
    }
    return 0;
}

} // namespace

bool RawHttpServer::start()
{
    return listen(QHostAddress::LocalHost);
}

// Every request gets the same answer: the tests read what was sent, not what came back.
const QByteArray answer = [] {
    const QByteArray body = R"({"data":{"projects":[]}})";
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}();

// Keeps a few MiB on their way, no more, so that what was streamed is about what the client took.
void RawHttpServer::stream(QTcpSocket *socket)
{
    static const QByteArray project = R"({"id":"p","name":"Projeto sem fim"},)";
    // The 36 bytes of project fit 29127 times into 1 MiB, so a block is 1048572 bytes and ends on
    // a whole element. The chunked form states that size in hexadecimal, ffffc.
    static const QByteArray plainBlock = project.repeated((1 << 20) / project.size());
    static const QByteArray chunkedBlock =
        QByteArray::number(plainBlock.size(), 16) + "\r\n" + plainBlock + "\r\n";
    const QByteArray &block = m_reply == Reply::EndlessChunked ? chunkedBlock : plainBlock;
    // The limit is checked before a block is written, so streamed can pass it by less than one
    // block: a limit of 1500000 lets two plain blocks out, 2097144 bytes.
    while (socket->bytesToWrite() < 4 * block.size() && streamed < streamLimit &&
           socket->state() == QAbstractSocket::ConnectedState) {
        socket->write(block);
        streamed += block.size();
    }
    if (streamed >= streamLimit && socket->bytesToWrite() == 0)
        socket->disconnectFromHost();
}

QString RawHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

void RawHttpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    socket->setSocketDescriptor(descriptor);
    // Deferred deletion matters here: close() below can emit disconnected while the readyRead
    // handler of the same socket is still running.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer = QByteArray()]() mutable {
        buffer += socket->readAll();
        // Several requests may follow one another on a kept-alive connection.
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QByteArray head = buffer.left(headEnd);
            // A head of 60 bytes with Content-Length 5 needs 60 + 4 + 5 = 69 bytes. Until they are
            // there, the buffer is kept for the next readyRead.
            const qsizetype total = headEnd + 4 + contentLength(head);
            if (buffer.size() < total)
                return;
            requests.append({head.left(head.indexOf("\r\n")), head, buffer.mid(headEnd + 4, total - headEnd - 4)});
            buffer.remove(0, total);
            switch (m_reply) {
            case Reply::Answer:
                socket->write(answer);
                break;
            case Reply::CloseWithoutAnswer:
                socket->close();
                return;
            case Reply::Silent:
                break;
            case Reply::StallMidAnswer:
                // The part of the body sent is 21 bytes of the 100 announced, so the client is
                // left waiting for 79.
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n"
                    R"({"data":{"projects":[)");
                break;
            case Reply::Endless:
                // No length: the body would end where the connection does.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"
                              R"({"data":{"projects":[)");
                connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { stream(socket); });
                stream(socket);
                break;
            case Reply::EndlessChunked:
                // The chunk size 15 is hexadecimal: 21 bytes, the length of the JSON opening after
                // it.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                              "Transfer-Encoding: chunked\r\n\r\n15\r\n"
                              R"({"data":{"projects":[)"
                              "\r\n");
                connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { stream(socket); });
                stream(socket);
                break;
            case Reply::Trickle: {
                const qsizetype bodyStart = answer.indexOf("\r\n\r\n") + 4;
                socket->write(answer.left(bodyStart));
                // As a child of the socket, the timer goes with it when the client leaves early.
                // The 24 body bytes take about 2.4 seconds.
                auto *timer = new QTimer(socket);
                connect(timer, &QTimer::timeout, socket, [socket, timer, sent = bodyStart]() mutable {
                    socket->write(answer.mid(sent++, 1));
                    if (sent == answer.size())
                        timer->stop();
                });
                timer->start(100);
                break;
            }
            }
        }
    });
}

RawHttpServerThread::RawHttpServerThread(RawHttpServer::Reply reply, qint64 streamLimit)
    : m_reply(reply), m_streamLimit(streamLimit)
{}

// run() uses members of this object, so the thread has to end before they are destroyed.
RawHttpServerThread::~RawHttpServerThread()
{
    quit();
    wait();
}

bool RawHttpServerThread::start()
{
    QThread::start();
    m_listening.acquire();
    return m_port != 0;
}

QString RawHttpServerThread::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port.load());
}

void RawHttpServerThread::run()
{
    RawHttpServer server(m_reply);
    server.streamLimit = m_streamLimit;
    const bool listening = server.start();
    // Stored before release(), because start() reads m_port as soon as acquire() returns; 0 tells
    // it that listening failed.
    m_port = listening ? server.serverPort() : 0;
    m_streamed = &server.streamed;
    m_listening.release();
    if (listening)
        exec();
    // The server is destroyed when run() returns; with the pointer cleared, streamed() gives 0
    // from here on.
    m_streamed = nullptr;
}

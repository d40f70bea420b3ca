#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QSemaphore>
#include <QTcpServer>
#include <QThread>

#include <atomic>

class QTcpSocket;

// A plain TCP server on 127.0.0.1 that keeps each HTTP request exactly as its bytes arrived,
// request line included: QHttpServer hands over a parsed, normalised path, which hides what the
// client really wrote. It reads a whole request (head and Content-Length body), then answers it
// in one of the ways below: well, not at all, or in ways no well-behaved server answers.
class RawHttpServer : public QTcpServer
{
public:
    struct Request
    {
        QByteArray requestLine; // without the line break
        QByteArray head;        // request line and headers, up to the blank line
        QByteArray body;
    };

    enum class Reply
    {
        Answer,             // an empty project list
        CloseWithoutAnswer, // the connection closes without a word
        Silent,             // nothing ever comes, and the connection stays open
        StallMidAnswer,     // the head and a part of the body come, then nothing more
        Endless,            // a body that never ends, up to streamLimit bytes
        EndlessChunked,     // the same in chunks (Transfer-Encoding: chunked)
        Trickle,            // the answer of Answer, one byte of its body every tenth of a second
    };

    explicit RawHttpServer(Reply reply = Reply::Answer) : m_reply(reply) {}

    // Listens on a free port of 127.0.0.1; false when it cannot.
    bool start();
    QString baseUrl() const;

    QList<Request> requests;
    // Endless: the most body bytes written before the server stops by itself, and how many it
    // wrote (until the client went away, or the limit); read from any thread.
    qint64 streamLimit = 0;
    std::atomic<qint64> streamed = 0;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void stream(QTcpSocket *socket);

    Reply m_reply;
};

// A RawHttpServer on a thread of its own: it answers, as fast as the client takes, while the
// thread of the test is busy.
class RawHttpServerThread : public QThread
{
public:
    RawHttpServerThread(RawHttpServer::Reply reply, qint64 streamLimit);
    ~RawHttpServerThread() override;

    // Starts the thread and waits until the server listens; false when it cannot.
    bool start();
    QString baseUrl() const;
    // How much of an endless body the server wrote so far.
    qint64 streamed() const
    {
        const std::atomic<qint64> *counter = m_streamed.load();
        return counter ? counter->load() : 0;
    }

protected:
    void run() override;

private:
    RawHttpServer::Reply m_reply;
    qint64 m_streamLimit;
    QSemaphore m_listening;
    std::atomic<quint16> m_port = 0;
    std::atomic<std::atomic<qint64> *> m_streamed = nullptr;
};

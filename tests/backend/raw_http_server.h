#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>

// A plain TCP server on 127.0.0.1 that keeps each HTTP request exactly as its bytes arrived,
// request line included: QHttpServer hands over a parsed, normalised path, which hides what the
// client really wrote. It reads a whole request (head and Content-Length body), then either
// answers it with an empty project list or closes the connection without a word.
class RawHttpServer : public QTcpServer
{
public:
    struct Request
    {
        QByteArray requestLine; // without the line break
        QByteArray head;        // request line and headers, up to the blank line
        QByteArray body;
    };

    enum class Reply { Answer, CloseWithoutAnswer };

    explicit RawHttpServer(Reply reply = Reply::Answer) : m_reply(reply) {}

    // Listens on a free port of 127.0.0.1; false when it cannot.
    bool start();
    QString baseUrl() const;

    QList<Request> requests;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    Reply m_reply;
};

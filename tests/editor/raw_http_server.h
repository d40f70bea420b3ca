#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>

// A plain TCP server on 127.0.0.1 that keeps each HTTP request exactly as its bytes arrived,
// request line included: QHttpServer hands over a parsed, normalised path, which hides what the
// client really wrote. It reads a whole request (head and Content-Length body), then either
// answers it or closes the connection without a word.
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

    explicit RawHttpServer(Reply reply = Reply::Answer);

    // Listens on a free port of 127.0.0.1; false when it cannot.
    bool start();
    QString baseUrl() const;
    // The answers, whole (status line, headers, body), one per request in order; the last one
    // answers every request after it. By default a 200 with an empty project list.
    void setAnswers(QList<QByteArray> answers) { m_answers = std::move(answers); }
    static QByteArray jsonAnswer(const QByteArray &body);

    QList<Request> requests;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    Reply m_reply;
    QList<QByteArray> m_answers{jsonAnswer(R"({"data":{"projects":[]}})")};
};

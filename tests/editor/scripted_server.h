#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHttpServerResponder>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

// An HTTP server on 127.0.0.1 that records every request as it arrived and answers each with
// the scripted answer, or holds the answers back until release().
class ScriptedServer : public QAbstractHttpServer
{
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QList<std::pair<QByteArray, QByteArray>> headers; // in the order received
        QByteArray body;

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

    // Listens on a free port; false when it cannot.
    bool start();
    quint16 port() const { return m_port; }
    QString baseUrl() const;

    void setAnswer(Answer answer) { m_answer = std::move(answer); }
    void setHolding(bool holding) { m_holding = holding; }
    qsizetype heldCount() const { return qsizetype(m_held.size()); }
    // Answers every held request with the current answer.
    void release();

    QList<Request> requests;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    void write(QHttpServerResponder &responder) const;

    quint16 m_port = 0;
    Answer m_answer;
    bool m_holding = false;
    std::vector<QHttpServerResponder> m_held;
};

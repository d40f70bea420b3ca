#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <chrono>

class QNetworkReply;

namespace vek {

// The most an answer may grow to. The largest real answer, a list of 100,000 contracts, is about
// 30 MB; four times that leaves room for lists and texts far beyond what a team keeps, while an
// answer that streams without end (at about 150 MB/s on a local link) is stopped within a second
// instead of growing until the allocation fails. Counted as the bytes arrive, after any
// decompression, since that is what the memory holds.
inline constexpr qint64 maxAnswerBytes = qint64(128) << 20;

// The most of an answer Qt's HTTP thread keeps in the reply before it waits for the UI thread to
// take it out. Without a bound that thread reads as fast as the network gives, whatever the UI
// thread is doing: an endless answer grew by hundreds of MB a second while a long frame or a busy
// turn of the event loop kept the size check from running.
inline constexpr qint64 replyReadBufferBytes = qint64(1) << 20;

// How long an operation waits while no byte arrives. The backend answers in milliseconds, and a
// synchronisation run, its slowest operation, in seconds; a proxy in front of a backend gives up
// on a silent upstream after 60 s (nginx) to 100 s (Cloudflare) and answers with an error, which
// arrives first. Past two minutes of silence nothing is coming.
inline constexpr std::chrono::milliseconds defaultIdleTimeout = std::chrono::seconds(120);

// Reads a reply's body as it arrives and ends a reply that goes wrong while it does. The reply's
// own buffer is bounded (replyReadBufferBytes) and what arrives is moved into pieces of ours, so
// that neither grows past its bound whichever thread is behind: a body that grows past
// maxAnswerBytes, and a reply from which no byte came for the idle period (sending counts too: a
// slow upload is progress), are aborted, which finishes the reply, and failureText() says why; a
// reply that finishes by itself leaves it empty. Made a child of the reply right after the request
// is made (before any byte can have arrived), so that it lives as long as the reply does: whoever
// awaits the reply resumes inside the abort, and may end before it returns.
class ReplyWatch : public QObject
{
public:
    ReplyWatch(QNetworkReply *reply, std::chrono::milliseconds idleTimeout);

    const QString &failureText() const { return m_failure; }
    // The body that came, in the pieces it was kept in (each at most about a MiB, so that no
    // large buffer is copied on the UI thread); once the reply has finished.
    QList<QByteArray> takeBody();

private:
    void limitReadBuffer();
    void bytesMoved();
    // Moves what the reply holds into the body; false when that passes maxAnswerBytes.
    bool takeArrived();
    void stop(const QString &failure);

    QNetworkReply *m_reply;
    std::chrono::milliseconds m_idleTimeout;
    QTimer m_idle;
    QString m_failure;
    QList<QByteArray> m_body;
    qint64 m_bodyBytes = 0;
};

} // namespace vek

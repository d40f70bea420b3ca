#pragma once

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

// How long an operation waits while no byte arrives. The backend answers in milliseconds, and a
// synchronisation run, its slowest operation, in seconds; a proxy in front of a backend gives up
// on a silent upstream after 60 s (nginx) to 100 s (Cloudflare) and answers with an error, which
// arrives first. Past two minutes of silence nothing is coming.
inline constexpr std::chrono::milliseconds defaultIdleTimeout = std::chrono::seconds(120);

// Ends a reply that goes wrong while it arrives: one whose body grows past maxAnswerBytes, and one
// from which no byte came for the idle period (sending counts too: a slow upload is progress).
// Either way the reply is aborted, which finishes it, and failureText() says why; a reply that
// finishes by itself leaves it empty. Made a child of the reply, so that it lives as long as the
// reply does: whoever awaits the reply resumes inside the abort, and may end before it returns.
class ReplyWatch : public QObject
{
public:
    ReplyWatch(QNetworkReply *reply, std::chrono::milliseconds idleTimeout);

    const QString &failureText() const { return m_failure; }

private:
    void bytesMoved();
    void stop(const QString &failure);

    QNetworkReply *m_reply;
    std::chrono::milliseconds m_idleTimeout;
    QTimer m_idle;
    QString m_failure;
};

} // namespace vek

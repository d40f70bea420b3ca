#include "backend/client/reply_watch.h"

#include <QNetworkReply>

#include <algorithm>
#include <utility>

namespace vek {

namespace {

// "300 ms", "1 segundo", "120 segundos"
QString periodText(std::chrono::milliseconds period)
{
    const qint64 ms = period.count();
    if (ms % 1000 != 0)
        return QStringLiteral("%1 ms").arg(ms);
    return ms == 1000 ? QStringLiteral("1 segundo") : QStringLiteral("%1 segundos").arg(ms / 1000);
}

} // namespace

ReplyWatch::ReplyWatch(QNetworkReply *reply, std::chrono::milliseconds idleTimeout)
    : QObject(reply), m_reply(reply), m_idleTimeout(idleTimeout)
{
    limitReadBuffer();
    connect(reply, &QNetworkReply::redirected, this, &ReplyWatch::limitReadBuffer);
    // Whichever request of the reply the answer came to, its size is known by then.
    connect(reply, &QNetworkReply::metaDataChanged, this,
            [reply] { reply->setReadBufferSize(replyReadBufferBytes); });
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleTimeout);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        stop(QStringLiteral("O varnholt_bff não enviou nada por %1; a operação foi interrompida")
                 .arg(periodText(m_idleTimeout)));
    });
    connect(reply, &QNetworkReply::uploadProgress, this, &ReplyWatch::bytesMoved);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::bytesMoved);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyWatch::bytesMoved);
    // Before whoever awaits the reply hears of its end: what is left in it belongs to the body.
    connect(reply, &QNetworkReply::finished, this, [this] {
        m_idle.stop();
        if (m_failure.isEmpty())
            takeArrived();
    });
    m_idle.start();
}

void ReplyWatch::limitReadBuffer()
{
    // Qt passes the size on to its HTTP thread only once the request has started there, and
    // forgets a size set before: a request with a body, and each redirect followed, start on a
    // later turn of the event loop, queued before this one. Set now for a request that has
    // started, and again once that turn has come.
    m_reply->setReadBufferSize(replyReadBufferBytes);
    QMetaObject::invokeMethod(
        this, [this] { m_reply->setReadBufferSize(replyReadBufferBytes); }, Qt::QueuedConnection);
}

QList<QByteArray> ReplyWatch::takeBody()
{
    m_bodyBytes = 0;
    return std::exchange(m_body, {});
}

void ReplyWatch::bytesMoved()
{
    if (m_reply->isFinished() || !m_failure.isEmpty())
        return;
    if (!takeArrived())
        return;
    m_idle.start();
}

bool ReplyWatch::takeArrived()
{
    // Whole pieces of about a MiB: small enough to copy without holding up the UI thread, few
    // enough that the reader puts them together quickly.
    constexpr qint64 pieceBytes = qint64(1) << 20;
    for (qint64 available = m_reply->bytesAvailable(); available > 0; available = m_reply->bytesAvailable()) {
        if (m_bodyBytes + available > maxAnswerBytes) {
            stop(QStringLiteral("A resposta do varnholt_bff passou de %1 MiB e foi interrompida")
                     .arg(maxAnswerBytes >> 20));
            return false;
        }
        if (m_body.isEmpty() || m_body.last().size() >= pieceBytes)
            m_body.append(QByteArray());
        QByteArray &piece = m_body.last();
        const qint64 room = pieceBytes - piece.size();
        const qsizetype before = piece.size();
        piece.resize(before + qsizetype(std::min(available, room)));
        const qint64 read = m_reply->read(piece.data() + before, piece.size() - before);
        piece.resize(before + qsizetype(std::max<qint64>(read, 0)));
        if (read <= 0)
            break;
        m_bodyBytes += read;
    }
    return true;
}

void ReplyWatch::stop(const QString &failure)
{
    m_idle.stop();
    m_failure = failure;
    m_reply->abort();
}

} // namespace vek

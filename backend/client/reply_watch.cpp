#include "backend/client/reply_watch.h"

#include <QNetworkReply>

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
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleTimeout);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        stop(QStringLiteral("O varnholt_bff não enviou nada por %1; a operação foi interrompida")
                 .arg(periodText(m_idleTimeout)));
    });
    connect(reply, &QNetworkReply::uploadProgress, this, &ReplyWatch::bytesMoved);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::bytesMoved);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyWatch::bytesMoved);
    connect(reply, &QNetworkReply::finished, &m_idle, &QTimer::stop);
    m_idle.start();
}

void ReplyWatch::bytesMoved()
{
    if (m_reply->isFinished())
        return;
    // The body stays in the reply until it has finished, so what it holds is all that came.
    if (m_reply->bytesAvailable() > maxAnswerBytes) {
        stop(QStringLiteral("A resposta do varnholt_bff passou de %1 MiB e foi interrompida")
                 .arg(maxAnswerBytes >> 20));
        return;
    }
    m_idle.start();
}

void ReplyWatch::stop(const QString &failure)
{
    m_idle.stop();
    m_failure = failure;
    m_reply->abort();
}

} // namespace vek

#include "backend/client/request_body.h"

#include <QNetworkReply>

#include <algorithm>
#include <cstring>

namespace vek {

RequestBody::RequestBody(QByteArray bytes) : m_bytes(std::move(bytes))
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void RequestBody::attachTo(QNetworkReply *reply)
{
    setParent(reply);
    // The head of an answer (a redirect's included) reaches the reply before Qt rewinds the body
    // to follow it.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { ++m_rewinds; });
}

bool RequestBody::reset()
{
    if (m_read) {
        if (m_rewinds == 0)
            return false; // no answer asked for it: the connection broke, and that is the caller's news
        --m_rewinds;
        m_read = false;
    }
    return seek(0);
}

bool RequestBody::seek(qint64 position)
{
    // Forward is harmless; backward would let the same bytes go out again.
    if ((m_read && position < m_offset) || position > m_bytes.size() || !QIODevice::seek(position))
        return false;
    m_offset = position;
    return true;
}

qint64 RequestBody::readData(char *data, qint64 maxSize)
{
    const qint64 count = std::min(maxSize, m_bytes.size() - m_offset);
    if (count <= 0)
        return 0;
    std::memcpy(data, m_bytes.constData() + m_offset, size_t(count));
    m_offset += count;
    m_read = true;
    return count;
}

} // namespace vek

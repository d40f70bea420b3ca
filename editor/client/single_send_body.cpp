/*
 * Serves a byte array from its own offset; the first read that yields bytes sets m_read, and from
 * then on going back is refused.
 */
#include "editor/client/single_send_body.h"

#include <algorithm>
#include <cstring>

namespace vek {

SingleSendBody::SingleSendBody(QByteArray bytes, QObject *parent) : QIODevice(parent), m_bytes(std::move(bytes))
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool SingleSendBody::reset()
{
    // QIODevice::reset() calls the virtual seek(0), so m_offset returns to 0 as well.
    return !m_read && QIODevice::reset();
}

bool SingleSendBody::seek(qint64 position)
{
    // Forward is harmless; backward would let the same bytes go out twice.
    if ((m_read && position < m_offset) || position > m_bytes.size() || !QIODevice::seek(position))
        return false;
    m_offset = position;
    return true;
}

qint64 SingleSendBody::readData(char *data, qint64 maxSize)
{
    const qint64 count = std::min(maxSize, m_bytes.size() - m_offset);
    // An empty read leaves m_read unset.
    if (count <= 0)
        return 0;
    std::memcpy(data, m_bytes.constData() + m_offset, size_t(count));
    m_offset += count;
    m_read = true;
    return count;
}

} // namespace vek

#pragma once

#include <QByteArray>
#include <QIODevice>

namespace vek {

// A request body that can be read through once and never rewound.
//
// Qt's HTTP layer sends a request again on its own when the connection closes after the request
// went out and before any byte of an answer came back (QHttpNetworkConnectionChannel retries up
// to three times, POST included, and offers no attribute to stop it). For a mutation that is a
// second contract or a second sign-in. Every such resend first rewinds the body; a body that
// refuses to rewind makes Qt end the reply with ContentReSendError instead, so each call is
// exactly one request. Qt also rewinds for a 307 or 308 redirect, which therefore fails too
// rather than posting the data a second time.
//
// Random access (not sequential) so that Qt neither buffers it nor needs a Content-Length from us.
class SingleSendBody : public QIODevice
{
public:
    explicit SingleSendBody(QByteArray bytes, QObject *parent = nullptr);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    // Refused once any byte has been read.
    bool reset() override;
    bool seek(qint64 position) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_offset = 0;
    bool m_read = false;
};

} // namespace vek

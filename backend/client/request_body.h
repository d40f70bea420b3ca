#pragma once

#include <QByteArray>
#include <QIODevice>

class QNetworkReply;

namespace vek {

// A request body that is sent again only when an answer of the server asks for it.
//
// Qt's HTTP layer sends a request again on its own when the connection closes after the request
// went out and before any byte of an answer came back (QHttpNetworkConnectionChannel retries up
// to three times, POST included, and offers no attribute to stop it). For a mutation that is a
// second contract or a second sign-in. Every resend first rewinds the body; this body refuses to
// rewind unless an answer arrived since it was last read (a 307 or 308 redirect, an
// authentication challenge), and Qt then ends the reply with ContentReSendError instead of
// sending the request again. So each call is exactly one request, plus those the server asked for.
//
// Random access (not sequential) so that Qt neither buffers it nor needs a Content-Length from us.
class RequestBody : public QIODevice
{
public:
    explicit RequestBody(QByteArray bytes);

    // The reply that sends this body: it becomes the body's parent (so the body lives exactly as
    // long as the reply), and each answer head it receives allows one rewind.
    void attachTo(QNetworkReply *reply);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    bool reset() override;
    bool seek(qint64 position) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_offset = 0;
    bool m_read = false;  // some bytes went out since the last rewind
    int m_rewinds = 0;    // answers that arrived and have not yet been used for a rewind
};

} // namespace vek

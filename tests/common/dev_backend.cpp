/*
 * Runs the Node dev backend as a child process for tests and talks to it over loopback. start()
 * builds the command line from the options, launches node and learns the address from the first
 * output line; reset() needs that address and sends its own raw HTTP request to it. stop() ends
 * the process and also runs on destruction. start() and reset() return false on failure and leave
 * the reason in m_error.
 */
#include "common/dev_backend.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QUrl>

#ifndef VEK_DEV_BACKEND_DIR
#error "VEK_DEV_BACKEND_DIR must name tools/dev-backend"
#endif

DevBackend::DevBackend() : DevBackend(Options{})
{}

DevBackend::DevBackend(Options options) : m_options(std::move(options))
{}

DevBackend::~DevBackend()
{
    stop();
}

bool DevBackend::start(int timeoutMs)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        m_error = QStringLiteral("node is not on PATH");
        return false;
    }
    QStringList args{QStringLiteral(VEK_DEV_BACKEND_DIR),
                     QStringLiteral("--port"),
                     QStringLiteral("0"),
                     QStringLiteral("--key"),
                     m_options.key,
                     QStringLiteral("--email"),
                     m_options.email,
                     QStringLiteral("--password"),
                     m_options.password,
                     QStringLiteral("--test-reset")};
    // A count of zero or less passes no flag at all.
    if (m_options.extraContracts > 0)
        args << QStringLiteral("--extra-contracts") << QString::number(m_options.extraContracts);
    if (!m_options.emptyProject.isEmpty())
        args << QStringLiteral("--empty-project") << m_options.emptyProject;
    if (!m_options.dataFile.isEmpty())
        args << QStringLiteral("--data") << m_options.dataFile;
    // The caller's option wins over the environment variable; when both are empty, the flag is
    // left out.
    const QString secretsLog = m_options.secretsLog.isEmpty()
                                   ? qEnvironmentVariable("VEK_DEV_BACKEND_SECRETS_LOG")
                                   : m_options.secretsLog;
    if (!secretsLog.isEmpty())
        args << QStringLiteral("--secrets-log") << secretsLog;

    m_process.start(node, args);
    // timeoutMs limits the launch here and then, through a fresh deadline, the wait for the
    // announcement, so 5000 can mean nearly 10 s in total.
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("could not start node: ") + m_process.errorString();
        return false;
    }

    // Only the first line is ours: the following ones print the sign-in values, which must not
    // end up in a test's output.
    const QDeadlineTimer deadline(timeoutMs);
    // A process that exits early ends the loop at once instead of using up the deadline. The lower
    // bound of 1 ms covers a deadline that runs out between the check and the wait.
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();

    static const QRegularExpression announce(
        QStringLiteral("^Varnholt dev backend listening on (http://127\\.0\\.0\\.1:\\d+)$"));
    const QRegularExpressionMatch match = announce.match(line);
    if (!match.hasMatch()) {
        // Built before stop(), which would change the process state reported here.
        m_error = QStringLiteral("the backend did not announce its address (exit status %1): %2")
                      .arg(m_process.state() == QProcess::Running ? QStringLiteral("still running")
                                                                  : QString::number(m_process.exitCode()),
                           QString::fromUtf8(m_process.readAllStandardError()).trimmed());
        stop();
        return false;
    }
    m_baseUrl = match.captured(1);

    // Keep the pipes drained so the backend never blocks on a full one.
    m_process.readAllStandardOutput();
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                     [process = &m_process] { process->readAllStandardOutput(); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                     [process = &m_process] { process->readAllStandardError(); });
    return true;
}

bool DevBackend::reset(int timeoutMs)
{
    if (m_baseUrl.isEmpty()) {
        m_error = QStringLiteral("reset before the backend started");
        return false;
    }
    // A plain blocking exchange: it runs no event loop, so nothing of the test moves meanwhile.
    const QDeadlineTimer deadline(timeoutMs);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(QUrl(m_baseUrl).port()));
    if (!socket.waitForConnected(timeoutMs)) {
        m_error = QStringLiteral("cannot reach the backend to reset it: ") + socket.errorString();
        return false;
    }
    socket.write("POST /__reset HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (!answer.contains("\r\n") && !deadline.hasExpired()) {
        // Bytes that have already arrived are read first, since waitForReadyRead() waits for new
        // ones. A closed connection or a timeout leaves the loop.
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        answer += socket.readAll();
    }
    // Without a line end, indexOf() gives -1 and the status line comes out empty, so a cut-off
    // answer counts as a failure and the socket's error is reported.
    const QByteArray statusLine = answer.left(answer.indexOf("\r\n"));
    if (!statusLine.startsWith("HTTP/1.1 204")) {
        m_error = QStringLiteral("the backend did not reset: ")
                  + (statusLine.isEmpty() ? socket.errorString() : QString::fromUtf8(statusLine));
        return false;
    }
    return true;
}

void DevBackend::stop()
{
    // Makes a second call harmless, as when the destructor follows a failed start().
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate(); // lets a --data file be written out
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

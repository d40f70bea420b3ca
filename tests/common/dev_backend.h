#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The local backend (tools/dev-backend) as a child process on a free port of 127.0.0.1, for
// tests that need a real GraphQL server. The process ends with this object. Node takes a good
// part of a second to start, so a test executable starts one and resets it before each test
// function that changes data:
//
//     void initTestCase() { QVERIFY2(backend.start(), qPrintable(backend.errorString())); }
//     void init() { QVERIFY2(backend.reset(), qPrintable(backend.errorString())); }
//     ... vek::VekClient client(backend.baseUrl(), backend.key());
class DevBackend
{
public:
    struct Options
    {
        QString key = QStringLiteral("vek-dev-key");
        QString email = QStringLiteral("dev@varnholt.test");
        QString password = QStringLiteral("vek-dev-password");
        int extraContracts = 0; // generated REST contracts added to the first project
        QString emptyProject;   // non-empty: a project of that name without contracts, after the demo's
        QString dataFile;       // empty: data in memory only
        // The backend appends every session token it issues and every sync-target header value
        // it receives here. Empty: the file named by VEK_DEV_BACKEND_SECRETS_LOG, if set, so a
        // test can learn the secrets of a run of another test it starts.
        QString secretsLog;
    };

    DevBackend();
    explicit DevBackend(Options options);
    ~DevBackend();
    DevBackend(const DevBackend &) = delete;
    DevBackend &operator=(const DevBackend &) = delete;

    // Starts node and waits for the line that announces the address. On false, errorString()
    // says why (never with the password in it).
    bool start(int timeoutMs = 30000);

    // Puts the data back as it was at start (ids included) and ends every session, so that no
    // test function sees what an earlier one changed. On false, errorString() says why.
    bool reset(int timeoutMs = 30000);

    // "http://127.0.0.1:<port>", without a trailing slash; empty before start() succeeded.
    QString baseUrl() const { return m_baseUrl; }
    QString key() const { return m_options.key; }
    QString email() const { return m_options.email; }
    QString password() const { return m_options.password; }
    QString errorString() const { return m_error; }

private:
    void stop();

    Options m_options;
    QProcess m_process;
    QString m_baseUrl;
    QString m_error;
};

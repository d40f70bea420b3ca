#pragma once

#include "common/dev_backend.h"
#include "backend/client/vek_client.h"

#include <QString>

#include <functional>

namespace vek::bench {

// The local backend holding exactly `contracts` contracts, all of them generated ones in its
// first project (the demo contracts are deleted), and a client signed in to it.
class BenchBackend
{
public:
    explicit BenchBackend(int contracts);

    // Starts node, signs in and trims the data; on false, errorString() says why.
    bool start();

    const VekClient &client() const { return m_client; }
    const QString &projectId() const { return m_projectId; }
    QString baseUrl() const { return m_backend.baseUrl(); }
    const QString &errorString() const { return m_error; }

private:
    int m_contracts;
    DevBackend m_backend;
    VekClient m_client;
    QString m_projectId;
    QString m_error;
};

// A finished request hands its last reference to the client's network manager to a queued call.
// Were that call still queued when the application object goes, Qt would destroy the manager
// inside its own clean-up, under a lock the manager's destructor takes again, and hang. Call
// this once the clients are gone, before main returns.
void releasePendingClients();

// Runs one benchmark's body: a thrown failure is printed and gives exit status 1, and the
// pending clients are released either way.
int runBenchmark(const std::function<int()> &body);

} // namespace vek::bench

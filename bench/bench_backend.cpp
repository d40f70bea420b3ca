/*
 * Prepares a backend with a known number of contracts for a benchmark, and cleans up after the
 * benchmark's body. The client and project id are filled in by start(), so they are to be read
 * only once it has returned true; it reports failures through the stored error text instead of
 * throwing.
 */
#include "bench/bench_backend.h"

#include "common/await.h"
#include "core/failure.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdio>
#include <exception>

namespace vek::bench {

namespace {

DevBackend::Options withContracts(int contracts)
{
    DevBackend::Options options;
    options.extraContracts = contracts;
    return options;
}

// The backend names what it generates "Operação gerada 00001", …
bool isGenerated(const Contract &contract)
{
    // The match is on the name alone. Should the backend's prefix change, start() would delete the
    // generated contracts too and then fail its count.
    return contract.name.startsWith(QStringLiteral("Operação gerada "));
}

} // namespace

BenchBackend::BenchBackend(int contracts) : m_contracts(contracts), m_backend(withContracts(contracts))
{}

bool BenchBackend::start()
{
    if (!m_backend.start()) {
        m_error = m_backend.errorString();
        return false;
    }
    try {
        // Login goes through a client without a session; withSession then gives the signed-in
        // client that is kept.
        const VekClient unbound(m_backend.baseUrl(), m_backend.key());
        m_client =
            unbound.withSession(vektest::await(unbound.login(m_backend.email(), m_backend.password())));
        const QList<VekProject> projects = vektest::await(m_client.getProjects());
        if (projects.isEmpty()) {
            m_error = QStringLiteral("the backend has no project");
            return false;
        }
        m_projectId = projects.first().id;
        for (const Contract &contract : vektest::await(m_client.getContracts())) {
            if (!isGenerated(contract))
                vektest::await(m_client.deleteContract(contract.id));
        }
        // Both totals must match. With 100 asked for, 100 overall but 98 in the first project
        // means two belong elsewhere, and start() fails.
        const qsizetype all = vektest::await(m_client.getContracts()).size();
        const qsizetype inProject = vektest::await(m_client.getContracts(m_projectId)).size();
        if (all != m_contracts || inProject != m_contracts) {
            m_error = QStringLiteral("expected %1 contracts, the backend holds %2 (%3 in the first project)")
                          .arg(m_contracts)
                          .arg(all)
                          .arg(inProject);
            return false;
        }
    } catch (const Failure &failure) {
        m_error = failure.text();
        return false;
    } catch (const std::exception &failure) {
        m_error = QString::fromUtf8(failure.what());
        return false;
    }
    return true;
}

void releasePendingClients()
{
    // The order matters: delivering the queued calls can post deferred deletes, which the second
    // call then handles. They are asked for by type because the plain call can leave them queued
    // when no event loop is running.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int runBenchmark(const std::function<int()> &body)
{
    int status = 1;
    try {
        status = body();
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "failed: %s\n", failure.what());
    }
    // By now body has returned or thrown, so clients local to it are already destroyed.
    releasePendingClients();
    return status;
}

} // namespace vek::bench

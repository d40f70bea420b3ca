#include "mock/mock_server.h"

#include "mock/mock_http_engine.h"
#include "mock/mock_route_table.h"

#include <QFutureWatcher>
#include <QHostAddress>
#include <QtConcurrent/QtConcurrentRun>

namespace vek::mock {

namespace {

// The route table takes flat lists and finds a contract's examples by their contractId: each
// example is filed under the contract it was given with, whatever its own contractId says. Runs
// on the thread pool with the rest of the build, so setScope costs the calling thread a copy of
// a list handle only.
std::shared_ptr<const MockRouteTable> routeTableOf(const QList<ContractWithExamples> &scope,
                                                   const QString &graphqlPath)
{
    QList<Contract> contracts;
    QList<ContractExample> examples;
    contracts.reserve(scope.size());
    for (const ContractWithExamples &entry : scope) {
        contracts.append(entry.contract);
        for (ContractExample example : entry.examples) {
            example.contractId = entry.contract.id;
            examples.append(std::move(example));
        }
    }
    return std::make_shared<const MockRouteTable>(contracts, examples, graphqlPath);
}

// Why the engine could not listen, as the panel and the command show it: the one place these
// texts are worded.
QString failureText(const MockHttpEngine::StartFailure &failure, const QString &askedHost,
                    const QString &host)
{
    using Reason = MockHttpEngine::StartFailure::Reason;
    switch (failure.reason) {
    case Reason::NotLoopback:
        return QStringLiteral(
                   "O servidor de exemplos só escuta neste computador (127.0.0.1 ou ::1), não em %1.")
            .arg(askedHost);
    case Reason::PortInUse:
        return failure.triedNext
                   ? QStringLiteral("A porta %1 e as cem seguintes estão em uso.").arg(failure.port)
                   : QStringLiteral("A porta %1 está em uso.").arg(failure.port);
    case Reason::CannotListen:
        break;
    }
    return QStringLiteral("Não foi possível escutar em %1:%2: %3")
        .arg(host)
        .arg(failure.port)
        .arg(QString::fromStdString(failure.systemText));
}

} // namespace

MockServer::MockServer(QObject *parent) : QObject(parent)
{
    m_engine = std::make_shared<MockHttpEngine>([this](MockLogEntry &&entry) {
        bool wasEmpty;
        {
            std::lock_guard lock(m_queue.mutex);
            wasEmpty = m_queue.entries.empty();
            m_queue.entries.push_back(std::move(entry));
            if (m_queue.entries.size() > size_t(logCapacity))
                m_queue.entries.pop_front();
        }
        // One wake-up per batch: under load the UI thread takes hundreds of entries at once.
        if (wasEmpty)
            QMetaObject::invokeMethod(this, &MockServer::takeLog, Qt::QueuedConnection);
    });
}

MockServer::~MockServer()
{
    m_engine->stop();
}

bool MockServer::start(const MockServerOptions &options)
{
    bool wasRunning = isRunning();
    m_engine->stop();
    QString host = options.host.trimmed();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    // Spelled as one address reads here, so that "127.1" reaches the engine, which judges it, in
    // the form it reads too, and the URL shows that form.
    if (QHostAddress address; address.setAddress(host))
        host = address.toString();
    if (options.graphqlPath != m_graphqlPath) {
        m_graphqlPath = options.graphqlPath.startsWith(QLatin1Char('/'))
                            ? options.graphqlPath
                            : QLatin1Char('/') + options.graphqlPath;
        rebuildTable();
    }
    MockHttpEngine::Settings settings{
        .host = host.toStdString(),
        .port = options.port,
        .nextFreePort = options.nextFreePort,
        .idleTimeout = options.idleTimeout,
        .maxConnections = options.maxConnections,
        .threads = options.threads,
    };
    const std::optional<MockHttpEngine::StartFailure> failure = m_engine->start(settings);
    m_host = host;
    setErrorText(failure ? failureText(*failure, options.host, host) : QString());
    if (wasRunning || !failure)
        emit runningChanged();
    return !failure;
}

void MockServer::stop()
{
    if (!isRunning())
        return;
    m_engine->stop();
    emit runningChanged();
}

void MockServer::setScope(const QList<ContractWithExamples> &contracts)
{
    m_contracts = contracts;
    rebuildTable();
}

void MockServer::rebuildTable()
{
    const quint64 generation = ++m_generation;
    // The routes of the new table, or -1 when a newer build was served first.
    auto *watcher = new QFutureWatcher<int>(this);
    connect(watcher, &QFutureWatcher<int>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        const int routes = watcher->result();
        if (routes < 0 || generation != m_generation)
            return;
        m_routeCount = routes;
        emit scopeServed();
    });
    watcher->setFuture(
        QtConcurrent::run([engine = m_engine, builds = m_builds, generation, contracts = m_contracts,
                           graphqlPath = m_graphqlPath] {
            auto table = routeTableOf(contracts, graphqlPath);
            const int routes = int(table->routeCount());
            std::lock_guard lock(builds->mutex);
            if (generation < builds->served)
                return -1;
            engine->replaceTable(std::move(table));
            builds->served = generation;
            return routes;
        }));
}

bool MockServer::isRunning() const
{
    return m_engine->isRunning();
}

int MockServer::port() const
{
    return m_engine->port();
}

QString MockServer::url() const
{
    if (!isRunning())
        return {};
    bool v6 = m_host.contains(QLatin1Char(':'));
    return QStringLiteral("http://%1%2%3:%4")
        .arg(v6 ? QStringLiteral("[") : QString(), m_host, v6 ? QStringLiteral("]") : QString())
        .arg(port());
}

void MockServer::clearLog()
{
    m_log.clear();
}

void MockServer::takeLog()
{
    std::deque<MockLogEntry> taken;
    {
        std::lock_guard lock(m_queue.mutex);
        taken.swap(m_queue.entries);
    }
    if (taken.empty())
        return;
    QList<MockLogEntry> batch(std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
    m_log.append(batch);
    if (m_log.size() > logCapacity)
        m_log.remove(0, m_log.size() - logCapacity);
    emit logged(batch);
}

void MockServer::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

} // namespace vek::mock

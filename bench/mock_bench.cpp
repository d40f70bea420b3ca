// The mock server (mock/) under load from wrk on 127.0.0.1: requests spread over every route of a
// scope of 1,000 and of 10,000 contracts, REST and GraphQL. Each size runs in a process of its own
// so that the memory figure starts from a clean heap:
//   mock_bench                          both sizes, each in a child process
//   mock_bench --size N                 one size, in this process
//   mock_bench --size N --peer-openapi F  Prism on the OpenAPI file F (the same N contracts)
#include "bench_stats.h"
#include "mock/mock_server.h"
#include "mock_scope.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QThread>

#include <malloc.h>

using namespace vek;

namespace {

// Four clients at once is a developer's app and its tests; sixty-four shows where throughput ends.
constexpr int fewClients = 4;
constexpr int manyClients = 64;
constexpr int seconds = 10;

struct WrkFigures
{
    double requestsPerSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    bool ok = false;
};

double milliseconds(const QString &value, const QString &unit)
{
    double number = value.toDouble();
    return unit == QLatin1String("us") ? number / 1000 : unit == QLatin1String("s") ? number * 1000 : number;
}

// Runs wrk against the URL with the scope's request script while this thread's event loop keeps
// running (the mock server's log reaches it as it would reach the UI).
WrkFigures runWrk(const QString &url, const QString &script, int clients, int duration)
{
    QProcess wrk;
    wrk.start(QStringLiteral("wrk"), {QStringLiteral("-t1"), QStringLiteral("-c%1").arg(clients),
                                      QStringLiteral("-d%1s").arg(duration), QStringLiteral("--latency"),
                                      QStringLiteral("-s"), script, url});
    QEventLoop loop;
    QObject::connect(&wrk, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&wrk, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    if (wrk.state() != QProcess::NotRunning)
        loop.exec();
    const QString output = QString::fromUtf8(wrk.readAllStandardOutput());
    WrkFigures figures;
    auto rate = QRegularExpression(QStringLiteral(R"(Requests/sec:\s+([\d.]+))")).match(output);
    auto p50 = QRegularExpression(QStringLiteral(R"(\n\s+50%\s+([\d.]+)(us|ms|s)\b)")).match(output);
    auto p99 = QRegularExpression(QStringLiteral(R"(\n\s+99%\s+([\d.]+)(us|ms|s)\b)")).match(output);
    if (!rate.hasMatch() || !p50.hasMatch() || !p99.hasMatch()) {
        std::printf("wrk gave no figures:\n%s%s\n", qPrintable(output),
                    wrk.readAllStandardError().constData());
        return figures;
    }
    figures.requestsPerSecond = rate.captured(1).toDouble();
    figures.p50Ms = milliseconds(p50.captured(1), p50.captured(2));
    figures.p99Ms = milliseconds(p99.captured(1), p99.captured(2));
    figures.ok =
        !output.contains(QLatin1String("Non-2xx")) && !output.contains(QLatin1String("Socket errors"));
    if (!figures.ok)
        std::printf("wrk saw failures:\n%s\n", qPrintable(output));
    return figures;
}

void print(const char *who, int count, int clients, const WrkFigures &figures)
{
    std::printf("%s, %d contracts, %d clients: %.0f requests/s, p50 %.3f ms, p99 %.3f ms%s\n", who, count,
                clients, figures.requestsPerSecond, figures.p50Ms, figures.p99Ms,
                figures.ok ? "" : " (with failures)");
}

double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024 / 1e6;
    return NAN;
}

// The whole run against the product's server.
int runMock(int count, const QString &script)
{
    bench::MockScope scope = bench::makeMockScope(count);
    malloc_trim(0);
    const double before = residentMB();

    mock::MockServer server;
    QEventLoop served;
    QObject::connect(&server, &mock::MockServer::scopeServed, &served, &QEventLoop::quit);
    server.setScope(scope.contracts, scope.examples);
    served.exec();
    mock::MockServerOptions options;
    options.port = 0;
    if (!server.start(options)) {
        std::printf("the mock server did not start: %s\n", qPrintable(server.errorText()));
        return 1;
    }
    qsizetype logged = 0;
    QObject::connect(&server, &mock::MockServer::logged,
                     [&](const auto &entries) { logged += entries.size(); });

    runWrk(server.url(), script, fewClients, 2); // warm-up
    const WrkFigures few = runWrk(server.url(), script, fewClients, seconds);
    const WrkFigures many = runWrk(server.url(), script, manyClients, seconds);
    QCoreApplication::processEvents();
    const double after = residentMB();

    // A scope replaced while serving: how long the calling (UI) thread is held, and how long until
    // the new table is served (built on the thread pool).
    std::vector<double> held, untilServed;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        server.setScope(scope.contracts, scope.examples);
        held.push_back(double(timer.nsecsElapsed()) / 1e6);
        served.exec();
        untilServed.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    server.stop();

    std::printf(
        "scope of %d contracts replaced: the calling thread held %.3f ms, served after %.1f ms (medians)\n",
        count, bench::median(held), bench::median(untilServed));
    print("mock", count, fewClients, few);
    print("mock", count, manyClients, many);
    std::printf(
        "resident memory: %.1f MB with the scope's records, %.1f MB serving (+%.1f MB); %lld log entries "
        "reached the event loop\n",
        before, after, after - before, static_cast<long long>(logged));
    const QByteArray label = QByteArray::number(count);
    bench::verdict(("mock p99, " + label + " contracts, 4 clients").constData(), few.p99Ms, " ms", 2.0);
    bench::figure(("mock p50, " + label + " contracts, 4 clients").constData(), few.p50Ms, " ms");
    bench::figure(("mock throughput, " + label + " contracts, 64 clients").constData(),
                  many.requestsPerSecond, " /s");
    bench::verdict(("mock memory serving " + label + " contracts").constData(), after - before, " MB", 20.0);
    bench::figure(("mock scope replaced to served, " + label + " contracts").constData(),
                  bench::median(untilServed), " ms");
    return few.ok && many.ok ? 0 : 1;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// The side-by-side peer: Prism (@stoplight/prism-cli 5.x, from npm) mocking an OpenAPI file of the
// same contracts, under the same wrk load. Prism is looked for in tools/dev-backend's npm packages,
// then on PATH.
int runPeer(const QString &openapiPath, int count, const QString &script)
{
    QString prism = QStringLiteral(VEK_SOURCE_DIR "/tools/dev-backend/node_modules/.bin/prism");
    if (!QFile::exists(prism))
        prism = QStandardPaths::findExecutable(QStringLiteral("prism"));
    if (prism.isEmpty()) {
        std::printf("prism is not installed (npm @stoplight/prism-cli 5.x)\n");
        return 1;
    }
    const quint16 port = freePort();
    QProcess peer;
    peer.setStandardOutputFile(QProcess::nullDevice());
    peer.setStandardErrorFile(QProcess::nullDevice());
    peer.start(prism, {QStringLiteral("mock"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                       QStringLiteral("-p"), QString::number(port), openapiPath});
    bool up = false;
    for (int i = 0; i < 600 && !up && peer.state() != QProcess::NotRunning; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        up = socket.waitForConnected(100);
        if (!up)
            QThread::msleep(100);
    }
    if (!up) {
        std::printf("prism did not listen on 127.0.0.1:%u within a minute\n", port);
        return 1;
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(port);
    runWrk(url, script, fewClients, 2);
    const WrkFigures few = runWrk(url, script, fewClients, seconds);
    const WrkFigures many = runWrk(url, script, manyClients, seconds);
    long residentKiB = -1;
    QFile status(QStringLiteral("/proc/%1/status").arg(peer.processId()));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                residentKiB = line.mid(6).trimmed().split(' ').value(0).toLong();
    peer.terminate();
    peer.waitForFinished(5000);
    print("prism", count, fewClients, few);
    print("prism", count, manyClients, many);
    std::printf("prism resident memory after the runs: %.1f MB\n", double(residentKiB) * 1024 / 1e6);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (QStandardPaths::findExecutable(QStringLiteral("wrk")).isEmpty()) {
        std::printf("wrk is not installed (Debian package wrk; bench/run installs it)\n");
        return 1;
    }
    const qsizetype sizeAt = arguments.indexOf(QStringLiteral("--size"));
    if (sizeAt < 0) {
        int failed = 0;
        for (int count : {1000, 10000}) {
            std::fflush(stdout);
            failed |= QProcess::execute(app.applicationFilePath(),
                                        {QStringLiteral("--size"), QString::number(count)});
        }
        return failed ? 1 : 0;
    }
    const int count = arguments.value(sizeAt + 1).toInt();
    QTemporaryFile script(QStringLiteral("mock_bench_XXXXXX.lua"));
    if (count <= 0 || !script.open()) {
        std::printf("usage: mock_bench [--size N [--peer-openapi FILE]]\n");
        return 2;
    }
    script.write(bench::mockWrkScript(count));
    script.flush();
    const qsizetype peerAt = arguments.indexOf(QStringLiteral("--peer-openapi"));
    int result = peerAt >= 0 ? runPeer(arguments.value(peerAt + 1), count, script.fileName())
                             : runMock(count, script.fileName());
    std::fflush(stdout);
    return result;
}

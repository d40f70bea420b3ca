// The mock server (mock/) under load from wrk on 127.0.0.1: requests spread over every route of a
// scope of 1,000 and of 10,000 contracts, REST and GraphQL; then, side by side with it, Prism
// (@stoplight/prism-cli, the usual npm OpenAPI mock server) serving the OpenAPI export of the same
// scope, both under the same load on the REST routes (the export holds no GraphQL route). Each
// size and each comparison runs in a process of its own, so that memory starts from a clean heap:
//   mock_bench                              both sizes, each part in a child process
//   mock_bench --size N                     one size, in this process
//   mock_bench --size N --beside-prism      one size, ours and then Prism, in this process
#include "bench_stats.h"
#include "mock/mock_server.h"
#include "mock_scope.h"
#include "ui_gap_watch.h"
#include "openapi/openapi_exporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>

#include <csignal>
#include <functional>
#include <malloc.h>
#include <optional>
#include <sys/prctl.h>

using namespace vek;

namespace {

// Four clients at once is a developer's app and its tests; sixty-four shows where throughput ends.
constexpr int fewClients = 4;
constexpr int manyClients = 64;
constexpr int seconds = 10;
// How long Prism may take from its start to its first answer before it counts as not coming up.
constexpr int peerStartLimitSeconds = 120;

struct WrkFigures
{
    double requestsPerSecond = 0;
    qint64 requests = 0; // answered within the run: the percentiles are of these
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
// running (the mock server's log reaches it as it would reach the UI). wrk leaves an answer slower
// than its time-out out of the latencies and only counts it: at 30 s instead of its 2 s, a slow
// server's answers are in the percentiles.
WrkFigures runWrk(const QString &url, const QString &script, int clients, int duration)
{
    QProcess wrk;
    wrk.start(QStringLiteral("wrk"),
              {QStringLiteral("-t1"), QStringLiteral("-c%1").arg(clients),
               QStringLiteral("-d%1s").arg(duration), QStringLiteral("--timeout"), QStringLiteral("30s"),
               QStringLiteral("--latency"), QStringLiteral("-s"), script, url});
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
    auto answered = QRegularExpression(QStringLiteral(R"(\n\s+(\d+) requests in )")).match(output);
    if (!rate.hasMatch() || !p50.hasMatch() || !p99.hasMatch() || !answered.hasMatch()) {
        std::printf("wrk gave no figures:\n%s%s\n", qPrintable(output),
                    wrk.readAllStandardError().constData());
        return figures;
    }
    figures.requestsPerSecond = rate.captured(1).toDouble();
    figures.requests = answered.captured(1).toLongLong();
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
    std::printf("%s, %d contracts, %d clients: %.0f requests/s (%lld answered), p50 %.3f ms, p99 %.3f ms%s\n",
                who, count, clients, figures.requestsPerSecond, static_cast<long long>(figures.requests),
                figures.p50Ms, figures.p99Ms, figures.ok ? "" : " (with failures)");
}

// A figure of /proc/PID/status ("VmRSS", "VmHWM") in MB; NAN once the process is gone.
double statusMB(const QString &pid, const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith(key + ':'))
                return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble() * 1024 / 1e6;
    return NAN;
}

double residentMB()
{
    return statusMB(QStringLiteral("self"), "VmRSS");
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
    server.setScope(scope.contracts);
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
    // The thread that owns the server (the window's UI thread in the app) takes every request's
    // log entry while wrk drives the server as fast as it goes, well past 5,000 requests a second.
    bench::UiGapWatch gap;
    gap.start();
    const WrkFigures few = runWrk(server.url(), script, fewClients, seconds);
    const WrkFigures many = runWrk(server.url(), script, manyClients, seconds);
    const double longestGap = gap.stop();
    QCoreApplication::processEvents();
    const double after = residentMB();

    // A scope replaced while serving: how long the calling (UI) thread is held, and how long until
    // the new table is served (built on the thread pool).
    std::vector<double> held, untilServed;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        server.setScope(scope.contracts);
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
    bench::verdict(("mock longest UI-thread gap serving, " + label + " contracts").constData(), longestGap,
                   " ms", 50.0);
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

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Answer
{
    int status = 0; // 0: no HTTP answer (refused, reset, timed out)
    QByteArray body;
};

// One GET, waited for on this thread's event loop, so the mock server's log keeps reaching it.
Answer get(QNetworkAccessManager &network, const QString &url, int timeoutMs)
{
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(std::max(timeoutMs, 1));
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

// A route both servers hold, and the answer both must give there: the contract's 200 example.
struct Sample
{
    QString path;
    QJsonDocument expected;
};

// Three REST routes of the scope (first, middle, last), each with its contract's 200 example.
QList<Sample> samplesOf(const bench::MockScope &scope)
{
    QList<Sample> samples;
    const qsizetype count = scope.contracts.size();
    for (qsizetype i : {qsizetype(1), count / 2 + 1, count - 1}) {
        if (i >= count)
            continue;
        const Contract &contract = scope.contracts.at(i).contract;
        if (contract.kind != ContractKind::Rest || !contract.pathOrOperation)
            continue;
        for (const ContractExample &example : scope.contracts.at(i).examples)
            if (example.statusCode == 200 && example.responseExample)
                samples.append({contract.pathOrOperation->section(QLatin1Char(' '), 1)
                                    .replace(QLatin1String("{id}"), QLatin1String("7")),
                                QJsonDocument::fromJson(example.responseExample->toUtf8())});
    }
    return samples;
}

// Whether the server gives each sample route its 200 example: a server answering 404, or another
// example, must not be measured as fast.
bool answersSamples(QNetworkAccessManager &network, const char *who, const QString &base,
                    const QList<Sample> &samples)
{
    for (const Sample &sample : samples) {
        const Answer answer = get(network, base + sample.path, 10'000);
        if (answer.status != 200 || QJsonDocument::fromJson(answer.body) != sample.expected) {
            std::printf(
                "%s answered GET %s with status %d and %lld bytes, not the 200 example; not measured\n", who,
                qPrintable(sample.path), answer.status, static_cast<long long>(answer.body.size()));
            return false;
        }
    }
    return true;
}

// Milliseconds from `started` until GET `url` first answers 2xx, asking again every 20 ms;
// none when the limit passes or `gone` says the server will never answer.
std::optional<double> firstAnswerMs(QNetworkAccessManager &network, const QString &url,
                                    const QElapsedTimer &started, qint64 limitMs,
                                    const std::function<bool()> &gone)
{
    while (started.elapsed() < limitMs && !gone()) {
        const Answer answer = get(network, url, int(limitMs - started.elapsed()));
        if (answer.status >= 200 && answer.status <= 299)
            return double(started.nsecsElapsed()) / 1e6;
        pause(20);
    }
    return std::nullopt;
}

// One server's part of the comparison.
struct Served
{
    std::optional<double> firstAnswerMs; // none: it did not come up in time
    WrkFigures few, many;
    double peakMB = NAN;
};

void measureServed(Served &served, const QString &url, const QString &script)
{
    runWrk(url, script, fewClients, 2); // warm-up
    served.few = runWrk(url, script, fewClients, seconds);
    served.many = runWrk(url, script, manyClients, seconds);
}

// The scope as an export takes it.
ScopeContracts scopeContracts(const bench::MockScope &scope)
{
    return ScopeContracts{
        .title = QStringLiteral("mock_bench"), .projectId = std::nullopt, .contracts = scope.contracts};
}

// Our server and Prism, one after the other in this process, on the same scope's REST routes
// under the same load. Prism gets the scope's OpenAPI export, written by the product's exporter,
// in JSON (the faster of its two formats to read).
int runBesidePrism(int count, const QString &script)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString prism =
        QStringLiteral(VEK_SOURCE_DIR "/bench/peers/node_modules/@stoplight/prism-cli/dist/index.js");
    if (node.isEmpty() || !QFile::exists(prism)) {
        std::printf("prism is not installed: bench/run installs it (npm ci in bench/peers, with node)\n");
        return 1;
    }
    const bench::MockScope scope = bench::makeMockScope(count);
    const QList<Sample> samples = samplesOf(scope);
    if (samples.isEmpty()) {
        std::printf("a scope of %d contracts has no REST route to compare on\n", count);
        return 2;
    }
    QNetworkAccessManager network;
    malloc_trim(0);
    const double before = residentMB();

    // Ours: from being handed the scope (its route table built on the thread pool) to serving.
    Served ours;
    {
        mock::MockServer server;
        mock::MockServerOptions options;
        options.port = 0;
        QElapsedTimer started;
        started.start();
        server.setScope(scope.contracts);
        if (!server.start(options)) {
            std::printf("the mock server did not start: %s\n", qPrintable(server.errorText()));
            return 1;
        }
        ours.firstAnswerMs = firstAnswerMs(network, server.url() + samples.first().path, started,
                                           peerStartLimitSeconds * 1000, [] { return false; });
        if (!ours.firstAnswerMs || !answersSamples(network, "mock", server.url(), samples))
            return 1;
        measureServed(ours, server.url(), script);
        QCoreApplication::processEvents();
        ours.peakMB = statusMB(QStringLiteral("self"), "VmHWM");
    }
    const double servingMB = residentMB() - before;

    // The same scope as the OpenAPI document Prism reads.
    QTemporaryDir folder;
    const QString document = folder.filePath(QStringLiteral("mock_scope_%1.json").arg(count));
    openapi::ExportSummary summary;
    QString error;
    if (!folder.isValid() ||
        !openapi::OpenapiExporter::writeFile(document, scopeContracts(scope), &summary, &error)) {
        std::printf("the OpenAPI export failed: %s\n", qPrintable(error));
        return 1;
    }

    // Prism. Static examples (--dynamic false), one process (no --multiprocess, so the node
    // process started here is the one serving), and only errors logged: at its default level it
    // writes a few lines for every request.
    Served peer;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Should this process die first, the kernel ends Prism too instead of leaving it serving.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QByteArray logTail;
    qint64 logBytes = 0;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
        const QByteArray chunk = process.readAllStandardOutput();
        logBytes += chunk.size();
        logTail = (logTail + chunk).right(2000);
    });
    const quint16 port = freePort();
    QElapsedTimer started;
    started.start();
    process.start(node, {prism, QStringLiteral("mock"), document, QStringLiteral("-p"), QString::number(port),
                         QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("--dynamic=false"),
                         QStringLiteral("--verboseLevel=error")});
    const qint64 pid = process.processId();
    // Ended by its PID however this function is left.
    const auto endPeer = qScopeGuard([&] {
        if (pid <= 0 || process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(pid), SIGTERM);
        if (!process.waitForFinished(5000)) {
            ::kill(pid_t(pid), SIGKILL);
            process.waitForFinished(5000);
        }
    });
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    peer.firstAnswerMs =
        firstAnswerMs(network, base + samples.first().path, started, peerStartLimitSeconds * 1000,
                      [&] { return process.state() == QProcess::NotRunning; });
    if (peer.firstAnswerMs) {
        if (!answersSamples(network, "prism", base, samples))
            return 1;
        measureServed(peer, base, script);
        peer.peakMB = statusMB(QString::number(pid), "VmHWM");
    } else if (process.state() == QProcess::NotRunning) {
        std::printf("prism ended before answering (exit code %d):\n%s\n", process.exitCode(),
                    logTail.constData());
        return 1;
    }

    std::printf("side by side, %d contracts, the %d REST routes only: the OpenAPI export %.1f MB (%s)\n",
                count, summary.operations, double(QFileInfo(document).size()) / 1e6,
                qPrintable(summary.text()));
    std::printf(
        "mock: first answer %.1f ms after being handed the scope; peak resident memory of the process "
        "%.1f MB (+%.1f MB serving)\n",
        *ours.firstAnswerMs, ours.peakMB, servingMB);
    print("mock (REST)", count, fewClients, ours.few);
    print("mock (REST)", count, manyClients, ours.many);
    if (peer.firstAnswerMs)
        std::printf("prism: first answer %.1f ms after its start; peak resident memory of its node process "
                    "%.1f MB; %lld bytes of log\n",
                    *peer.firstAnswerMs, peer.peakMB, static_cast<long long>(logBytes));
    else
        std::printf("prism: did not come up in %d s; %lld bytes of log\n", peerStartLimitSeconds,
                    static_cast<long long>(logBytes));
    if (peer.firstAnswerMs) {
        print("prism (REST)", count, fewClients, peer.few);
        print("prism (REST)", count, manyClients, peer.many);
    }

    const QByteArray label = QByteArray::number(count) + " contracts";
    // The goal holds from 10,000 contracts on; below that the figures are context.
    const bool goal = count >= 10000;
    const auto ratio = [&](int clients, const WrkFigures &mine, const WrkFigures &theirs) {
        const QByteArray what =
            "mock/prism requests/s, " + label + ", " + QByteArray::number(clients) + " cl.";
        if (!peer.firstAnswerMs)
            std::printf("= %-44s prism did not come up in %d s\n", what.constData(), peerStartLimitSeconds);
        else if (goal)
            bench::verdict(what.constData(), mine.requestsPerSecond / theirs.requestsPerSecond, "x", 5.0,
                           false);
        else
            bench::figure(what.constData(), mine.requestsPerSecond / theirs.requestsPerSecond, "x");
    };
    ratio(fewClients, ours.few, peer.few);
    ratio(manyClients, ours.many, peer.many);
    if (goal)
        bench::verdict(("mock p99 beside prism, " + label + ", 4 clients").constData(), ours.few.p99Ms, " ms",
                       2.0);
    else
        bench::figure(("mock p99 beside prism, " + label + ", 4 clients").constData(), ours.few.p99Ms, " ms");
    if (peer.firstAnswerMs) {
        bench::figure(("prism p99, " + label + ", 4 clients").constData(), peer.few.p99Ms, " ms");
        bench::figure(("prism first answer, " + label).constData(), *peer.firstAnswerMs, " ms");
        bench::figure(("prism peak memory (node), " + label).constData(), peer.peakMB, " MB");
    } else {
        std::printf("= %-44s did not come up in %d s\n", ("prism first answer, " + label).constData(),
                    peerStartLimitSeconds);
    }
    bench::figure(("mock first answer, " + label).constData(), *ours.firstAnswerMs, " ms");
    bench::figure(("mock peak memory (process), " + label).constData(), ours.peakMB, " MB");
    return ours.few.ok && ours.many.ok ? 0 : 1;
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
            for (const QStringList &part : {QStringList{}, QStringList{QStringLiteral("--beside-prism")}}) {
                std::fflush(stdout);
                failed |=
                    QProcess::execute(app.applicationFilePath(),
                                      QStringList{QStringLiteral("--size"), QString::number(count)} + part);
            }
        }
        return failed ? 1 : 0;
    }
    const int count = arguments.value(sizeAt + 1).toInt();
    QTemporaryFile script(QStringLiteral("mock_bench_XXXXXX.lua"));
    if (count <= 0 || !script.open()) {
        std::printf("usage: mock_bench [--size N [--beside-prism]]\n");
        return 2;
    }
    const bool besidePrism = arguments.contains(QStringLiteral("--beside-prism"));
    script.write(bench::mockWrkScript(count, besidePrism ? bench::MockTraffic::RestOnly
                                                         : bench::MockTraffic::RestAndGraphql));
    script.flush();
    int result = besidePrism ? runBesidePrism(count, script.fileName()) : runMock(count, script.fileName());
    std::fflush(stdout);
    return result;
}

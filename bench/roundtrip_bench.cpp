// Round trip: getContracts of 1,000 contracts through VekClient against the local backend, beside
// curl sending the same request (same body bytes, same headers) to the same server.
//
// Method. The client's request is captured once by a scripted server, so curl sends exactly its
// bytes. Spawning a process per request would charge curl for exec and start-up, so curl runs once
// per round with one URL per request over one kept-alive connection, and reports each transfer's
// own time (time_total). The client runs the same number of requests one after the other over
// its own kept-alive connection, each timed from the call to the records in hand. The first
// request of every round opens the connection (curl) or follows the other's round (client), so
// both drop it. Rounds alternate between the two. Not a test; run it through bench/run:
//   build/bench/roundtrip_bench [rounds]
#include "bench/bench_backend.h"
#include "bench/bench_stats.h"
#include "common/await.h"
#include "backend/client/graphql_response.h"
#include "common/scripted_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <stdexcept>
#include <vector>

using namespace vek;
using vek::bench::median;

namespace {

constexpr int contractCount = 1000;
constexpr int requestsPerRound = 11;

struct Captured
{
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

// What the client sends for getContracts of the project, as it arrives at a server.
Captured captureRequest(const VekClient &client, const QString &projectId)
{
    ScriptedServer server;
    if (!server.start())
        throw std::runtime_error("the capturing server could not listen");
    ScriptedServer::Answer empty;
    empty.body = R"({"data":{"contracts":[]}})";
    server.setAnswer(empty);
    const VekClient probe(server.baseUrl(), client.varnholtKey(), client.corporationId(), client.authToken());
    vektest::await(probe.getContracts(projectId));
    if (server.requests.size() != 1)
        throw std::runtime_error("the client did not send exactly one request");
    return {server.requests.first().body, server.requests.first().headers};
}

QByteArray quoted(const QByteArray &value)
{
    QByteArray out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// A curl configuration for `requests` POSTs of the captured request. It goes to curl on its
// standard input: the headers carry the session token, which is not written anywhere.
QByteArray curlConfig(const QString &url, const QString &bodyFile, const Captured &request, int requests)
{
    QByteArray config = "silent\nshow-error\n";
    config += "data-binary = " + quoted("@" + bodyFile.toUtf8()) + "\n";
    for (const auto &[name, value] : request.headers) {
        const QByteArray lower = name.toLower();
        // curl writes these itself; the rest go out as the client sent them.
        if (lower == "host" || lower == "content-length" || lower == "connection")
            continue;
        config += "header = " + quoted(name + ": " + value) + "\n";
    }
    config += "header = \"Expect:\"\n"; // no 100-continue round trip, as the client has none
    config += "write-out = \"%{stderr}%{http_code} %{size_download} %{time_total}\\n\"\n";
    for (int i = 0; i < requests; ++i)
        config += "url = " + quoted(url.toUtf8()) + "\n";
    return config;
}

QByteArray runCurl(const QByteArray &config, QByteArray *body = nullptr)
{
    QProcess curl;
    if (!body)
        curl.setStandardOutputFile(QProcess::nullDevice());
    curl.start(QStringLiteral("curl"), {QStringLiteral("-K"), QStringLiteral("-")});
    curl.write(config);
    curl.closeWriteChannel();
    if (!curl.waitForFinished(120000) || curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0)
        throw std::runtime_error("curl failed: " + curl.readAllStandardError().toStdString());
    if (body)
        *body = curl.readAllStandardOutput();
    return curl.readAllStandardError();
}

// Each transfer's time in ms, after checking every one was a 200 of the same size.
std::vector<double> curlRound(const QByteArray &config, qint64 expectedSize)
{
    std::vector<double> ms;
    for (const QByteArray &line : runCurl(config).split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() != 3)
            continue;
        if (fields[0] != "200" || fields[1].toLongLong() != expectedSize)
            throw std::runtime_error("curl got another answer: " + line.toStdString());
        ms.push_back(fields[2].toDouble() * 1000);
    }
    return ms;
}

QCoro::Task<std::vector<double>> clientRound(VekClient client, QString projectId, int requests)
{
    std::vector<double> ms;
    for (int i = 0; i < requests; ++i) {
        QElapsedTimer clock;
        clock.start();
        const QList<Contract> contracts = co_await client.getContracts(projectId);
        ms.push_back(clock.nsecsElapsed() / 1e6);
        if (contracts.size() != contractCount)
            throw std::runtime_error("the client read another number of contracts");
    }
    co_return ms;
}

void append(std::vector<double> &all, std::vector<double> round)
{
    all.insert(all.end(), round.begin() + 1, round.end()); // the first one is not counted, see above
}

int run(int rounds)
{
    bench::BenchBackend backend(contractCount);
    if (!backend.start())
        throw std::runtime_error("backend: " + backend.errorString().toStdString());
    const VekClient &client = backend.client();
    const QString url = backend.baseUrl() + QStringLiteral("/graphql");

    const Captured request = captureRequest(client, backend.projectId());
    QTemporaryDir directory;
    QFile bodyFile(directory.filePath(QStringLiteral("body.json")));
    if (!directory.isValid() || !bodyFile.open(QIODevice::WriteOnly) || bodyFile.write(request.body) < 0)
        throw std::runtime_error("could not write the request body");
    bodyFile.close();

    // curl's answer is the same list the client reads.
    QByteArray answer;
    runCurl(curlConfig(url, bodyFile.fileName(), request, 1), &answer);
    const nlohmann::json parsed = nlohmann::json::parse(answer.cbegin(), answer.cend(), nullptr, false);
    if (parsed.is_discarded() || !parsed.contains("data") ||
        parsed["data"]["contracts"].size() != contractCount)
        throw std::runtime_error("curl's answer is not the list of contracts");

    const QByteArray config = curlConfig(url, bodyFile.fileName(), request, requestsPerRound);
    // A round of each first, not counted: the server's code gets compiled by then.
    vektest::await(clientRound(client, backend.projectId(), requestsPerRound));
    curlRound(config, answer.size());

    std::vector<double> clientMs, curlMs;
    for (int round = 0; round < rounds; ++round) {
        append(clientMs, vektest::await(clientRound(client, backend.projectId(), requestsPerRound)));
        append(curlMs, curlRound(config, answer.size()));
    }

    // Where the client's extra time goes: its work on the answer once the bytes are in, on the
    // same bytes, alone.
    std::vector<double> parseMs, recordsMs;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer clock;
        clock.start();
        const nlohmann::ordered_json document = nlohmann::ordered_json::parse(answer.cbegin(), answer.cend());
        parseMs.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        const QList<Contract> records = graphql::readList<Contract>(
            graphql::readAnswer(200, QByteArrayLiteral("application/json"), answer), "contracts");
        recordsMs.push_back(clock.nsecsElapsed() / 1e6);
        if (records.size() != contractCount || !document.is_object())
            throw std::runtime_error("the answer does not read back");
    }

    const double clientMedian = median(clientMs);
    const double curlMedian = median(curlMs);
    std::printf("getContracts of %d contracts (answer %.0f KiB) from the local backend, %zu requests each,\n"
                "sequential over one kept-alive connection, in %d alternating rounds:\n",
                contractCount, answer.size() / 1024.0, clientMs.size(), rounds);
    std::printf("  curl, same request            median %7.2f ms  (p90 %7.2f)\n", curlMedian,
                bench::percentile(curlMs, 0.9));
    std::printf("  VekClient, into records       median %7.2f ms  (p90 %7.2f)\n", clientMedian,
                bench::percentile(clientMs, 0.9));
    std::printf("  of which the answer into records, alone on the same bytes: median %.2f ms "
                "(nlohmann's parse alone %.2f ms)\n",
                median(recordsMs), median(parseMs));
    std::printf("  VekClient - curl - records: %.2f ms (request, Qt's HTTP layer, threads)\n",
                clientMedian - curlMedian - median(recordsMs));
    bench::verdict("round trip, VekClient / curl", clientMedian / curlMedian, "x", 1.15);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // lines show as they come, also through a pipe
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
        std::fprintf(stderr, "curl is not on PATH\n");
        return 1;
    }
    return bench::runBenchmark([&] { return run(rounds); });
}

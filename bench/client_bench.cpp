// Reading a getContracts answer of 10,000 contracts into records, through the same path the
// client takes once the bytes have arrived (status, charset, errors, data, list, records), beside
// the time nlohmann alone needs to parse the same bytes. Medians of several runs, and the peak
// memory of each in a fresh process. Not a test; run it by hand or through bench/run:
//   build/bench/client_bench [runs]
#include "bench/bench_stats.h"
#include "bench/contracts_answer.h"
#include "backend/client/graphql_response.h"
#include "backend/client/vek_client.h"
#include "backend/records/contract.h"

#include <simdjson.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QProcess>
#include <QStringEncoder>
#include <QTimer>

#include <QCoroTask>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
constexpr int contractCount = 10000;

QByteArray contractsAnswer()
{
    return vek::bench::contractsAnswer(contractCount);
}

qsizetype parseOnly(const QByteArray &bytes)
{
    const Json document = Json::parse(bytes.cbegin(), bytes.cend());
    return qsizetype(document["data"]["contracts"].size());
}

// simdjson's parse alone, into a fresh parser as the client uses one per answer.
qsizetype simdjsonOnly(const QByteArray &bytes)
{
    const simdjson::padded_string text(bytes.constData(), size_t(bytes.size()));
    simdjson::dom::parser parser;
    const simdjson::dom::element document = parser.parse(text);
    return qsizetype(document["data"]["contracts"].get_array().size());
}

QList<vek::Contract> readContracts(const QByteArray &bytes)
{
    const vek::graphql::Answer answer = vek::graphql::readAnswer(200, QByteArrayLiteral("application/json"), bytes);
    return vek::graphql::readList<vek::Contract>(answer, "contracts");
}

qsizetype readRecords(const QByteArray &bytes)
{
    return readContracts(bytes).size();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The peak resident size of this process image. Not ru_maxrss: Linux carries that across exec
// from the parent, so a child started by a grown parent would show the parent's peak.
long maxRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Child mode: one run of the named work in a fresh process, keeping its result alive, and the
// growth of the peak resident size it caused.
int measureMemory(const char *what)
{
    const QByteArray bytes = contractsAnswer();
    const long before = maxRssKiB();
    if (std::strcmp(what, "parse") == 0) {
        const Json document = Json::parse(bytes.cbegin(), bytes.cend());
        std::printf("%ld\n", maxRssKiB() - before);
        return document.is_object() ? 0 : 1;
    }
    const QList<vek::Contract> records = readContracts(bytes);
    std::printf("%ld\n", maxRssKiB() - before);
    return records.size() == contractCount ? 0 : 1;
}

long memoryInFreshProcess(const char *what)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory"), QString::fromLatin1(what)});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toLong();
}

// Bytes the C heap holds in use (glibc's own count, chunk overhead included): QString's data comes
// from malloc, not operator new, so counting operator new would miss most of a record.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// What one contract costs while the records are held, once everything the reading used is freed.
double bytesPerContract(const QByteArray &bytes)
{
    const size_t before = heapInUse();
    const QList<vek::Contract> records = readContracts(bytes);
    const size_t held = heapInUse() - before;
    return double(held) / double(records.size());
}

// One HTTP answer to the first request on a port of 127.0.0.1, served from a thread of its own so
// that writing it costs the UI thread nothing.
class OneAnswerServer
{
public:
    explicit OneAnswerServer(QByteArray answer) : m_answer(std::move(answer))
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || listen(m_listener, 1) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("no port to listen on");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~OneAnswerServer()
    {
        m_thread.join();
        close(m_listener);
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    void serve()
    {
        const int connection = accept(m_listener, nullptr, nullptr);
        QByteArray request;
        char buffer[65536];
        // The head, then as many bytes as its Content-Length says.
        for (;;) {
            const qsizetype headEnd = request.indexOf("\r\n\r\n");
            if (headEnd >= 0) {
                const qsizetype at = request.toLower().indexOf("content-length:");
                const qsizetype length = at < 0 ? 0 : request.mid(at + 15, request.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                if (request.size() >= headEnd + 4 + length)
                    break;
            }
            const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, got);
        }
        for (qsizetype sent = 0; sent < m_answer.size();) {
            const ssize_t n = send(connection, m_answer.constData() + sent, size_t(m_answer.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        close(connection);
    }

    QByteArray m_answer;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

struct UiThreadLoad
{
    double totalMs = 0;
    double longestGapMs = 0;
    double longestGapEndMs = 0;
    qsizetype contracts = 0;
};

// getContracts through VekClient, answered with body: the time to the records, and the longest
// stretch the UI thread went without getting back to its event loop meanwhile (a timer that fires
// whenever the loop is free takes the gaps).
UiThreadLoad fetchWatchingUiThread(const QByteArray &contentType, const QByteArray &body)
{
    const QByteArray http = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType +
                            "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
                            "\r\n\r\n" + body;
    OneAnswerServer server(http);
    const vek::VekClient client(server.baseUrl(), QStringLiteral("bench-key"));

    UiThreadLoad load;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    QTimer ticks;
    ticks.setInterval(0);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if ((now - lastTick) / 1e6 > load.longestGapMs)
            load.longestGapEndMs = now / 1e6;
        load.longestGapMs = std::max(load.longestGapMs, (now - lastTick) / 1e6);
        lastTick = now;
    });
    QEventLoop loop;
    clock.start();
    ticks.start();
    auto fetch = [&]() -> QCoro::Task<> {
        const QList<vek::Contract> contracts = co_await client.getContracts();
        load.contracts = contracts.size();
        load.totalMs = clock.nsecsElapsed() / 1e6;
        // The last stretch, up to the records in hand.
        if ((clock.nsecsElapsed() - lastTick) / 1e6 > load.longestGapMs)
            load.longestGapEndMs = load.totalMs;
        load.longestGapMs = std::max(load.longestGapMs, (clock.nsecsElapsed() - lastTick) / 1e6);
        loop.quit();
    };
    auto task = fetch();
    loop.exec();
    return load;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--memory") == 0)
        return measureMemory(argv[2]);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 15;

    const QByteArray bytes = contractsAnswer();
    if (readRecords(bytes) != contractCount || parseOnly(bytes) != contractCount) {
        std::fprintf(stderr, "the generated answer does not read back as %d contracts\n", contractCount);
        return 1;
    }

    std::vector<double> parse, records, simdjsonParse;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        parseOnly(bytes);
        parse.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        readRecords(bytes);
        records.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        simdjsonOnly(bytes);
        simdjsonParse.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double parseMs = median(parse);
    const double recordsMs = median(records);

    std::printf("getContracts answer: %d contracts, %.2f MiB\n", contractCount, bytes.size() / 1048576.0);
    std::printf("nlohmann parse alone      median %8.2f ms  (%d runs)\n", parseMs, runs);
    std::printf("simdjson parse alone      median %8.2f ms\n", median(simdjsonParse));
    std::printf("answer into records       median %8.2f ms  (%.2fx nlohmann's bare parse)\n", recordsMs,
                recordsMs / parseMs);
    vek::bench::verdict("10,000-contract answer into records", recordsMs, " ms", 15);
    for (const int count : {10000, 100000}) {
        const QByteArray body = count == contractCount ? bytes : vek::bench::contractsAnswer(count);
        QStringEncoder latin1(QStringConverter::Latin1);
        const QByteArray latin1Body = latin1.encode(QString::fromUtf8(body));
        const UiThreadLoad utf8 = fetchWatchingUiThread("application/json", body);
        const UiThreadLoad decoded = fetchWatchingUiThread("application/json; charset=ISO-8859-1", latin1Body);
        if (utf8.contracts != count || decoded.contracts != count) {
            std::fprintf(stderr, "the client did not read %d contracts\n", count);
            return 1;
        }
        std::printf("VekClient, %d contracts (%.1f MB): request to records %.0f ms, longest UI-thread stretch "
                    "%.1f ms (ending at %.0f ms); Latin-1: %.0f ms, %.1f ms (ending at %.0f ms)\n",
                    count, body.size() / 1e6, utf8.totalMs, utf8.longestGapMs, utf8.longestGapEndMs, decoded.totalMs,
                    decoded.longestGapMs, decoded.longestGapEndMs);
        if (count == 100000)
            vek::bench::verdict("longest UI-thread stretch, 100,000 contracts", std::max(utf8.longestGapMs, decoded.longestGapMs), " ms", 50);
    }
    std::printf("records held: %.0f bytes per contract (glibc in-use heap)\n", bytesPerContract(bytes));
    std::printf("peak memory growth, fresh process: parse %ld KiB, records %ld KiB\n",
                memoryInFreshProcess("parse"), memoryInFreshProcess("records"));
    return 0;
}

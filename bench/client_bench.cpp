// Reading a getContracts answer of 10,000 contracts into records, through the same path the
// client takes once the bytes have arrived (status, charset, errors, data, list, records), beside
// the time nlohmann alone needs to parse the same bytes. Medians of several runs, and the peak
// memory of each in a fresh process. Not a test; run it by hand or through bench/run:
//   build/bench/client_bench [runs]
#include "bench/contracts_answer.h"
#include "editor/client/graphql_response.h"
#include "editor/models/contract.h"

#include <simdjson.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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
    std::printf("answer into records       median %8.2f ms  (%.2fx the bare parse; goal <= 3x)\n", recordsMs,
                recordsMs / parseMs);
    std::printf("records held: %.0f bytes per contract (glibc in-use heap)\n", bytesPerContract(bytes));
    std::printf("peak memory growth, fresh process: parse %ld KiB, records %ld KiB\n",
                memoryInFreshProcess("parse"), memoryInFreshProcess("records"));
    return 0;
}

// OpenAPI export, and reading plus preview of an import, at 1,000 and 10,000 contracts, in YAML
// and JSON; the reading of a 20 MB document of 10,000 operations, of a chain of 4,000 references
// and of 50,000 examples in one operation; and, against the local backend, the whole import of
// such a document into an empty project and the whole export of it back to a file. Medians of 3
// runs (one for the backend's) and the peak resident memory each step adds, printed. Not a test;
// run it through bench/run.
#include "bench_stats.h"

#include "common/await.h"
#include "common/dev_backend.h"
#include "openapi/import_run.h"

#include "sample_documents.h"

#include "openapi/import_plan.h"
#include "openapi/openapi_document_reader.h"
#include "openapi/openapi_exporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

using namespace vek;
using namespace vek::openapi;

namespace {

// Contracts like those of the generated demo data, one in ten GraphQL, each REST one with two
// examples; `padding` adds that many characters to every shape, for a document of a given size.
ScopeContracts sampleScope(int count, int padding = 0)
{
    ScopeContracts scope{QStringLiteral("Loja Online"), QStringLiteral("proj-1"), {}};
    const QString pad(padding, u'x');
    for (int i = 1; i <= count; ++i) {
        const QString n = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
        Contract c;
        c.id = QStringLiteral("contract-%1").arg(i);
        c.projectId = scope.projectId;
        c.name = QStringLiteral("Operação gerada %1").arg(n);
        c.active = i % 10 != 0;
        QList<ContractExample> examples;
        if (i % 10 == 5) {
            c.kind = ContractKind::Graphql;
            c.pathOrOperation = QStringLiteral("operacao%1").arg(n);
            c.requestShape = QStringLiteral("(id: ID!, filtro: String)");
            c.responseShape = QStringLiteral("Item%1!").arg(n);
        } else {
            static const char *const methods[] = {"GET", "POST", "PUT", "DELETE"};
            c.pathOrOperation =
                QStringLiteral("%1 /generated/%2/items/{id}").arg(QLatin1String(methods[i % 4]), n);
            c.requestShape =
                QStringLiteral("{ \"id\": string, \"page\": int, \"filtro%1\": string, \"nota\"?: \"%2\" }")
                    .arg(n, pad);
            c.responseShape =
                QStringLiteral("{ \"items\": [Item%1], \"total\": int, \"estado\": \"ABERTO\" | \"PAGO\" }")
                    .arg(n);
            ContractExample ok;
            ok.name = QStringLiteral("Encontrado");
            ok.requestExample = QStringLiteral("{\"id\": \"%1\", \"page\": 1, \"nota\": \"%2\"}").arg(n, pad);
            ok.responseExample =
                QStringLiteral("{\"items\": [{\"sku\": \"A-%1\"}], \"total\": 1, \"estado\": \"PAGO\"}")
                    .arg(n);
            ok.statusCode = 200;
            ContractExample missing;
            missing.name = QStringLiteral("Inexistente");
            missing.responseExample = QStringLiteral("{\"erro\": \"não encontrado\"}");
            missing.statusCode = 404;
            examples = {ok, missing};
        }
        scope.contracts.append(ContractWithExamples{c, examples});
    }
    return scope;
}

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

struct Measured
{
    double ms = 0;
    double peakMb = 0; // resident memory the step added at its highest
};

// The median time of `runs` runs, and the most resident memory a run added, sampled every
// millisecond by a thread of its own (the kernel's peak cannot be reset here).
Measured measure(const std::function<void()> &step, int runs = 3)
{
    std::vector<double> times;
    double peak = 0;
    for (int run = 0; run < runs; ++run) {
        const qint64 before = residentKb();
        std::atomic<bool> done = false;
        std::atomic<qint64> highest = before;
        std::thread sampler([&] {
            while (!done) {
                highest = std::max<qint64>(highest, residentKb());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        done = true;
        sampler.join();
        peak = std::max(peak, double(highest - before) / 1024.0);
    }
    return Measured{bench::median(times), peak};
}

// A document of `count` contracts imported into an empty project of the local backend through
// ImportRun (at most four requests in flight), then the project exported back to a file from the
// backend: what the window and the command line do, end to end. False on any failure.
bool measureAgainstBackend(int count)
{
    DevBackend::Options options;
    options.emptyProject = QStringLiteral("Importação");
    DevBackend backend(options);
    if (!backend.start()) {
        std::printf("the local backend did not start: %s\n", qPrintable(backend.errorString()));
        return false;
    }
    const VekClient unbound(backend.baseUrl(), backend.key());
    const VekClient client =
        unbound.withSession(vektest::await(unbound.login(backend.email(), backend.password())));
    QString projectId;
    for (const VekProject &project : vektest::await(client.getProjects())) {
        if (project.name == options.emptyProject)
            projectId = project.id;
    }
    const QByteArray bytes = OpenapiExporter::exportDocument(sampleScope(count), DocumentFormat::Yaml).bytes;

    ImportSummary summary;
    const Measured imported = measure(
        [&] {
            const OpenapiDocumentReader::Result read = OpenapiDocumentReader::read(bytes);
            const ScopeContracts target = vektest::await(ScopeContracts::fetch(client, projectId, QString()));
            ImportRun run(client, ImportPlan::make(*read.document, target));
            summary = vektest::await(run.run(), 30 * 60 * 1000);
        },
        1);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("exportado.yaml"));
    ExportSummary exportedSummary;
    QString error;
    bool written = false;
    const Measured exported = measure(
        [&] {
            const ScopeContracts scope =
                vektest::await(ScopeContracts::fetch(client, projectId, options.emptyProject), 30 * 60 * 1000);
            written = OpenapiExporter::writeFile(file, scope, &exportedSummary, &error);
        },
        1);
    const int requests = summary.created + summary.examplesCreated;
    std::printf("%5d contracts against the local backend: import %.0f ms (%d requests, peak +%.1f MB), %s\n",
                count, imported.ms, requests, imported.peakMb, qPrintable(summary.text()));
    std::printf("%5d contracts against the local backend: export to a file %.0f ms (peak +%.1f MB), %s\n", count,
                exported.ms, exported.peakMb, written ? qPrintable(exportedSummary.text()) : qPrintable(error));
    const QByteArray what = QByteArray("openapi ") + QByteArray::number(count) + " against the backend";
    bench::figure((what + ", import").constData(), imported.ms, " ms");
    bench::figure((what + ", export").constData(), exported.ms, " ms");
    return written && summary.failures.isEmpty() && summary.created == count && exportedSummary.contracts == count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failures = 0;
    for (const int count : {1000, 10000}) {
        const ScopeContracts scope = sampleScope(count);
        for (const DocumentFormat format : {DocumentFormat::Yaml, DocumentFormat::Json}) {
            const char *name = format == DocumentFormat::Yaml ? "yaml" : "json";
            QByteArray bytes;
            const Measured exported =
                measure([&] { bytes = OpenapiExporter::exportDocument(scope, format).bytes; });
            int planned = 0;
            const Measured previewed = measure([&] {
                const OpenapiDocumentReader::Result read = OpenapiDocumentReader::read(bytes);
                if (!read.document) {
                    std::printf("unreadable export: %s\n", qPrintable(read.failure));
                    ++failures;
                    return;
                }
                const ImportPlan plan = ImportPlan::make(*read.document, scope);
                planned = plan.unchanged + int(plan.creations.size() + plan.updates.size());
            });
            if (planned != count) {
                std::printf("the preview saw %d contracts of %d\n", planned, count);
                ++failures;
            }
            std::printf(
                "%5d contracts, %s (%.2f MB): export %.1f ms (peak +%.1f MB), read and preview %.1f ms "
                "(peak +%.1f MB)\n",
                count, name, double(bytes.size()) / 1e6, exported.ms, exported.peakMb, previewed.ms,
                previewed.peakMb);
            const QByteArray what = QByteArray("openapi ") + name + " " + QByteArray::number(count);
            bench::figure((what + " export").constData(), exported.ms, " ms");
            bench::figure((what + " read+preview").constData(), previewed.ms, " ms");
        }
    }

    // 10,000 operations with two examples each, about 20 MB in YAML: the reading alone.
    const ScopeContracts big = sampleScope(10000);
    for (const DocumentFormat format : {DocumentFormat::Yaml, DocumentFormat::Json}) {
        const QByteArray bytes = OpenapiExporter::exportDocument(big, format).bytes;
        qsizetype read = 0;
        const Measured parsed = measure([&] {
            const OpenapiDocumentReader::Result result = OpenapiDocumentReader::read(bytes);
            read = result.document ? result.document->contracts.size() : -1;
        });
        if (read != big.contracts.size()) {
            std::printf("the 20 MB document read as %lld contracts\n", qlonglong(read));
            ++failures;
        }
        const char *name = format == DocumentFormat::Yaml ? "yaml" : "json";
        std::printf("10,000 operations, %s (%.1f MB): read %.1f ms (peak +%.1f MB)\n", name,
                    double(bytes.size()) / 1e6, parsed.ms, parsed.peakMb);
        bench::verdict((QByteArray("openapi read of 10,000 operations, ") + name).constData(), parsed.ms,
                       " ms", 2000);
    }

    // Documents a reader that is not linear takes minutes over: a chain of 4,000 schemas each only
    // a reference to the next, and one operation of 50,000 examples reached through references.
    const struct
    {
        const char *what;
        QByteArray bytes;
        qsizetype contracts;
    } large[] = {{"openapi read of a chain of 4,000 $refs", referenceChainDocument(4000, false), 1},
                 {"openapi read of 50,000 examples", manyExamplesDocument(50'000), 1}};
    for (const auto &document : large) {
        qsizetype read = 0;
        const Measured parsed = measure([&] {
            const OpenapiDocumentReader::Result result = OpenapiDocumentReader::read(document.bytes);
            read = result.document ? result.document->contracts.size() : -1;
        });
        if (read != document.contracts) {
            std::printf("%s: %lld contracts read\n", document.what, qlonglong(read));
            ++failures;
        }
        std::printf("%s (%.1f MB): %.1f ms (peak +%.1f MB)\n", document.what,
                    double(document.bytes.size()) / 1e6, parsed.ms, parsed.peakMb);
        bench::figure(document.what, parsed.ms, " ms");
    }

    for (const int count : {1000, 10000}) {
        if (!measureAgainstBackend(count))
            ++failures;
    }
    return failures ? 1 : 0;
}

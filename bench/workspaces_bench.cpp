// Load and save of a workspaces file of 1,000 workspaces through WorkspaceStore, on a temporary
// directory: the median of several runs of each, printed. Not a test; run it by hand:
//   build/bench/workspaces_bench [runs]
#include "app/storage/workspace_store.h"
#include "app/storage/workspaces_yaml.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <vector>

using namespace vek::app;

namespace {

// The path is taken by value so that the coroutine's frame owns it; a reference could outlive the
// string it names.
QCoro::Task<QString> directoryOf(QString directory)
{
    co_return directory;
}

// Odd indices give Halvo workspaces with both optional fields set, even ones Manual workspaces
// with neither, so 1000 yields 500 of each. The quotes, backslash, tab and non-ASCII letters make
// the YAML code handle more than plain ASCII words.
QList<Workspace> sampleWorkspaces(int count)
{
    QList<Workspace> workspaces;
    for (int i = 0; i < count; ++i) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (i % 2) {
            workspaces.append({id, QStringLiteral("Loja \"%1\" — ção 🌐").arg(i),
                               QStringLiteral("https://api-%1.vek.example.com").arg(i),
                               WorkspaceSource::Halvo, QStringLiteral("p-%1").arg(i),
                               QStringLiteral("Projeto %1\tcom tab").arg(i)});
        } else {
            workspaces.append({id, QStringLiteral("Equipe %1 \\ QA").arg(i),
                               QStringLiteral("https://vek-%1.example.com").arg(i), WorkspaceSource::Manual,
                               std::nullopt, std::nullopt});
        }
    }
    return workspaces;
}

// Sorts its own copy, so the caller's samples keep their order. An even count averages the middle
// two: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5. The list must not be empty, or the index n /
// 2 - 1 wraps around.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figures
{
    std::vector<double> save, load, parse, write;
    QString failure;
};

// Each run appends one sample to each of the four lists; a failed check throws and ends the whole
// measurement. The store and figures are references, so the caller must keep both alive until the
// task ends.
QCoro::Task<> measureRuns(WorkspaceStore &store, QList<Workspace> workspaces, int runs, Figures &figures)
{
    // last() needs at least one workspace in the list.
    const QString active = workspaces.last().id;
    co_await store.saveAll(workspaces, active); // warm-up, and the file the first load reads
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        co_await store.saveAll(workspaces, active);
        figures.save.push_back(clock.nsecsElapsed() / 1e6);

        clock.restart();
        const WorkspaceLoadResult loaded = co_await store.loadAll();
        figures.load.push_back(clock.nsecsElapsed() / 1e6);
        // Checked after the load's time is taken, so the comparison is not counted. Only the
        // number of workspaces and the active id are compared, not each field.
        if (loaded.workspaces.size() != workspaces.size() || loaded.activeWorkspaceId != active)
            throw std::runtime_error("the file did not read back");

        // The two halves of the work without the file system.
        clock.restart();
        const QByteArray text = workspaces_yaml::toYamlText(workspaces, active);
        figures.write.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        const auto read = workspaces_yaml::fromYamlText(text);
        figures.parse.push_back(clock.nsecsElapsed() / 1e6);
        if (read.content.workspaces.size() != workspaces.size())
            throw std::runtime_error("the text did not read back");
    }
}

// QCoro::waitFor does not pass exceptions on: catch them here.
QCoro::Task<> measure(WorkspaceStore &store, QList<Workspace> workspaces, int runs, Figures &figures)
{
    try {
        co_await measureRuns(store, std::move(workspaces), runs, figures);
    } catch (const StoreFailure &failure) {
        figures.failure = failure.text();
    } catch (const std::exception &failure) {
        figures.failure = QString::fromUtf8(failure.what());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // toInt() gives 0 for text that is not a number, which becomes one run, so the medians have a
    // sample. The default of 21 is odd: the median is then the 11th sorted value.
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 21;
    constexpr int count = 1000;

    QTemporaryDir directory;
    if (!directory.isValid())
        return 1;
    // The keychain is not touched by load and save.
    WorkspaceStore store(SecureSecretStore(), [path = directory.path()] { return directoryOf(path); });
    const QString file = directory.filePath(WorkspaceStore::fileName());

    Figures figures;
    // Blocks here, running the event loop, until the task is done, which keeps store and figures
    // alive for the references the coroutines hold.
    QCoro::waitFor(measure(store, sampleWorkspaces(count), runs, figures));
    // Must come before the medians: a failure in the first run can leave lists empty.
    if (!figures.failure.isEmpty()) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(figures.failure));
        return 1;
    }
    std::printf("workspaces file with %d workspaces (%lld bytes), median of %d runs:\n", count,
                QFileInfo(file).size(), runs);
    std::printf("  saveAll (write text, check the old file, atomic save): %8.2f ms\n", median(figures.save));
    std::printf("  loadAll (read and parse the file):                     %8.2f ms\n", median(figures.load));
    std::printf("  of which, without files: toYamlText %.2f ms, fromYamlText %.2f ms\n",
                median(figures.write), median(figures.parse));
    return 0;
}

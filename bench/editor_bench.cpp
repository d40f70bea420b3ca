// The contract editor with 10,000 and with 100,000 contracts, in a real window (run it on a display;
// bench/run provides Xvfb), against the local backend:
//  - the first load: the page created, its projects and 10,000 contracts fetched, the list on
//    screen; the resident memory it added;
//  - reloads (choosing the project again), beside the client's bare getContracts of the same
//    scope from the same server: what the page adds to the fetch;
//  - a getContracts answer of 10,000 contracts (bytes in memory) until the list is on screen:
//    read into records, the list model reset, the next frame;
//  - the contract list scrolled from top to bottom a page per frame, beside a plain list of
//    ItemDelegates over the same model in the same place: time per frame and per scroll (at
//    10,000 only);
//  - the longest time the UI thread was held in one piece during a reload, and the heap bytes one
//    contract costs in the list (its record and its search texts).
// Frames are not tied to the display's refresh (swap interval 0), so they show the work.
//   build/bench/editor_bench [runs [scrolls [contracts]]]
// Without a number of contracts: 10,000 here, then 100,000 in a process of its own, so that its
// memory figures start from a heap the first run never touched.
#include "bench/bench_backend.h"
#include "bench/bench_stats.h"
#include "bench/contracts_answer.h"
#include "bench/first_frame_probe.h"
#include "bench/frame_watch.h"
#include "bench/ui_gap_watch.h"
#include "common/await.h"
#include "backend/client/answer_reading.h"
#include "backend/client/graphql_response.h"
#include "editor/contracts/vek_editor_page_state.h"
#include "ui/fonts.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QThreadPool>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <malloc.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(Vek_EditorPlugin)
Q_IMPORT_QML_PLUGIN(Vek_BackendPlugin)
Q_IMPORT_QML_PLUGIN(Vek_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vek_UiPlugin)

using namespace vek;
using bench::FrameWatch;
using bench::median;
using bench::monotonicNs;

namespace {

// The page in a Loader, so that the memory before it exists can be read; and the floor list.
const QByteArray windowQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vek.Editor

ApplicationWindow {
    id: window

    property var client
    property bool pageActive: false
    readonly property Item page: loader.item
    readonly property ListView bareList: bare

    width: 1200
    height: 800
    visible: true
    Material.theme: Material.Dark

    Loader {
        id: loader
        anchors.fill: parent
        active: window.pageActive
        sourceComponent: VekEditorPage { client: window.client }
    }

    ListView {
        id: bare
        visible: false
        clip: true
        reuseItems: true
        delegate: ItemDelegate {
            required property string name
            required property string pathOrOperation
            width: ListView.view.width
            text: name + "\n" + pathOrOperation
        }
    }
}
)";

double toMs(qint64 ns)
{
    return ns / 1e6;
}

double residentMB()
{
    return bench::residentKiB() * 1024 / 1e6;
}

// Runs until the page's contract load ends, then until the list is on screen. Returns the swap time.
qint64 untilLoadedAndShown(VekEditorPageState *state, FrameWatch &frames, int contractCount)
{
    if (state->loadingContracts()) {
        QEventLoop loop;
        const auto connection =
            QObject::connect(state, &VekEditorPageState::loadingContractsChanged, &loop, [&] {
                if (!state->loadingContracts()) {
                    frames.arm();
                    loop.quit();
                }
            });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(connection);
    } else {
        frames.arm();
    }
    if (state->loadingContracts())
        throw std::runtime_error("the contracts never loaded");
    if (state->hasError())
        throw std::runtime_error("the page failed: " + state->errorText().toStdString());
    if (state->contracts().size() != contractCount)
        throw std::runtime_error("the page shows another number of contracts");
    return frames.wait();
}

QCoro::Task<double> timedFetch(VekClient client, QString projectId, int contractCount)
{
    const qint64 start = monotonicNs();
    const QList<Contract> contracts = co_await client.getContracts(projectId);
    const qint64 end = monotonicNs();
    if (contracts.size() != contractCount)
        throw std::runtime_error("the client read another number of contracts");
    co_return toMs(end - start);
}

struct Scroll
{
    std::vector<double> frameMs;
    double totalMs = 0;
};

// From the top to the bottom, one viewport height per frame: every frame brings a page of rows
// that were not there before, the worst a drag of the scroll bar asks for.
Scroll scrollThrough(QQuickItem *list, FrameWatch &frames)
{
    const auto real = [list](const char *name) { return list->property(name).toReal(); };
    list->setProperty("contentY", real("originY"));
    frames.arm();
    frames.wait();

    Scroll scroll;
    const qint64 start = monotonicNs();
    while (!list->property("atYEnd").toBool()) {
        const qreal bottom = real("originY") + real("contentHeight") - real("height");
        const qreal next = std::min(real("contentY") + real("height"), bottom);
        if (next <= real("contentY"))
            break;
        const qint64 before = monotonicNs();
        list->setProperty("contentY", next);
        frames.arm();
        scroll.frameMs.push_back(toMs(frames.wait() - before));
        if (scroll.frameMs.size() > 100000)
            throw std::runtime_error("the list never reached its end");
    }
    scroll.totalMs = toMs(monotonicNs() - start);
    return scroll;
}

std::vector<double> allFrames(const std::vector<Scroll> &scrolls)
{
    std::vector<double> frames;
    for (const Scroll &s : scrolls)
        frames.insert(frames.end(), s.frameMs.begin(), s.frameMs.end());
    return frames;
}

double medianScroll(const std::vector<Scroll> &scrolls)
{
    std::vector<double> totals;
    for (const Scroll &s : scrolls)
        totals.push_back(s.totalMs);
    return median(totals);
}

void printScroll(const char *name, const std::vector<Scroll> &scrolls, int contractCount)
{
    const std::vector<double> frames = allFrames(scrolls);
    const size_t perScroll = scrolls.front().frameMs.size();
    std::printf("  %-26s %4zu frames (%2.0f new rows each); frame median %5.2f ms, p95 %5.2f, max %5.2f; "
                "whole scroll median %5.0f ms\n",
                name, perScroll, double(contractCount) / double(perScroll), median(frames),
                bench::percentile(frames, 0.95), *std::max_element(frames.begin(), frames.end()),
                medianScroll(scrolls));
}

// Heap bytes in use, every arena counted, and the blocks large enough to have been mapped on
// their own (a list's array of records is one of those).
double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// What one contract costs while the list holds it: its record and its search texts, in a model of
// its own so that nothing else the page keeps is counted.
double bytesPerListedContract(const QByteArray &answer, int contractCount)
{
    // Lists replaced earlier are freed on the thread pool; none may be let go while measuring.
    QThreadPool::globalInstance()->waitForDone();
    malloc_trim(0);
    const double before = heapInUse();
    ContractListModel model;
    model.setContracts(graphql::readList<Contract>(
        graphql::readAnswer(200, QByteArrayLiteral("application/json"), answer), "contracts"));
    malloc_trim(0);
    const double after = heapInUse();
    if (model.count() != contractCount)
        throw std::runtime_error("the list holds another number of contracts");
    return (after - before) / contractCount;
}

std::string withCount(const char *what, int contractCount)
{
    return std::string(what) + (contractCount >= 100000 ? " (100,000)" : " (10,000)");
}

// runs reloads; scrolls passes through the list each way, none when 0.
int run(int contractCount, int runs, int scrolls)
{
    bench::BenchBackend backend(contractCount);
    if (!backend.start())
        throw std::runtime_error("backend: " + backend.errorString().toStdString());

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.setInitialProperties({{QStringLiteral("client"), QVariant::fromValue(backend.client())}});
    engine.loadData(windowQml);
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        throw std::runtime_error("the window could not be created");
    FrameWatch frames(window);
    frames.arm();
    frames.wait();

    // Each measure starts from a settled page: the previous list freed and the heap given back on
    // the thread pool, as they are long before a person asks for the next list.
    const auto settle = [] { QThreadPool::globalInstance()->waitForDone(); };

    // First load. The backend's set-up read its contracts here: the heap it left is given back
    // first, so that what the page adds is not hidden in it.
    settle();
    malloc_trim(0);
    const double rssBefore = residentMB();
    const qint64 firstStart = monotonicNs();
    window->setProperty("pageActive", true);
    auto *page = window->property("page").value<QQuickItem *>();
    auto *state =
        page ? qobject_cast<VekEditorPageState *>(page->property("pageState").value<QObject *>()) : nullptr;
    if (!state)
        throw std::runtime_error("the editor page could not be created");
    const double firstMs = toMs(untilLoadedAndShown(state, frames, contractCount) - firstStart);
    // Memory once the load has settled: the page frees and gives back heap on the thread pool
    // after the list is shown.
    settle();
    const double rssLoaded = residentMB();

    // Reloads beside the bare fetch, and an answer in memory to the list on screen, interleaved.
    const QByteArray answer = bench::contractsAnswer(contractCount);
    std::vector<double> reloadMs, fetchMs, shownMs, recordsMs, gapMs;
    bench::UiGapWatch gaps;
    for (int i = 0; i < runs; ++i) {
        settle();
        const qint64 start = monotonicNs();
        gaps.start();
        state->selectProject(std::optional<QString>(backend.projectId()));
        reloadMs.push_back(toMs(untilLoadedAndShown(state, frames, contractCount) - start));
        gapMs.push_back(gaps.stop());

        settle();
        fetchMs.push_back(vektest::await(timedFetch(backend.client(), backend.projectId(), contractCount)));

        // As the client and the page do it: a large answer read and its search texts folded on the
        // thread pool.
        settle();
        const qint64 answerIn = monotonicNs();
        QList<Contract> records = vektest::await(graphql::readAnswerAs(
            graphql::RawAnswer{200, QByteArrayLiteral("application/json"), answer, {}},
            [](const graphql::Answer &read) { return graphql::readList<Contract>(read, "contracts"); }));
        recordsMs.push_back(toMs(monotonicNs() - answerIn));
        state->contractsModel()->setRows(vektest::await(ContractRows::folded(std::move(records))));
        frames.arm();
        shownMs.push_back(toMs(frames.wait() - answerIn));
    }
    settle();
    const double rssAfterReloads = residentMB();
    const double perContract = bytesPerListedContract(answer, contractCount);
    const double perDistinctContract =
        bytesPerListedContract(bench::contractsAnswer(contractCount, /*distinctShapes=*/true), contractCount);

    std::printf("contract editor, %d contracts, window 1200x800:\n", contractCount);
    std::printf("  first load (page made, projects and contracts fetched, list on screen): %7.1f ms\n",
                firstMs);
    std::printf("  resident memory: before %.1f MB, after the first load %.1f MB, after %d reloads %.1f MB\n",
                rssBefore, rssLoaded, runs, rssAfterReloads);
    std::printf("  heap bytes per contract in the list (record and search texts): %.0f; every shape its own: "
                "%.0f\n",
                perContract, perDistinctContract);
    std::printf("  reload, list on screen           median %7.1f ms  (%d runs)\n", median(reloadMs), runs);
    std::printf("  longest UI-thread gap in a reload median %6.1f ms, max %.1f ms\n", median(gapMs),
                *std::max_element(gapMs.begin(), gapMs.end()));
    std::printf("  client getContracts alone        median %7.1f ms\n", median(fetchMs));
    std::printf("  answer in memory to list shown   median %7.1f ms  (of which into records %.1f ms)\n",
                median(shownMs), median(recordsMs));
    const bool large = contractCount >= 100000;
    bench::verdict(withCount("editor memory added", contractCount).c_str(), rssLoaded - rssBefore, " MB",
                   large ? 150 : 60);
    bench::verdict(withCount("editor answer to list shown", contractCount).c_str(), median(shownMs), " ms",
                   large ? 800 : 100);
    bench::verdict(withCount("editor longest UI-thread gap, reload", contractCount).c_str(),
                   *std::max_element(gapMs.begin(), gapMs.end()), " ms", 50);
    bench::figure(withCount("editor heap bytes per listed contract", contractCount).c_str(), perContract, " B");
    bench::figure(withCount("editor heap bytes per listed contract, shapes distinct", contractCount).c_str(),
                  perDistinctContract, " B");
    bench::figure(withCount("editor reload / client fetch alone", contractCount).c_str(),
                  median(reloadMs) / median(fetchMs), "x");
    if (scrolls == 0)
        return 0;

    // Scrolling, the page's list and the floor list in the same place, alternating, the rest of the
    // page on screen for both: every frame draws the whole window, so only the lists may differ.
    auto *list = page->findChild<QQuickItem *>(QStringLiteral("contractList"));
    auto *bare = window->property("bareList").value<QQuickItem *>();
    if (!list || !bare)
        throw std::runtime_error("the lists are not there");
    const QPointF at = list->mapToItem(window->contentItem(), QPointF(0, 0));
    bare->setPosition(at);
    bare->setSize(list->size());
    bare->setProperty("model", QVariant::fromValue(static_cast<QObject *>(state->contractsModel())));
    std::vector<Scroll> pageScrolls, bareScrolls;
    for (int i = 0; i < scrolls; ++i) {
        list->setVisible(true);
        bare->setVisible(false);
        pageScrolls.push_back(scrollThrough(list, frames));
        list->setVisible(false);
        bare->setVisible(true);
        bareScrolls.push_back(scrollThrough(bare, frames));
    }

    printScroll("contract list scrolled", pageScrolls, contractCount);
    printScroll("plain ItemDelegate list", bareScrolls, contractCount);
    bench::figure("scroll frame p95, contract list", bench::percentile(allFrames(pageScrolls), 0.95), " ms");
    bench::figure("whole scroll, contract list / plain list",
                  medianScroll(pageScrolls) / medianScroll(bareScrolls), "x");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // lines show as they come, also through a pipe
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);

    QGuiApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
    const int scrolls = argc > 2 ? std::max(0, QByteArray(argv[2]).toInt()) : 2;
    QQuickStyle::setStyle(QStringLiteral("Material"));
    ui::installFonts();
    if (argc > 3)
        return bench::runBenchmark([&] { return run(QByteArray(argv[3]).toInt(), runs, scrolls); });
    return bench::runBenchmark([&] {
        if (const int failed = run(10000, runs, scrolls))
            return failed;
        QProcess large;
        large.setProcessChannelMode(QProcess::ForwardedChannels);
        large.start(QCoreApplication::applicationFilePath(),
                    {QString::number(std::min(runs, 3)), QStringLiteral("0"), QStringLiteral("100000")});
        if (!large.waitForFinished(-1) || large.exitStatus() != QProcess::NormalExit)
            throw std::runtime_error("the 100,000-contract run did not finish");
        return large.exitCode();
    });
}

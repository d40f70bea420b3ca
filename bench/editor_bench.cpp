// The contract editor with 10,000 contracts, in a real window (run it on a display; bench/run
// provides Xvfb), against the local backend:
//  - the first load: the page created, its projects and 10,000 contracts fetched, the list on
//    screen; the resident memory it added;
//  - reloads (choosing the project again), beside the client's bare getContracts of the same
//    scope from the same server: what the page adds to the fetch;
//  - a getContracts answer of 10,000 contracts (bytes in memory) until the list is on screen:
//    read into records, the list model reset, the next frame;
//  - the contract list scrolled from top to bottom a page per frame, beside a plain list of
//    ItemDelegates over the same model in the same place: time per frame and per scroll.
// Frames are not tied to the display's refresh (swap interval 0), so they show the work.
//   build/bench/editor_bench [runs [scrolls]]
#include "bench/bench_backend.h"
#include "bench/bench_stats.h"
#include "bench/contracts_answer.h"
#include "bench/first_frame_probe.h"
#include "bench/frame_watch.h"
#include "common/await.h"
#include "editor/client/graphql_response.h"
#include "editor/vek_editor_page.h"
#include "ui/fonts.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

Q_IMPORT_QML_PLUGIN(Vek_EditorPlugin)
Q_IMPORT_QML_PLUGIN(Vek_UiPlugin)

using namespace vek;
using bench::FrameWatch;
using bench::median;
using bench::monotonicNs;

namespace {

constexpr int contractCount = 10000;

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
            width: ListView.view.width
            text: name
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
qint64 untilLoadedAndShown(VekEditorPageState *state, FrameWatch &frames)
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

QCoro::Task<double> timedFetch(VekClient client, QString projectId)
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

void printScroll(const char *name, const std::vector<Scroll> &scrolls)
{
    const std::vector<double> frames = allFrames(scrolls);
    const size_t perScroll = scrolls.front().frameMs.size();
    std::printf("  %-26s %4zu frames (%2.0f new rows each); frame median %5.2f ms, p95 %5.2f, max %5.2f; "
                "whole scroll median %5.0f ms\n",
                name, perScroll, double(contractCount) / double(perScroll), median(frames),
                bench::percentile(frames, 0.95), *std::max_element(frames.begin(), frames.end()),
                medianScroll(scrolls));
}

int run(int runs, int scrolls)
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

    // First load.
    const double rssBefore = residentMB();
    const qint64 firstStart = monotonicNs();
    window->setProperty("pageActive", true);
    auto *page = window->property("page").value<QQuickItem *>();
    auto *state =
        page ? qobject_cast<VekEditorPageState *>(page->property("pageState").value<QObject *>()) : nullptr;
    if (!state)
        throw std::runtime_error("the editor page could not be created");
    const double firstMs = toMs(untilLoadedAndShown(state, frames) - firstStart);
    const double rssLoaded = residentMB();

    // Reloads beside the bare fetch, and an answer in memory to the list on screen, interleaved.
    const QByteArray answer = bench::contractsAnswer(contractCount);
    std::vector<double> reloadMs, fetchMs, shownMs, recordsMs;
    for (int i = 0; i < runs; ++i) {
        const qint64 start = monotonicNs();
        state->selectProject(std::optional<QString>(backend.projectId()));
        reloadMs.push_back(toMs(untilLoadedAndShown(state, frames) - start));

        fetchMs.push_back(vektest::await(timedFetch(backend.client(), backend.projectId())));

        const qint64 answerIn = monotonicNs();
        QList<Contract> records = graphql::readList<Contract>(
            graphql::readAnswer(200, QByteArrayLiteral("application/json"), answer), "contracts");
        recordsMs.push_back(toMs(monotonicNs() - answerIn));
        state->contractsModel()->setContracts(std::move(records));
        frames.arm();
        shownMs.push_back(toMs(frames.wait() - answerIn));
    }
    const double rssAfterReloads = residentMB();

    // Scrolling, the page's list and the floor list in the same place, alternating.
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
        page->setVisible(true);
        bare->setVisible(false);
        pageScrolls.push_back(scrollThrough(list, frames));
        page->setVisible(false);
        bare->setVisible(true);
        bareScrolls.push_back(scrollThrough(bare, frames));
    }

    std::printf("contract editor, %d contracts, window 1200x800:\n", contractCount);
    std::printf("  first load (page made, projects and contracts fetched, list on screen): %7.1f ms\n",
                firstMs);
    std::printf("  resident memory: before %.1f MB, after the first load %.1f MB, after %d reloads %.1f MB\n",
                rssBefore, rssLoaded, runs, rssAfterReloads);
    std::printf("  reload, list on screen           median %7.1f ms  (%d runs)\n", median(reloadMs), runs);
    std::printf("  client getContracts alone        median %7.1f ms\n", median(fetchMs));
    std::printf("  answer in memory to list shown   median %7.1f ms  (of which into records %.1f ms)\n",
                median(shownMs), median(recordsMs));
    printScroll("contract list scrolled", pageScrolls);
    printScroll("plain ItemDelegate list", bareScrolls);
    bench::verdict("editor memory added by 10,000 contracts", rssLoaded - rssBefore, " MB", 60);
    bench::verdict("editor answer to list shown", median(shownMs), " ms", 100);
    bench::figure("editor reload / client fetch alone", median(reloadMs) / median(fetchMs), "x");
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
    const int scrolls = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 2;
    QQuickStyle::setStyle(QStringLiteral("Material"));
    ui::installFonts();
    return bench::runBenchmark([&] { return run(runs, scrolls); });
}

// The contract list's filter in the editor page, in a real window (run it on a display; bench/run
// provides Xvfb): from a key typed into "Filtrar contratos" to the narrowed list on screen, at
// 10,000 and at 100,000 contracts. Each run types "operacao 7" one key at a time (all rows, then
// about a third of them) and takes it back with Backspace, so every keystroke is timed: those
// that narrow, the blank that changes nothing, and those that widen again.
// Frames are not tied to the display's refresh (swap interval 0), so they show the work.
//   build/bench/filter_bench [runs]
#include "bench/bench_backend.h"
#include "bench/bench_stats.h"
#include "bench/contracts_answer.h"
#include "bench/frame_watch.h"
#include "backend/client/graphql_response.h"
#include "editor/contracts/vek_editor_page_state.h"
#include "ui/fonts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <stdexcept>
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

const QByteArray windowQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vek.Editor

ApplicationWindow {
    id: window

    property var client
    readonly property Item page: page

    width: 1200
    height: 800
    visible: true
    Material.theme: Material.Dark

    VekEditorPage {
        id: page
        anchors.fill: parent
        client: window.client
    }
}
)";

double toMs(qint64 ns)
{
    return ns / 1e6;
}

// One key as the keyboard sends it, to whatever has the focus; the time its change reached the
// screen, in ms.
double timedKey(QQuickWindow *window, FrameWatch &frames, int key, const QString &text)
{
    frames.arm();
    const qint64 start = monotonicNs();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &release);
    return toMs(frames.wait() - start);
}

struct Figures
{
    std::vector<double> narrowMs; // keys that add a letter
    std::vector<double> widenMs;  // Backspace
    std::vector<double> newRowsMs; // of both, the keys that changed which rows are shown
};

Figures typeAndTakeBack(QQuickWindow *window, FrameWatch &frames, ContractFilterModel *filter, int runs)
{
    const QString typed = QStringLiteral("operacao 7");
    Figures figures;
    int layouts = 0;
    const QMetaObject::Connection counting =
        QObject::connect(filter, &QAbstractItemModel::layoutChanged, [&layouts] { ++layouts; });
    // The keys after which the list holds other rows than before.
    const auto sortOut = [&](int layoutsBefore, double ms) {
        if (layouts != layoutsBefore)
            figures.newRowsMs.push_back(ms);
    };
    for (int run = 0; run < runs; ++run) {
        for (const QChar c : typed) {
            const int before = layouts;
            figures.narrowMs.push_back(timedKey(window, frames, 0, QString(c)));
            sortOut(before, figures.narrowMs.back());
        }
        if (filter->filterText() != typed || filter->count() == 0 || filter->count() == filter->totalCount())
            throw std::runtime_error("the filter did not narrow the list as typed");
        for (qsizetype i = 0; i < typed.size(); ++i) {
            const int before = layouts;
            figures.widenMs.push_back(timedKey(window, frames, Qt::Key_Backspace, QString()));
            sortOut(before, figures.widenMs.back());
        }
        if (!filter->filterText().isEmpty() || filter->count() != filter->totalCount())
            throw std::runtime_error("Backspace did not empty the filter");
    }
    QObject::disconnect(counting);
    return figures;
}

int run(int runs)
{
    bench::BenchBackend backend(1);
    if (!backend.start())
        throw std::runtime_error("backend: " + backend.errorString().toStdString());

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.setInitialProperties({{QStringLiteral("client"), QVariant::fromValue(backend.client())}});
    engine.loadData(windowQml);
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    auto *page = window ? window->property("page").value<QQuickItem *>() : nullptr;
    auto *state =
        page ? qobject_cast<VekEditorPageState *>(page->property("pageState").value<QObject *>()) : nullptr;
    if (!state)
        throw std::runtime_error("the editor page could not be created");
    FrameWatch frames(window);
    while (state->loadingContracts())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    std::printf("contract list filter, window 1200x800, %d runs of \"operacao 7\" typed and taken back:\n", runs);
    std::vector<std::pair<int, double>> medians;
    std::vector<double> changedMedians;
    for (const int count : {10000, 100000}) {
        QList<Contract> records = graphql::readList<Contract>(
            graphql::readAnswer(200, QByteArrayLiteral("application/json"), bench::contractsAnswer(count)),
            "contracts");
        const qint64 foldStart = monotonicNs();
        state->contractsModel()->setContracts(std::move(records));
        const double loadMs = toMs(monotonicNs() - foldStart);
        frames.arm();
        frames.wait();

        auto *field = page->findChild<QQuickItem *>(QStringLiteral("contractFilter"));
        auto *input = field ? field->property("input").value<QQuickItem *>() : nullptr;
        if (!input)
            throw std::runtime_error("the filter field is not there");
        input->forceActiveFocus();

        const Figures figures = typeAndTakeBack(window, frames, state->filteredContracts(), runs);
        std::vector<double> all = figures.narrowMs;
        all.insert(all.end(), figures.widenMs.begin(), figures.widenMs.end());
        std::printf("  %6d contracts (list model reset with folding: %6.1f ms)\n", count, loadMs);
        std::printf("    keystroke to list on screen   median %6.2f ms, p95 %6.2f, max %6.2f  (%zu keys)\n",
                    median(all), bench::percentile(all, 0.95), *std::max_element(all.begin(), all.end()),
                    all.size());
        std::printf("    of which letters typed        median %6.2f ms; Backspace median %6.2f ms\n",
                    median(figures.narrowMs), median(figures.widenMs));
        std::printf("    keys that changed the rows    median %6.2f ms, max %6.2f  (%zu keys)\n",
                    median(figures.newRowsMs),
                    *std::max_element(figures.newRowsMs.begin(), figures.newRowsMs.end()),
                    figures.newRowsMs.size());
        medians.emplace_back(count, median(all));
        changedMedians.push_back(median(figures.newRowsMs));
    }
    bench::verdict("filter keystroke to frame, 10,000 contracts", medians[0].second, " ms", 16);
    bench::verdict("filter keystroke to frame, 100,000 contracts", medians[1].second, " ms", 50);
    bench::figure("filter, keys changing the rows, 10,000", changedMedians[0], " ms");
    bench::figure("filter, keys changing the rows, 100,000", changedMedians[1], " ms");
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
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    QQuickStyle::setStyle(QStringLiteral("Material"));
    ui::installFonts();
    return bench::runBenchmark([&] { return run(runs); });
}

// The JSON views with large shapes, in a real window (run it on a display; bench/run provides
// Xvfb): a read-only block as the contract's detail view shows it and a shape input as the
// contract form shows it, each given shapes of 1 MB and 15 MB, formatted (many short lines) and
// minified (one long line). For each, the longest time the UI thread went without its event loop
// (a 1 ms precise timer, bench/ui_gap_watch.h) while:
//  - the block shows the shape (the contract opened in the detail view);
//  - the input takes the shape (the form opened on it), until its check on the thread pool is done;
//  - "Formatar" runs on the minified shape, until the formatted text is the input's;
// and, at the largest text the input still lays out, a key typed into it. Also the resident
// memory after each size, and the time to the frame that shows the change.
//   build/bench/json_bench
#include "bench/bench_stats.h"
#include "bench/first_frame_probe.h"
#include "bench/frame_watch.h"
#include "bench/ui_gap_watch.h"
#include "ui/fonts.h"
#include "ui/json/json_text.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <malloc.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(Vek_UiPlugin)

using namespace vek;
using bench::FrameWatch;
using bench::UiGapWatch;
using bench::monotonicNs;

namespace {

const QByteArray windowQml = R"QML(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vek.Ui

ApplicationWindow {
    id: window

    property string shown: ""
    property string edited: ""
    readonly property Item field: field

    width: 1000
    height: 800
    visible: true
    Material.theme: Material.Dark

    ScrollView {
        anchors.fill: parent
        anchors.margins: 16
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: parent.width
            spacing: 16

            JsonField {
                id: field
                label: "Response shape (JSON livre)"
                text: window.edited
                onEdited: (text) => window.edited = text
                Layout.fillWidth: true
            }
            JsonBlock {
                label: "Response shape"
                content: window.shown
            }
        }
    }
}
)QML";

// Objects of a few members each, as services describe their answers, until the text has size
// characters: formatted by formatJson, or minified on one line.
QString shape(qsizetype size, bool minified)
{
    QString text = QStringLiteral("[");
    text.reserve(size + 200);
    for (int i = 0; text.size() < size; ++i) {
        if (i > 0)
            text += u',';
        text += QStringLiteral(R"({"id":%1,"nome":"item %1","ativo":true,"preco":%1.5,"tags":["a","b"],"dono":{"id":"u-%1","email":null}})")
                    .arg(i);
    }
    text += u']';
    return minified ? text : formatJson(text);
}

double toMs(qint64 ns)
{
    return ns / 1e6;
}

double residentMB()
{
    return bench::residentKiB() * 1024 / 1e6;
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() holds; throws after timeoutMs.
template<typename Done>
void until(Done done, int timeoutMs, const char *what)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            throw std::runtime_error(std::string("timed out waiting for ") + what);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

struct Step
{
    double gapMs;
    double frameMs;
};

// Does change, then waits for settled() and the frame after it, and a little more for work
// that trails the frame, watching the UI thread all along.
template<typename Change, typename Settled>
Step measure(FrameWatch &frames, Change change, Settled settled)
{
    UiGapWatch gaps;
    gaps.start();
    const qint64 start = monotonicNs();
    change();
    until(settled, 600000, "the views to settle");
    frames.arm();
    const qint64 shown = frames.wait(600000);
    spin(300);
    return {gaps.stop(), toMs(shown - start)};
}

void print(const char *what, const char *size, const char *kind, const Step &step)
{
    std::printf("%-34s %-6s %-9s longest UI-thread gap %9.1f ms, to its frame %9.1f ms\n", what, size, kind,
                step.gapMs, step.frameMs);
}

int run()
{
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.loadData(windowQml);
    if (engine.rootObjects().isEmpty())
        throw std::runtime_error("the window did not load");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    FrameWatch frames(window);
    frames.arm();
    frames.wait();
    QObject *field = window->property("field").value<QQuickItem *>();
    QObject *state = field->property("jsonState").value<QObject *>();
    const auto idle = [state] { return !state->property("busy").toBool(); };

    double worst = 0;
    const auto note = [&worst](const Step &step) {
        worst = std::max(worst, step.gapMs);
        return step;
    };

    struct Size
    {
        const char *name;
        qsizetype characters;
    };
    for (const Size size : {Size{"1 MB", 1000000}, Size{"15 MB", 15000000}}) {
        for (const bool minified : {false, true}) {
            const char *kind = minified ? "one line" : "formatted";
            const QString text = shape(size.characters, minified);
            print("detail view shows the shape", size.name, kind, note(measure(frames, [&] { window->setProperty("shown", text); }, [] { return true; })));
            print("form input takes the shape", size.name, kind, note(measure(frames, [&] { window->setProperty("edited", text); }, idle)));
            if (minified) {
                const QString before = window->property("edited").toString();
                print("\"Formatar\" on the shape", size.name, kind,
                      note(measure(frames, [&] { QMetaObject::invokeMethod(field, "format"); },
                                   [&] { return idle() && window->property("edited").toString() != before; })));
            }
            window->setProperty("shown", QString());
            window->setProperty("edited", QString());
            until(idle, 600000, "the input to settle");
        }
        malloc_trim(0);
        std::printf("resident memory after the %s shapes, cleared: %.1f MB\n", size.name, residentMB());
    }

    // Texts the views lay out, up to the largest, and keys typed at the input's end.
    for (const qsizetype size : {qsizetype(10000), longestLaidOutJson}) {
        const QByteArray name = QByteArray::number(size / 1000) + "k";
        for (const bool minified : {false, true}) {
            const QString text = shape(size, minified).left(size);
            print("detail view shows the shape", name, minified ? "one line" : "formatted",
                  note(measure(frames, [&] { window->setProperty("shown", text); }, [] { return true; })));
            window->setProperty("shown", QString());
        }
    }
    window->requestActivate();
    auto *input = field->property("field").value<QQuickItem *>()->property("input").value<QQuickItem *>();
    for (const qsizetype size : {qsizetype(10000), longestLaidOutJson}) {
        const QByteArray name = QByteArray::number(size / 1000) + "k";
        // Five short of the size, so that the keys typed keep it within what the input lays out.
        const QString text = shape(size, false).left(size - 5);
        print("form input takes the shape", name, "formatted", note(measure(frames, [&] { window->setProperty("edited", text); }, idle)));
        input->forceActiveFocus();
        input->setProperty("cursorPosition", input->property("length").toInt());
        std::vector<double> keys;
        for (int i = 0; i < 5; ++i) {
            const Step step = note(measure(
                frames,
                [&] {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                    QCoreApplication::sendEvent(window, &press);
                    QCoreApplication::sendEvent(window, &release);
                },
                idle));
            keys.push_back(step.gapMs);
        }
        std::printf("%-34s %-6s %-9s longest UI-thread gap %9.1f ms (median of 5 %.1f ms)\n", "a key typed into the input",
                    name.constData(), "formatted", *std::max_element(keys.begin(), keys.end()), bench::median(keys));
        const qsizetype typed = window->property("edited").toString().size() - text.size();
        if (typed != 5)
            throw std::runtime_error("the owner got " + std::to_string(typed) + " characters more, not the 5 typed");
        window->setProperty("edited", QString());
        until(idle, 600000, "the input to settle");
    }

    bench::verdict("JSON views, longest UI-thread gap", worst, " ms", 100);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);

    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    ui::installFonts();
    try {
        return run();
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "json_bench: %s\n", failure.what());
        return 1;
    }
}

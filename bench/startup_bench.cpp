// Start-up: from the fork of the process to the first frame of its window on the screen, and the
// resident memory at that frame, for the app (the sign-in gate, in a fresh HOME: no workspaces)
// against the floor of a bare Material window of the same size from the same build, and beside
// that window with one line of text (what drawing any text costs, which the bare window does not
// pay). Each run is a new process; the three alternate so that a busy moment on the machine hits
// all alike. Medians, and their ratios.
//
// Two kinds of start: the usual one, with the caches that earlier starts left (Mesa's and Qt's
// compiled shaders under XDG_CACHE_HOME: each program keeps its own, warmed by a first start that
// is not counted), and the very first start with every cache empty, where compiling shaders on
// the CPU (llvmpipe) dominates. The goals apply to the usual start. Run on a display (bench/run
// provides Xvfb):
//   build/bench/startup_bench [runs]
#include "bench/bench_stats.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#ifndef VEK_APP_EXECUTABLE
#error "VEK_APP_EXECUTABLE must name the app's executable"
#endif
#ifndef VEK_BARE_WINDOW_EXECUTABLE
#error "VEK_BARE_WINDOW_EXECUTABLE must name bench/bare_window"
#endif

using vek::bench::median;

namespace {

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

struct Sample
{
    double ms;
    double rssMB;
};

// A fresh HOME and XDG data and config directories for every run: no workspaces file, so the
// gate shows its sign-in form. The cache directory is the given one, or a fresh one when empty.
std::optional<Sample> launch(const QString &program, const QStringList &arguments,
                             const QString &cacheDirectory, QString &failure)
{
    QTemporaryDir home;
    if (!home.isValid()) {
        failure = QStringLiteral("no temporary directory");
        return std::nullopt;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                       cacheDirectory.isEmpty() ? home.filePath(QStringLiteral(".cache")) : cacheDirectory);
    environment.insert(QStringLiteral("VEK_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProgram(program);
    child.setArguments(arguments);
    const qint64 forkedAt = monotonicNs();
    child.start();
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        failure = program + QStringLiteral(" showed no frame within a minute");
        return std::nullopt;
    }
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || fields.size() != 3 || fields[0] != "first-frame") {
        failure = QStringLiteral("%1 exited with %2 without reporting its first frame: %3")
                      .arg(program)
                      .arg(child.exitCode())
                      .arg(QString::fromUtf8(child.readAllStandardError()).trimmed());
        return std::nullopt;
    }
    return Sample{(fields[1].toLongLong() - forkedAt) / 1e6, fields[2].toLong() * 1024 / 1e6};
}

struct Program
{
    const char *name;
    QString path;
    QStringList arguments;
};

struct Figures
{
    std::vector<double> ms, mb;
};

// runs starts of each program in turn, after one of each that is not counted. Each program keeps
// its caches from one start to the next in a directory of its own, or has none at all (cold).
std::optional<std::vector<Figures>> measure(const std::vector<Program> &programs, int runs, bool cold,
                                            QString &failure)
{
    QTemporaryDir caches;
    if (!caches.isValid()) {
        failure = QStringLiteral("no temporary directory");
        return std::nullopt;
    }
    std::vector<Figures> figures(programs.size());
    for (int run = -1; run < runs; ++run) {
        for (size_t i = 0; i < programs.size(); ++i) {
            const QString cache = cold ? QString() : caches.filePath(QString::number(i));
            const std::optional<Sample> sample =
                launch(programs[i].path, programs[i].arguments, cache, failure);
            if (!sample)
                return std::nullopt;
            if (run < 0)
                continue;
            figures[i].ms.push_back(sample->ms);
            figures[i].mb.push_back(sample->rssMB);
        }
    }
    return figures;
}

void printRow(const char *name, const std::vector<double> &ms, const std::vector<double> &mb)
{
    std::printf("  %-30s median %7.1f ms (min %6.1f, max %6.1f)   RSS median %6.1f MB\n", name, median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), median(mb));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 15;
    const QString app = QStringLiteral(VEK_APP_EXECUTABLE);
    const QString bare = QStringLiteral(VEK_BARE_WINDOW_EXECUTABLE);

    const std::vector<Program> programs{
        {"varnholt-vek sign-in gate", app, {}},
        {"bare Material window", bare, {}},
        {"bare window, one line of text", bare, {QStringLiteral("--text")}},
    };
    QString failure;
    const auto usual = measure(programs, runs, false, failure);
    const auto cold = usual ? measure(programs, std::max(1, runs / 3), true, failure) : std::nullopt;
    if (!usual || !cold) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(failure));
        return 1;
    }

    std::printf("process start to first frame on screen, 1200x800, starts alternating:\n");
    std::printf(" usual start (caches of earlier starts), %d runs each:\n", runs);
    for (size_t i = 0; i < programs.size(); ++i)
        printRow(programs[i].name, (*usual)[i].ms, (*usual)[i].mb);
    std::printf(" first start ever (every cache empty), %zu runs each:\n", (*cold)[0].ms.size());
    for (size_t i = 0; i < programs.size(); ++i)
        printRow(programs[i].name, (*cold)[i].ms, (*cold)[i].mb);

    const auto ratio = [](const std::vector<Figures> &f, size_t floor) {
        return median(f[0].ms) / median(f[floor].ms);
    };
    const auto extra = [](const std::vector<Figures> &f, size_t floor) {
        return median(f[0].mb) - median(f[floor].mb);
    };
    vek::bench::verdict("start-up time, app / bare window", ratio(*usual, 1), "x", 1.3);
    vek::bench::verdict("RSS at first frame, app - bare window", extra(*usual, 1), " MB", 25);
    vek::bench::figure("start-up time, app / window with text", ratio(*usual, 2), "x");
    vek::bench::figure("RSS at first frame, app - window with text", extra(*usual, 2), " MB");
    vek::bench::figure("first start ever, app / bare window", ratio(*cold, 1), "x");
    return 0;
}

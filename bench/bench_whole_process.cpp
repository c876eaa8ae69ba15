// The whole program as a user starts it, `pigmo2 --smart FOLDER...`, paired with the bare loops of gio-floor
// (gio_floor.c): each timed run of the program has a reference run next to it, in alternating order, on
// fresh folders and with a fresh data folder, so that the ratio (not the machine) is what is checked. Goals,
// beside each figure as the counter "goal":
//   BM_SmartRunVsGio/1000, /100    the program's wall time over a bare GIO loop setting the gvfs key of as many
//                                  folders: at most 2.5 (1,000 folders) and 3 (100 folders)
//   BM_SmartRunVsFloor/1000        over a one-thread loop doing only the file work of a styled folder (the
//                                  gvfs key, one synced PNG, the attribute, .directory): at most 1.5
//   BM_SmartRunVsGio/1             one folder: at most 40 ms of wall time ("ms")
//   BM_OneFolderElevenLanguages    one folder with the eleven folder-name languages over English only: 1.3
//   BM_TenFoldersLargeHistory      ten folders with a 100,000-entry history over none: at most 1.5 in wall
//                                  time ("ratio") and in peak memory ("memory_ratio")
//   BM_SideBySide/100, /1000       over another build of the program named by PIGMO_BENCH_BASELINE (skipped
//                                  without it): at most 0.8
// PIGMO_BENCH_PROGRAM names another build to measure instead of the one beside this benchmark (the figures
// before a change).
// The keyword index cache under the cache folder is kept from run to run (it is made by the first run, which
// is not timed), as on a machine where the program has run before, one cache folder for each set of
// folder-name languages; the data and configuration folders are new for every run.
//
// Besides the wall time, each run's CPU time ("cpu_ms", "cpu_ratio") and peak resident size are given.
//
// Run it under its own session bus, at the lowest load the machine allows, and take the medians:
//   dbus-run-session -- build/release/bench/bench_whole_process --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "support/SampleHistory.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace pigmo;

namespace {

const QStringList folderNames{QStringLiteral("Invoices"), QStringLiteral("Photos"), QStringLiteral("Music"),
                              QStringLiteral("Projects"), QStringLiteral("Recipes")};
const QStringList elevenLanguages{"en", "fr", "it", "de", "es", "pt-BR", "zh-Hans", "ja", "ko", "ru", "cs"};

// What one finished process cost.
struct Run {
    double wallMs = 0;
    double cpuMs = 0; // user and system, every thread
    double peakMiB = 0;
};

// One run's world: new folders in a new parent, new data and configuration folders, the shared cache folder.
class RunFolders {
public:
    RunFolders(int folders, const QStringList& languages, int historyEntries)
        : cacheFolder_(QDir::homePath() + QStringLiteral("/cache-") + languages.join(u'-'))
    {
        QDir().mkpath(root_.path() + QStringLiteral("/data/io.velmar.pigmo2"));
        QDir().mkpath(root_.path() + QStringLiteral("/config/io.velmar.pigmo2"));
        QDir().mkpath(root_.path() + QStringLiteral("/store"));
        for (int n = 0; n < folders; ++n) {
            folders_.append(root_.path() + QStringLiteral("/parent/%1 %2").arg(folderNames[n % 5]).arg(n));
            QDir().mkpath(folders_.last());
        }
        QFile preferences(root_.path() + QStringLiteral("/config/io.velmar.pigmo2/preferences.ini"));
        preferences.open(QIODevice::WriteOnly);
        // As the program leaves them after its first start, which moved the history of earlier versions.
        preferences.write("[General]\nColorizationHistoryStoreMigrated=true\nFolderLanguages=" +
                          languages.join(QStringLiteral(", ")).toUtf8() + '\n');
        preferences.close();
        bench::writeHistory(dataFolder(), historyEntries);
    }

    const QStringList& folders() const { return folders_; }
    QString path(const char* relative) const { return root_.path() + u'/' + QLatin1String(relative); }
    QString dataFolder() const { return path("data/io.velmar.pigmo2"); }
    // One for each set of languages, kept from run to run, as on two machines each used one way.
    const QString& cacheFolder() const { return cacheFolder_; }

private:
    QString cacheFolder_;
    QTemporaryDir root_{QDir::homePath() + QStringLiteral("/whole-process-XXXXXX")};
    QStringList folders_;
};

QString gioFloor();

// Runs `program` with `arguments` and the world's environment through `gio-floor measure`, so that its peak
// memory is its own; nothing when it does not end with status 0.
std::optional<Run> runProcess(const QString& program, const QStringList& arguments, const RunFolders& world)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), world.path("data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), world.path("config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), world.cacheFolder());
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
    const QString result = world.path("cost");
    std::vector<QByteArray> texts;
    for (const QString& argument : QStringList{gioFloor(), QStringLiteral("measure"), result, program} + arguments)
        texts.push_back(argument.toLocal8Bit());
    const auto argumentCount = texts.size();
    for (const QString& variable : environment.toStringList())
        texts.push_back(variable.toLocal8Bit());
    std::vector<char*> argv;
    std::vector<char*> envp;
    for (size_t i = 0; i < texts.size(); ++i)
        (i < argumentCount ? argv : envp).push_back(texts[i].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return std::nullopt;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    QFile cost(result);
    if (!cost.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> figures = cost.readAll().trimmed().split(' ');
    if (figures.size() != 3)
        return std::nullopt;
    return Run{figures[0].toDouble() / 1e3, figures[1].toDouble() / 1e3, figures[2].toDouble() / 1024.0};
}

// The program built beside this benchmark, or the one PIGMO_BENCH_PROGRAM names.
QString program()
{
    const QString named = qEnvironmentVariable("PIGMO_BENCH_PROGRAM");
    return named.isEmpty() ? QStringLiteral(PIGMO_PROGRAM) : named;
}

QString gioFloor()
{
    return QStringLiteral(PIGMO_GIO_FLOOR);
}

// The styling run of one world's folders.
std::optional<Run> smartRun(const QString& binary, const RunFolders& world)
{
    return runProcess(binary, QStringList{QStringLiteral("--smart")} + world.folders(), world);
}

// A PNG the program stored, for the floor to write: one made by a first, untimed run, which also makes the
// keyword index caches (English, eleven languages).
const QString& samplePng()
{
    static const QString png = [] {
        smartRun(program(), RunFolders(1, elevenLanguages, 0));
        static const RunFolders world(1, {QStringLiteral("en")}, 0);
        smartRun(program(), world);
        QDirIterator stored(world.dataFolder() + QStringLiteral("/icons"), {QStringLiteral("*.png")});
        return stored.hasNext() ? stored.next() : QString();
    }();
    return png;
}

// Runs `measured` and `reference` on fresh worlds of their own, in alternating order, and reports the
// measured time as the iteration's time, the reference's mean and the ratios of the totals.
template <class Measured, class Reference>
void paired(benchmark::State& state, double goal, Measured&& measured, Reference&& reference)
{
    if (samplePng().isEmpty()) {
        state.SkipWithError("the program styled no folder");
        return;
    }
    Run measuredTotal;
    Run referenceTotal;
    bool measuredFirst = true;
    for (auto _ : state) {
        std::optional<Run> first;
        std::optional<Run> second;
        if (measuredFirst) {
            first = measured();
            second = reference();
        } else {
            second = reference();
            first = measured();
        }
        measuredFirst = !measuredFirst;
        if (!first || !second) {
            state.SkipWithError("a run failed");
            return;
        }
        state.SetIterationTime(first->wallMs / 1e3);
        for (auto [total, run] : {std::pair{&measuredTotal, *first}, std::pair{&referenceTotal, *second}}) {
            total->wallMs += run.wallMs;
            total->cpuMs += run.cpuMs;
            total->peakMiB = std::max(total->peakMiB, run.peakMiB);
        }
    }
    const auto iterations = double(state.iterations());
    state.counters["ms"] = measuredTotal.wallMs / iterations;
    state.counters["reference_ms"] = referenceTotal.wallMs / iterations;
    state.counters["ratio"] = measuredTotal.wallMs / referenceTotal.wallMs;
    // The CPU time of every thread: on a shared machine less noisy than the wall time, which it does not replace.
    state.counters["cpu_ms"] = measuredTotal.cpuMs / iterations;
    state.counters["cpu_ratio"] = measuredTotal.cpuMs / referenceTotal.cpuMs;
    state.counters["peak_MiB"] = measuredTotal.peakMiB;
    state.counters["reference_peak_MiB"] = referenceTotal.peakMiB;
    state.counters["goal"] = goal;
}

double goalForFolders(int folders)
{
    if (folders >= 1000)
        return 2.5;
    return folders >= 100 ? 3.0 : 40.0; // one folder: milliseconds of wall time
}

void BM_SmartRunVsGio(benchmark::State& state)
{
    const int count = int(state.range(0));
    paired(
        state, goalForFolders(count), [&] { return smartRun(program(), RunFolders(count, {QStringLiteral("en")}, 0)); },
        [&] {
            const RunFolders world(count, {}, 0);
            return runProcess(gioFloor(), QStringList{QStringLiteral("key")} + world.folders(), world);
        });
}
BENCHMARK(BM_SmartRunVsGio)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmartRunVsGio)->Arg(100)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmartRunVsGio)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SmartRunVsFloor(benchmark::State& state)
{
    const int count = int(state.range(0));
    paired(
        state, 1.5, [&] { return smartRun(program(), RunFolders(count, {QStringLiteral("en")}, 0)); },
        [&] {
            const RunFolders world(count, {}, 0);
            return runProcess(gioFloor(),
                              QStringList{QStringLiteral("files"), samplePng(), world.path("store")} + world.folders(),
                              world);
        });
}
BENCHMARK(BM_SmartRunVsFloor)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OneFolderElevenLanguages(benchmark::State& state)
{
    paired(
        state, 1.3, [] { return smartRun(program(), RunFolders(1, elevenLanguages, 0)); },
        [] { return smartRun(program(), RunFolders(1, {QStringLiteral("en")}, 0)); });
}
BENCHMARK(BM_OneFolderElevenLanguages)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TenFoldersLargeHistory(benchmark::State& state)
{
    const int entries = int(state.range(0));
    paired(
        state, 1.5, [&] { return smartRun(program(), RunFolders(10, {QStringLiteral("en")}, entries)); },
        [] { return smartRun(program(), RunFolders(10, {QStringLiteral("en")}, 0)); });
    if (state.counters.contains("reference_peak_MiB"))
        state.counters["memory_ratio"] = state.counters["peak_MiB"] / state.counters["reference_peak_MiB"];
}
BENCHMARK(BM_TenFoldersLargeHistory)->Arg(100'000)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SideBySide(benchmark::State& state)
{
    const QString baseline = qEnvironmentVariable("PIGMO_BENCH_BASELINE");
    if (baseline.isEmpty()) {
        state.SkipWithError("PIGMO_BENCH_BASELINE names no other build of the program");
        return;
    }
    const int count = int(state.range(0));
    paired(
        state, 0.8, [&] { return smartRun(program(), RunFolders(count, {QStringLiteral("en")}, 0)); },
        [&] { return smartRun(baseline, RunFolders(count, {QStringLiteral("en")}, 0)); });
}
BENCHMARK(BM_SideBySide)->Arg(100)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SideBySide)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// Styling many new folders at once through the real path of a smart request: one batch of the painter
// (sibling scans, glyph, render, icon, attribute on its worker; history recorded on this thread, written
// once per batch). Targets: at most 6 ms a folder in a batch of 100 or 1,000 new folders in one parent,
// growing linearly; ten folders with a 10,000-entry history at most 1.2 times ten with an empty one; folders
// gone before their turn well under a millisecond each.
// Run it under a session bus (dbus-run-session) so the gvfs metadata is set as in real use.
//
// Compare the two histories with their repetitions interleaved, so that both meet the same moments of a
// shared machine, and take the medians:
//   --benchmark_filter=TenFolders --benchmark_repetitions=8 --benchmark_min_time=0.5
//   --benchmark_enable_random_interleaving=true
//
// Besides the wall time, the counters give the CPU time of the whole process (every thread, user and
// system) spent in the timed part: on a machine shared with other work the wall time mostly measures the
// others, the CPU time does not. The metadata daemon's own time is not in it.
#include "services/FolderStyler.h"
#include "smart/SmartIconService.h"
#include "storage/ColorizationHistoryStore.h"
#include "storage/ExtendedAttributesManager.h"
#include "support/CoreServices.h"
#include "support/SampleHistory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

using namespace pigmo;
using bench::writeHistory;

namespace {

const QStringList folderNames{QStringLiteral("Invoices"), QStringLiteral("Photos"), QStringLiteral("Music"),
                              QStringLiteral("Projects"), QStringLiteral("Recipes")};

// New folders in a fresh parent, named as people name them; with `made` false, only their names (folders gone
// before their turn).
QList<Folder> makeFolders(const QString& parent, int count, bool made = true)
{
    QList<Folder> folders;
    for (int n = 0; n < count; ++n) {
        const QString path = parent + QStringLiteral("/%1 %2").arg(folderNames[n % folderNames.size()]).arg(n);
        if (made)
            QDir().mkdir(path);
        folders.append(Folder::unchecked(path));
    }
    return folders;
}

// Milliseconds a folder, from the wall time of batches of `count`.
benchmark::Counter perFolder(int count)
{
    return benchmark::Counter(double(count) / 1000.0,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// CPU time of this process so far (all threads, user and system), in milliseconds.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Styles the folders as one batch and returns when the last one is recorded and the history written;
// adds the process's CPU time for it to `cpuMs`.
void styleBatch(test::CoreServices& services, ColorizationHistoryStore& store, const QList<Folder>& folders,
                double& cpuMs)
{
    const double before = processCpuMs();
    FolderStyler styler(services.executors, store, services.attributes, services.smartIcons, services.folderIcons);
    // As the program does: each folder is recorded in the history as it ends, through the event loop.
    QEventLoop loop;
    qsizetype unfinished = folders.size();
    styler.styleByName(folders, QStringLiteral("bench: "), [&](const FolderStyler::Outcome&) {
        if (--unfinished == 0)
            loop.quit();
    });
    loop.exec();
    styler.waitForIdle();
    cpuMs += processCpuMs() - before;
}

// The catalogues, attribute store and a ready keyword index.
void prepareIndex(test::CoreServices& services)
{
    services.smartIcons.buildIndexIfNeeded();
    services.smartIcons.waitUntilReady(std::chrono::seconds(60));
}

// A batch of N new folders in one parent, with an empty history.
void BM_StyleBatchInOneParent(benchmark::State& state)
{
    test::CoreServices services;
    prepareIndex(services);
    const int count = int(state.range(0));
    double cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir parent(QDir::homePath() + QStringLiteral("/bench-batch-XXXXXX"));
        const QList<Folder> folders = makeFolders(parent.path(), count);
        writeHistory(ColorizationHistoryStore().storageDirectory(), 0);
        ColorizationHistoryStore store;
        state.ResumeTiming();
        styleBatch(services, store, folders, cpuMs);
    }
    state.counters["ms_per_folder"] = perFolder(count);
    state.counters["cpu_ms_per_folder"] = cpuMs / double(state.iterations()) / double(count);
}
BENCHMARK(BM_StyleBatchInOneParent)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A forwarded request of N folders that went away before their turn (deleted, on a mount that is gone): each
// fails at once, with no proposal, drawing, journal line or stored icon. Target: well under a millisecond a
// folder, so that the requests queued behind such a request are not kept waiting.
void BM_StyleBatchOfMissingFolders(benchmark::State& state)
{
    test::CoreServices services;
    prepareIndex(services);
    const int count = int(state.range(0));
    double cpuMs = 0;
    const QTemporaryDir parent(QDir::homePath() + QStringLiteral("/bench-missing-XXXXXX"));
    const QList<Folder> folders = makeFolders(parent.path(), count, false);
    for (auto _ : state)
        styleBatch(services, *std::make_unique<ColorizationHistoryStore>(), folders, cpuMs);
    state.counters["ms_per_folder"] = perFolder(count);
}
BENCHMARK(BM_StyleBatchOfMissingFolders)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten new folders, with a history of N entries in both files (loaded before the timing starts, as a
// running program has it; the store and the folders go after it, as they came before it).
void BM_TenFoldersWithHistory(benchmark::State& state)
{
    test::CoreServices services;
    prepareIndex(services);
    const int historySize = int(state.range(0));
    double cpuMs = 0;
    std::optional<QTemporaryDir> parent;
    std::optional<ColorizationHistoryStore> store;
    for (auto _ : state) {
        state.PauseTiming();
        store.reset();
        parent.emplace(QDir::homePath() + QStringLiteral("/bench-history-XXXXXX"));
        const QList<Folder> folders = makeFolders(parent->path(), 10);
        writeHistory(ColorizationHistoryStore().storageDirectory(), historySize);
        store.emplace();
        state.ResumeTiming();
        styleBatch(services, *store, folders, cpuMs);
        store->waitForWrites();
    }
    state.counters["cpu_ms"] = cpuMs / double(state.iterations());
}
BENCHMARK(BM_TenFoldersWithHistory)->Arg(0)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

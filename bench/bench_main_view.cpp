// The main view's two heavy moments: applying the styles of 100 folders through the real path (every icon
// set, attribute and history written; target at most 2 s, the GUI thread never still for more than 16 ms) and opening
// 100 handed-over folders into the editor (target at most 150 ms to the first paint).
#include "ui/main/MainView.h"

#include "base/Log.h"
#include "platform/FolderIcons.h"
#include "services/FolderStyler.h"
#include "storage/ColorizationHistoryStore.h"
#include "storage/ExtendedAttributesManager.h"
#include "support/GuiStalls.h"
#include "ui/editor/EditorTestServices.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

namespace {

QList<pigmo::Folder> makeFolders(const QTemporaryDir& root, int count)
{
    QList<pigmo::Folder> folders;
    for (int i = 0; i < count; ++i) {
        const QString path = root.filePath(QStringLiteral("folder %1").arg(i));
        QDir().mkpath(path);
        folders.append(pigmo::Folder::unchecked(path));
    }
    return folders;
}

void BM_ApplyHundredFolders(benchmark::State& state)
{
    QTemporaryDir root(QDir::homePath() + QStringLiteral("/bench-apply-XXXXXX"));
    const QList<pigmo::Folder> folders = makeFolders(root, 100);
    pigmo::test::EditorTestServices services;
    pigmo::FolderStyler styler(services.executors, services.history, services.attributes, services.smartIcons(),
                               services.folderIcons);
    pigmo::MainView view(
        std::make_unique<pigmo::ColorizationModelsGroup>(folders, false, services.services().colorization(&styler)),
        services.services());
    view.show();
    // The first gvfs call starts its daemon; that start is not the view's.
    benchmark::DoNotOptimize(services.folderIcons.icon(folders.first().path()));
    pigmo::bench::GuiStalls stalls;
    double guiCpu = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&view, &pigmo::MainView::applyFinished, &loop, &QEventLoop::quit);
        stalls.start();
        view.applyAll(); // a turn of its own
        stalls.turn();
        loop.exec();
        guiCpu += stalls.stop();
        // The apply's history batch is written by the store's writer thread: done when it is on disk.
        services.history.waitForWrites();
        if (!view.lastApplyFailures().isEmpty())
            state.SkipWithError("a folder refused its icon");
    }
    state.counters["longest_gui_stall_ms"] = double(stalls.longestWall);
    state.counters["longest_gui_turn_cpu_ms"] = stalls.longestCpu;
    state.counters["gui_cpu_ms"] = benchmark::Counter(guiCpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ApplyHundredFolders)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenHundredFoldersToFirstPaint(benchmark::State& state)
{
    QTemporaryDir root(QDir::homePath() + QStringLiteral("/bench-open-XXXXXX"));
    const QList<pigmo::Folder> folders = makeFolders(root, 100);
    pigmo::test::EditorTestServices services;
    pigmo::FolderStyler styler(services.executors, services.history, services.attributes, services.smartIcons(),
                               services.folderIcons);
    for (auto _ : state) {
        // As handed over: folders without a style start their smart styling.
        pigmo::MainView view(folders, false, &styler, services.services());
        view.show();
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(BM_OpenHundredFoldersToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

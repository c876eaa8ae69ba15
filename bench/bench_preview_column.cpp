// The preview column: building it for 50 folders (target: at most 30 ms), and listing the siblings of a
// parent with 5,000 subfolders, which runs on a worker thread (the GUI thread only asks and publishes).
#include "ui/editor/FolderPreviewColumn.h"

#include "base/Executors.h"
#include "services/LocalizationManager.h"
#include "ui/editor/FolderLocation.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

using pigmo::FolderPreviewColumn;

// Builds an Actions whose eleven callbacks all do nothing, so that no action taken by the column
// adds work to the timed build.
FolderPreviewColumn::Actions ignoring()
{
    const auto one = [](const pigmo::PreviewData&) {};
    const auto none = [] {};
    return {one, one, [](const QList<QUrl>&) {}, none, none, one, one, one, none, none, none};
}

// A scratch folder under the home with `subfolders` subfolders named with a five-digit zero-padded
// number, e.g. "Folder 00042". `root` is initialised before the constructor body runs, so it
// exists when the subfolders are made.
struct Parent {
    QTemporaryDir root{QDir::homePath() + QStringLiteral("/bench-column-XXXXXX")};
    explicit Parent(int subfolders)
    {
        for (int i = 0; i < subfolders; ++i)
            QDir(root.path()).mkdir(QStringLiteral("Folder %1").arg(i, 5, 10, QLatin1Char('0')));
    }
};

void BM_PreviewColumnBuildFiftyFolders(benchmark::State& state)
{
    Parent parent(50);
    pigmo::LocalizationManager localization(QStringList{QStringLiteral("en")});
    pigmo::Executors executors;
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(40, 120, 220));
    QList<pigmo::PreviewData> previews;
    // One preview per subfolder, all sharing the same 512 x 512 image. The URLs use the same
    // padded names Parent made, so each preview points at a real folder.
    for (int i = 0; i < 50; ++i)
        previews.append(
            {image,
             QUrl::fromLocalFile(parent.root.filePath(QStringLiteral("Folder %1").arg(i, 5, 10, QLatin1Char('0')))),
             i == 0, pigmo::SmartLoadingState::idle});
    for (auto _ : state) {
        FolderPreviewColumn column(ignoring(), localization, executors, [](const QString&) { return QImage(); });
        column.setPreviews(previews);
        column.resize(360, 700);
        column.show();
        column.repaint();
        // The sibling listing started by the build finishes off the timer. This way each iteration
        // ends with no listing pending before the column is destroyed.
        state.PauseTiming();
        while (column.siblings().isListing())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PreviewColumnBuildFiftyFolders)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SiblingListingOnWorker(benchmark::State& state)
{
    Parent parent(5000);
    // Calls the listing directly on the benchmark thread, so the time is what the worker spends on
    // 5,000 subfolders.
    for (auto _ : state)
        benchmark::DoNotOptimize(pigmo::FolderLocation::listSiblings(parent.root.path(), {}));
    state.counters["subfolders"] = 5000;
}
BENCHMARK(BM_SiblingListingOnWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SiblingListingGuiThreadShare(benchmark::State& state)
{
    Parent parent(5000);
    pigmo::Executors executors;
    pigmo::SiblingFolders siblings(executors.io());
    const QString other = QDir::tempPath();
    // Alternating parents makes every update name a parent different from the last one.
    bool flip = false;
    for (auto _ : state) {
        // What the GUI thread spends: asking for a listing of a new parent (the listing itself runs elsewhere).
        siblings.update((flip = !flip) ? parent.root.path() : other, {});
        state.PauseTiming();
        while (siblings.isListing())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        state.ResumeTiming();
    }
    // Counts the last listing's folders. With 20 iterations, the 20th update names
    // QDir::tempPath(), so this counts that directory's subfolders, not the 5,000.
    state.counters["published"] = double(siblings.folders().size());
}
BENCHMARK(BM_SiblingListingGuiThreadShare)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(20);

} // namespace

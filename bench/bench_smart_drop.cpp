// A drop of 50 unstyled folders from a parent of 5,000 siblings (a tenth of them styled) into the editor, each
// folder running its smart workflow: the GUI thread is never still for more than 16 ms while the workflows run
// (the siblings are listed and read off it). Also the turn that makes the 50 models, for reference.
#include "services/ColorizationModelsGroup.h"
#include "smart/SmartIconService.h"
#include "storage/ExtendedAttributesManager.h"
#include "support/CoreServices.h"
#include "support/GuiStalls.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTemporaryDir>

namespace {

constexpr int siblingCount = 5000;
constexpr int dropCount = 50;

void BM_SmartDropOfFiftyFolders(benchmark::State& state)
{
    QTemporaryDir parent(QDir::homePath() + QStringLiteral("/bench-drop-XXXXXX"));
    pigmo::test::CoreServices services;
    for (int i = 0; i < siblingCount; ++i) {
        const QString path = parent.filePath(QStringLiteral("sibling %1").arg(i));
        QDir().mkpath(path);
        if (i % 10 == 0) {
            services.attributes.writeSettings(pigmo::ColorizationData{pigmo::HSL{double(i % 360), 70, 50}, 0.7,
                                                                      std::nullopt, 150, pigmo::IconStyle::vibrant()},
                                              path);
        }
    }
    services.smartIcons.buildIndexIfNeeded();
    services.smartIcons.waitUntilReady(std::chrono::seconds(60));
    pigmo::bench::GuiStalls stalls;
    double creation = 0;
    for (auto _ : state) {
        QList<pigmo::Folder> drop;
        for (int i = 0; i < dropCount; ++i)
            drop.append(pigmo::Folder::unchecked(parent.filePath(QStringLiteral("sibling %1").arg(i * 10 + 1))));
        QElapsedTimer made;
        made.start();
        pigmo::ColorizationModelsGroup group(drop, true, services.colorization());
        creation = std::max(creation, double(made.nsecsElapsed()) / 1e6);
        stalls.start();
        int finished = 0;
        for (const auto& model : group.models()) {
            QObject::connect(model.get(), &pigmo::ColorizationViewModel::smartLoadingStateChanged,
                             [&finished](pigmo::SmartLoadingState state) {
                                 finished += state == pigmo::SmartLoadingState::idle ? 1 : 0;
                             });
        }
        while (finished < dropCount) // the heartbeat wakes the loop every millisecond
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        stalls.stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["longest_gui_stall_ms"] = double(stalls.longestWall);
    state.counters["longest_gui_turn_cpu_ms"] = stalls.longestCpu;
    state.counters["models_made_ms"] = creation;
}
BENCHMARK(BM_SmartDropOfFiftyFolders)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

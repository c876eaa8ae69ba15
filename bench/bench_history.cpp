// The history store on a heavy but plausible history: 5,000 entries over 1,000 folders (a person who styled a
// thousand folders, each five times over the years). Every path a person waits on: the start (the current
// styles read), the history opened (the log read), one folder recorded alone, the ten folders of a smart run
// (recorded and written before the run ends), and the hundred folders of an apply, whose writes run behind the
// GUI thread (what the GUI thread spends, and the time until both files are on disk).
#include "storage/ColorizationHistoryStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <optional>
#include <unistd.h>

using namespace pigmo;

namespace {

constexpr int historyEntries = 5'000;
constexpr int historyFolders = 1'000;

ColorizationData sampleStyle(int n)
{
    static const char* const glyphs[] = {"folder-heart", "camera", "music", "receipt", "code", "book-open"};
    const QString glyph = QString::fromLatin1(glyphs[n % 6]);
    return ColorizationData{
        HSL{double(n % 360), 40 + double(n % 50), 30 + double(n % 40)}, 0.3 + double(n % 7) / 10,
        n % 5 == 0 ? Icon{{}, {}, QStringLiteral("🎵"), QStringLiteral("musical note"), {}}
                   : Icon{QUrl::fromLocalFile(QStringLiteral("/usr/share/pigmo2/lucide/%1.svg").arg(glyph)),
                          {},
                          {},
                          glyph,
                          {}},
        170, n % 3 == 0 ? IconStyle::color(HSL{double(n % 90), 70, 40}) : IconStyle::vibrant()};
}

QString folderPath(int n)
{
    return QStringLiteral("/home/ana/Documents/Projects %1/folder %2").arg(n / 40).arg(n);
}

// Both history files as the heavy history leaves them, made once through a store (untimed) and copied back
// before each run, so that every run starts from the same files.
class HeavyHistory {
public:
    HeavyHistory()
    {
        ColorizationHistoryStore store;
        directory_ = store.storageDirectory();
        restore(); // none yet: starts empty
        store.beginBatch();
        for (int n = 0; n < historyEntries; ++n)
            store.record(folderPath(n % historyFolders), sampleStyle(n));
        store.endBatch();
        for (const QString& name : names())
            kept_.append(readAll(directory_ + u'/' + name));
    }

    // Puts the files back as they were made (synced, as files written long before are).
    void restore() const
    {
        for (qsizetype i = 0; i < names().size(); ++i) {
            const QString path = directory_ + u'/' + names()[i];
            QFile::remove(path);
            if (i < kept_.size()) {
                QFile file(path);
                file.open(QIODevice::WriteOnly);
                file.write(kept_[i]);
            }
        }
        ::sync();
    }

    static const HeavyHistory& instance()
    {
        static const HeavyHistory history;
        return history;
    }

private:
    static QStringList names() { return {QStringLiteral("history_log.json"), QStringLiteral("folder_styles.json")}; }
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    QString directory_;
    QByteArrayList kept_;
};

// Puts the heavy history's files back, untimed; with `store`, makes a store over them too (untimed as well).
void restoreUntimed(benchmark::State& state, std::optional<ColorizationHistoryStore>* store = nullptr)
{
    state.PauseTiming();
    HeavyHistory::instance().restore();
    if (store)
        store->emplace();
    state.ResumeTiming();
}

// The start of the window program: the current styles read before the window shows them.
void BM_Start(benchmark::State& state)
{
    for (auto _ : state) {
        restoreUntimed(state);
        ColorizationHistoryStore store;
        benchmark::DoNotOptimize(store.folderStyles().size());
    }
}
BENCHMARK(BM_Start)->Unit(benchmark::kMillisecond);

// The history opened: the log read and decoded.
void BM_OpenHistory(benchmark::State& state)
{
    for (auto _ : state) {
        std::optional<ColorizationHistoryStore> store;
        restoreUntimed(state, &store);
        store->loadChronologicalLog();
        benchmark::DoNotOptimize(store->chronologicalLog().size());
    }
}
BENCHMARK(BM_OpenHistory)->Unit(benchmark::kMillisecond);

// One folder recorded outside a batch: both files written before `record` returns.
void BM_RecordOne(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        std::optional<ColorizationHistoryStore> store;
        restoreUntimed(state, &store);
        store->record(folderPath(n % historyFolders), sampleStyle(n + 7));
        ++n;
    }
}
BENCHMARK(BM_RecordOne)->Unit(benchmark::kMillisecond);

// A smart run of ten new folders: the store made, the folders recorded in a batch and written before the run
// ends.
void BM_SmartRunOfTen(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        restoreUntimed(state);
        ColorizationHistoryStore store;
        store.beginBatch();
        for (int i = 0; i < 10; ++i, ++n)
            store.record(QStringLiteral("/home/ana/New/folder %1").arg(n), sampleStyle(n));
        store.endBatch();
        if (!store.written())
            state.SkipWithError("the history could not be written");
    }
}
BENCHMARK(BM_SmartRunOfTen)->Unit(benchmark::kMillisecond);

// An apply of a hundred folders already styled: the GUI thread's share (recording, and handing the writes over)
// and the time until both files are on disk.
void BM_ApplyHundred(benchmark::State& state)
{
    double guiMs = 0;
    int n = 0;
    for (auto _ : state) {
        std::optional<ColorizationHistoryStore> store;
        restoreUntimed(state, &store);
        QElapsedTimer gui;
        gui.start();
        store->beginBatch();
        for (int i = 0; i < 100; ++i, ++n)
            store->record(folderPath(n % historyFolders), sampleStyle(n + 3));
        store->endBatch(ColorizationHistoryStore::Write::inBackground);
        guiMs += double(gui.nsecsElapsed()) / 1e6;
        store->waitForWrites();
    }
    state.counters["gui_ms"] = benchmark::Counter(guiMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ApplyHundred)->Unit(benchmark::kMillisecond);

} // namespace

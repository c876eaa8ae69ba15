#pragma once

#include "base/Clock.h"
#include "base/SerialQueue.h"
#include "base/ThreadSafety.h"
#include "model/ColorizationData.h"
#include "storage/FolderStylesFile.h"
#include "storage/HistoryFiles.h"
#include "storage/HistoryLogEntry.h"
#include "storage/HistoryLogFile.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace pigmo {

// The program's memory of what it did to folders, in two files of $XDG_DATA_HOME/io.velmar.pigmo2 that units
// of their own read and write: the log of every style applied (HistoryLogFile) and the current style of each
// folder (FolderStylesFile). The current styles are read on construction, the log only when asked for.
//
// Every write runs on the store's writer thread, both files under the directory's lock, in the order the work
// was recorded; outside a batch, `record` waits for its write. Styling many folders at once runs as a batch
// (`beginBatch()` ... `endBatch()`): what it records is handed to the writer when the last open batch ends,
// `batchWriteInterval` after the first record not handed over yet, and on `flush()` (the program calls it when
// it ends, SIGTERM included), so a batch killed outright loses at most that interval of history.
//
// Each write keeps what other processes wrote since: the log gets the entries appended, the styles file the
// changes made over it as it is then, and the styles it ends with become the current styles. A file that
// cannot be read is moved aside to "<name>.corrupt-<UTC time>" before anything is written over it, so no
// history is silently lost. A write that fails (a full disk) leaves the files as they were and keeps what it
// held, which the next write writes again; the failure is said once on standard error, `written()` tells it.
//
// Confined to the thread it lives on (the GUI thread); no call throws.
class ColorizationHistoryStore : public QObject {
    Q_OBJECT

public:
    // The batch's timer goes by `clock`.
    explicit ColorizationHistoryStore(QObject* parent = nullptr, Clock& clock = Clock::system());
    // Waits for the writes handed over.
    ~ColorizationHistoryStore() override;

    const QList<HistoryLogEntry>& chronologicalLog() const { return chronologicalLog_; }
    bool chronologicalLogLoaded() const { return chronologicalLogLoaded_; }
    const QMap<QString, ColorizationData>& folderStyles() const { return folderStyles_; }
    QString storageDirectory() const { return files_.directory(); }

    // Appends one applied style to the log and makes it the folder's current style. A style with a
    // non-finite number is refused whole.
    void record(const QString& folderPath, const ColorizationData& data);
    // The same with the entry's own time.
    void record(const HistoryLogEntry& entry);
    // Forgets a folder's current style (also one only another process recorded); written as `record` writes.
    void removeFolderStyle(const QString& folderPath);
    // Records those of `entries` that the log does not hold yet (what an interrupted run styled, which an
    // earlier start may have recorded already), and makes the current styles hold each of them; how many were
    // recorded in the log.
    qsizetype recordUnlogged(const QList<HistoryLogEntry>& entries);
    // How many records this store has made, and how many of the first of them are known to be written to
    // both files (a write that failed holds the count back until a later write succeeds). Any thread for
    // the second.
    quint64 recordCount() const { return recordCount_; }
    quint64 writtenRecordCount() const { return writtenRecords_; }

    static constexpr std::chrono::milliseconds batchWriteInterval{2000};
    // Batches nest; what they record is written when the outermost one ends: before `endBatch` returns, or
    // with `Write::inBackground` behind it.
    enum class Write { now, inBackground };
    void beginBatch();
    void endBatch(Write write = Write::now);
    // A batch that ends, writing in the background, when this guard goes (or never, when the store went
    // first). Owner thread only.
    class ScopedBatch {
    public:
        explicit ScopedBatch(ColorizationHistoryStore& store)
            : store_(&store)
        {
            store.beginBatch();
        }
        ~ScopedBatch()
        {
            if (store_)
                store_->endBatch(Write::inBackground);
        }
        ScopedBatch(const ScopedBatch&) = delete;
        ScopedBatch& operator=(const ScopedBatch&) = delete;

    private:
        QPointer<ColorizationHistoryStore> store_;
    };
    // Writes now whatever a batch recorded and has not handed over yet, after the writes handed over before.
    void flush();
    // Blocks until every write handed over is done.
    void waitForWrites();
    // Waits for the writes handed over. A failure, with the error of the last write that failed, while something
    // recorded is not on disk: it is kept and written again with the next write.
    Result<void> written();
    // Runs `then` on this thread, with what `written()` would answer, once every write handed over so far has
    // ended (through the event loop; nothing runs when `receiver` is gone by then).
    void whenWritten(QObject* receiver, std::function<void(const Result<void>&)> then);

    // Reads the log (after the writes handed over) before it returns.
    void loadChronologicalLog();
    // The same read on the writer thread; the entries are published on this thread (`chronologicalLogChanged`,
    // also for a missing or unreadable file), and `chronologicalLogLoaded()` is already true when that signal
    // arrives. Does nothing when the log is loaded or such a load is under way. When an entry is recorded
    // while the file is read, the read starts again, so the published log never misses it.
    void loadChronologicalLogInBackground();
    bool isLoadingChronologicalLog() const { return loadingLog_; }

Q_SIGNALS:
    void chronologicalLogChanged();
    void folderStylesChanged();
    // `writtenRecordCount()` grew.
    void recordsWritten();

private:
    // What is recorded and not on disk yet: the entries to append, the styles' changes, how many records they
    // complete, and the number of the hand-over that carries them.
    struct Pending {
        QList<HistoryLogEntry> entries;
        FolderStylesFile::Changes changes;
        quint64 records = 0;
        quint64 handOver = 0;
    };
    void change(const QString& folderPath, const std::optional<ColorizationData>& style);
    // Hands what is recorded to the writer thread.
    void handOver();
    // The writer thread's side: writes what a hand-over carries, with what failed before.
    void write(Pending pending);
    void keepUnsaved(const QString& prefix, const QString& error);
    // What `written()` answers; on the writer thread, or after `waitForWrites()`.
    Result<void> writtenState() const;
    void noteRecordsWritten(quint64 records);
    // Makes the styles the last write left the current ones, with the changes not written since made over them.
    void takeInWrittenStyles();
    // The log's entries, read on the writer thread, with those a failed write still holds.
    QList<HistoryLogEntry> readLog();
    void publishLog(QList<HistoryLogEntry> entries);

    Clock& clock_;
    const HistoryFiles files_;
    const HistoryLogFile logFile_{files_};
    const FolderStylesFile stylesFile_{files_};

    QList<HistoryLogEntry> chronologicalLog_;
    bool chronologicalLogLoaded_ = false;
    bool loadingLog_ = false;
    QMap<QString, ColorizationData> folderStyles_;
    quint64 recordCount_ = 0;
    std::atomic<quint64> writtenRecords_{0};
    int batchDepth_ = 0;
    bool batchWriteDue_ = false; // a hand-over is scheduled on the clock
    Pending unhanded_;
    quint64 handOvers_ = 0;
    // The styles' changes handed to the writer and not known to be in the styles taken in, by hand-over.
    QList<std::pair<quint64, FolderStylesFile::Changes>> handedChanges_;

    // The styles the last write left, by the hand-over that wrote them; from the writer thread.
    Mutex writtenMutex_;
    std::optional<std::pair<quint64, FolderStylesFile::Styles>> writtenStyles_ PIGMO_GUARDED_BY(writtenMutex_);
    // The writer thread's, touched by this thread only after `waitForWrites()`: what failed writes kept, why
    // the last one failed, and the lines said about failures while anything is kept.
    Pending unsaved_;
    QString writeError_;
    QSet<QString> failuresSaid_;

    // Last, so that it is stopped before any member its tasks use goes.
    SerialQueue writer_{"history.writer"};
};

} // namespace pigmo

/*
 * Keeps the folder styles in memory and on disk, with the changes and log entries recorded on this
 * thread collected in `unhanded_` until `handOver` moves them, numbered, onto the serial writer.
 * On the writer thread, `write` merges each bundle into `unsaved_`, which holds what earlier
 * failed writes kept, and writes the log and the styles file under one lock. It then posts the
 * styles file's resulting contents back through the mutex-guarded `writtenStyles_`.
 * `takeInWrittenStyles` replays over them the changes handed over later or not handed over yet, so
 * the in-memory styles never fall behind what was recorded. `unsaved_`, `writeError_` and
 * `failuresSaid_` belong to the writer; this thread reads them only after `waitForWrites()` or
 * from a writer task.
 */
#include "storage/ColorizationHistoryStore.h"

#include "base/Log.h"

#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace pigmo {
namespace {

// Changes map each path to one optional style: a present style sets the folder's entry, an empty
// one removes it.
void applyChanges(const FolderStylesFile::Changes& changes, FolderStylesFile::Styles& styles)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (*it)
            styles.insert(it.key(), **it);
        else
            styles.remove(it.key());
    }
}

} // namespace

ColorizationHistoryStore::ColorizationHistoryStore(QObject* parent, Clock& clock)
    : QObject(parent)
    , clock_(clock)
    , files_(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
             QStringLiteral("/io.velmar.pigmo2"))
{
    // Read before anything is submitted to the writer, so no writer task touches the styles file
    // during this read.
    folderStyles_ = files_.readOrSetAside<FolderStylesFile::Styles>(
        FolderStylesFile::name, QStringLiteral("Error loading folder styles: "), [this] { return stylesFile_.read(); });
    log::print(QStringLiteral("Loaded %1 folder styles").arg(folderStyles_.size()));
}

ColorizationHistoryStore::~ColorizationHistoryStore()
{
    // Only bundles already handed over are waited for; records an open batch still holds in
    // `unhanded_` are not handed over here.
    waitForWrites();
}

void ColorizationHistoryStore::record(const QString& folderPath, const ColorizationData& data)
{
    record(HistoryLogEntry{folderPath, data, historyTimestampNow()});
}

void ColorizationHistoryStore::record(const HistoryLogEntry& entry)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Checked before any counter or list changes, so a refused style neither counts as a record
    // nor reaches either file.
    if (!entry.data.isFinite()) {
        log::warning(QStringLiteral("Error recording history for %1: the style holds a non-finite number.")
                         .arg(entry.folderPath));
        return;
    }
    // Records are numbered in order; `handOver` stamps the count on each bundle so the writer can
    // report how many are on disk.
    ++recordCount_;
    unhanded_.entries.append(entry);
    // An unloaded log gets this entry later from the file, or from `unsaved_`, when it is read.
    if (chronologicalLogLoaded_) {
        chronologicalLog_.append(entry);
        Q_EMIT chronologicalLogChanged();
    }
    change(entry.folderPath, entry.data);
}

void ColorizationHistoryStore::removeFolderStyle(const QString& folderPath)
{
    change(folderPath, std::nullopt);
}

void ColorizationHistoryStore::change(const QString& folderPath, const std::optional<ColorizationData>& style)
{
    // Keyed by path, so a later change to the same folder before the hand-over replaces the
    // earlier one; an empty style records a removal.
    unhanded_.changes.insert(folderPath, style);
    if (style)
        folderStyles_.insert(folderPath, *style);
    // A set style always signals; a removal signals only when the folder had a style.
    if (style || folderStyles_.remove(folderPath) > 0)
        Q_EMIT folderStylesChanged();
    if (batchDepth_ == 0)
        return flush();
    // Only the first change after a hand-over arms the timer; the ones after it find the flag
    // already set.
    if (std::exchange(batchWriteDue_, true))
        return;
    clock_.singleShot(batchWriteInterval, this, [this, due = handOvers_] {
        // The timer carries the hand-over number it was armed under. For example, armed at 3, then
        // `endBatch` hands over (4) and a new change arms a second timer at 4; the first one
        // firing sees 3 ≠ 4 and leaves the work to the second.
        if (batchWriteDue_ && due == handOvers_) // not handed over since
            handOver();
    });
}

qsizetype ColorizationHistoryStore::recordUnlogged(const QList<HistoryLogEntry>& entries)
{
    if (entries.isEmpty())
        return 0;
    flush(); // the file read next holds what was recorded
    // Entries a failed write kept count as logged, since the next write appends them.
    QList<HistoryLogEntry> logged = unsaved_.entries;
    if (chronologicalLogLoaded_)
        logged += chronologicalLog_;
    else if (const auto read = logFile_.read())
        logged += *read; // an unreadable log holds nothing: it is set aside by the next write
    qsizetype recorded = 0;
    for (const HistoryLogEntry& entry : entries) {
        // Matching uses whole-entry equality, so the same folder and style with another timestamp
        // is a new entry.
        if (!logged.contains(entry)) {
            record(entry);
            ++recorded;
        } else if (const auto current = folderStyles_.constFind(entry.folderPath);
                   current == folderStyles_.cend() || *current != entry.data) {
            change(entry.folderPath, entry.data); // a run killed between the log's append and the styles' write
        }
    }
    // Entries only re-applied to the current styles are not counted.
    return recorded;
}

void ColorizationHistoryStore::beginBatch()
{
    ++batchDepth_;
}

void ColorizationHistoryStore::endBatch(Write write)
{
    Q_ASSERT(batchDepth_ > 0);
    // Guards a release build against an unmatched end; only the outermost end goes on.
    if (batchDepth_ == 0 || --batchDepth_ > 0)
        return;
    if (write == Write::now)
        flush();
    else
        handOver();
}

void ColorizationHistoryStore::flush()
{
    // Handing over first puts the bundle among the writes waited for.
    handOver();
    waitForWrites();
}

void ColorizationHistoryStore::waitForWrites()
{
    writer_.waitForIdle();
    // The writer's posted call may still be queued on the event loop; taking the styles in here
    // makes them current now, and the queued call then finds nothing.
    takeInWrittenStyles();
}

Result<void> ColorizationHistoryStore::written()
{
    waitForWrites();
    return writtenState();
}

Result<void> ColorizationHistoryStore::writtenState() const
{
    return writeError_.isEmpty() ? Result<void>::success() : Result<void>::failure(writeError_);
}

void ColorizationHistoryStore::whenWritten(QObject* receiver, std::function<void(const Result<void>&)> then)
{
    // The serial queue runs this after every write submitted before it, so the state is read on
    // the writer once those writes have ended, then carried to this thread.
    writer_.submit([this, receiver = QPointer(receiver), then = std::move(then)] {
        QMetaObject::invokeMethod(
            this,
            [receiver, then, state = writtenState()] {
                if (receiver)
                    then(state);
            },
            Qt::QueuedConnection);
    });
}

// Always handed over, also with nothing new: what a failed write kept is written again.
void ColorizationHistoryStore::handOver()
{
    // Cleared so that a timer armed for these records does not hand over again.
    batchWriteDue_ = false;
    Pending pending = std::exchange(unhanded_, {});
    // The running total, not this bundle's count: a successful write also writes what failed
    // writes kept, so every record up to it is on disk.
    pending.records = recordCount_;
    pending.handOver = ++handOvers_;
    // Only bundles with style changes need replaying in `takeInWrittenStyles`.
    if (!pending.changes.isEmpty())
        handedChanges_.append({pending.handOver, pending.changes});
    writer_.submit([this, pending = std::move(pending)]() mutable { write(std::move(pending)); });
}

// Both files under one lock; without it, each says why it was not written.
void ColorizationHistoryStore::write(Pending pending)
{
    unsaved_.entries += pending.entries;
    for (auto it = pending.changes.cbegin(); it != pending.changes.cend(); ++it)
        unsaved_.changes.insert(it.key(), *it);
    const bool nothing = unsaved_.entries.isEmpty() && unsaved_.changes.isEmpty();
    // With nothing to write no lock is taken, and the success branch below still clears errors and
    // notes records.
    const Result<FileLock> lock = nothing ? Result<FileLock>(FileLock()) : files_.lock();
    if (!unsaved_.entries.isEmpty()) {
        // A lock that cannot be taken fails both files with the lock's error.
        const Result<void> appended = lock ? logFile_.append(unsaved_.entries) : Result<void>::failure(lock.error());
        if (appended)
            unsaved_.entries.clear();
        else
            keepUnsaved(QStringLiteral("Error appending to chronological log: "), appended.error());
    }
    if (!unsaved_.changes.isEmpty()) {
        Result<FolderStylesFile::Styles> updated =
            lock ? stylesFile_.update(unsaved_.changes) : Result<FolderStylesFile::Styles>::failure(lock.error());
        // The log may already be appended here; the early return keeps the error and holds the
        // written count back.
        if (!updated)
            return keepUnsaved(QStringLiteral("Error saving folder styles: "), updated.error());
        unsaved_.changes.clear();
        const MutexLock written(writtenMutex_);
        // Replaces a result not yet taken in, since this hand-over's styles include the earlier
        // one's.
        writtenStyles_.emplace(pending.handOver, std::move(updated).value());
        QMetaObject::invokeMethod(this, &ColorizationHistoryStore::takeInWrittenStyles, Qt::QueuedConnection);
    }
    // Success needs the log kept empty as well: a log failure with a styles success leaves the
    // error standing.
    if (unsaved_.entries.isEmpty()) {
        writeError_.clear();
        failuresSaid_.clear();
        noteRecordsWritten(pending.records);
    }
}

// Said once: a write that fails again the same way while what it holds waits is not said again.
void ColorizationHistoryStore::keepUnsaved(const QString& prefix, const QString& error)
{
    // `failuresSaid_` is cleared on the next full success, so the same failure after a recovery is
    // said again.
    if (const QString line = prefix + error; !failuresSaid_.contains(line)) {
        log::warning(line);
        failuresSaid_.insert(line);
    }
    writeError_ = error;
}

// On the writer thread; the signal reaches the owner thread.
void ColorizationHistoryStore::noteRecordsWritten(quint64 records)
{
    quint64 written = writtenRecords_;
    // Raises the count, never lowers it; on a failed exchange `written` is reloaded, and the loop
    // ends once the stored value is at least `records` or the exchange succeeds.
    while (written < records && !writtenRecords_.compare_exchange_weak(written, records)) {
    }
    // Signals only when this call raised the count, e.g. from 5 to 8.
    if (written < records)
        QMetaObject::invokeMethod(this, &ColorizationHistoryStore::recordsWritten, Qt::QueuedConnection);
}

void ColorizationHistoryStore::takeInWrittenStyles()
{
    std::optional<std::pair<quint64, FolderStylesFile::Styles>> written;
    {
        const MutexLock lock(writtenMutex_);
        written = std::exchange(writtenStyles_, std::nullopt);
    }
    if (!written)
        return;
    auto& [handOver, styles] = *written;
    // Bundles numbered up to the written hand-over are in the file's styles. With hand-over 4
    // written and bundles 3, 5 and 6 tracked, 3 is dropped and 5 and 6 are replayed, then
    // `unhanded_`.
    while (!handedChanges_.isEmpty() && handedChanges_.first().first <= handOver)
        handedChanges_.removeFirst();
    for (const auto& [later, changes] : std::as_const(handedChanges_))
        applyChanges(changes, styles);
    applyChanges(unhanded_.changes, styles);
    // Comparing also surfaces styles other processes wrote, and avoids a signal when nothing
    // changed.
    if (styles != folderStyles_) {
        folderStyles_ = std::move(styles);
        Q_EMIT folderStylesChanged();
    }
}

QList<HistoryLogEntry> ColorizationHistoryStore::readLog()
{
    // Called only from writer tasks, so `unsaved_` is read on its own thread; kept entries follow
    // the file's.
    return files_.readOrSetAside<QList<HistoryLogEntry>>(HistoryLogFile::name,
                                                         QStringLiteral("Error loading chronological log: "),
                                                         [this] { return logFile_.read(); }) +
           unsaved_.entries;
}

void ColorizationHistoryStore::loadChronologicalLog()
{
    handOver(); // the file read next holds what was recorded
    QList<HistoryLogEntry> entries;
    // The task writes into the local list, which outlives it because `waitForWrites` blocks until
    // the queue is idle.
    writer_.submit([this, &entries] { entries = readLog(); });
    waitForWrites();
    // Publishes even when the log was loaded, replacing that list.
    publishLog(std::move(entries));
}

void ColorizationHistoryStore::loadChronologicalLogInBackground()
{
    // The exchange marks a load under way, so a second call returns here.
    if (chronologicalLogLoaded_ || std::exchange(loadingLog_, true))
        return;
    handOver(); // the file read next holds what was recorded
    writer_.submit([this, records = recordCount_] {
        QMetaObject::invokeMethod(
            this,
            [this, records, entries = readLog()]() mutable {
                // Cleared before the restart below so that its own guard does not refuse it.
                loadingLog_ = false;
                if (chronologicalLogLoaded_)
                    return; // a load that waited came first
                if (records != recordCount_)
                    return loadChronologicalLogInBackground(); // the file read may lack an entry recorded since
                publishLog(std::move(entries));
            },
            Qt::QueuedConnection);
    });
}

void ColorizationHistoryStore::publishLog(QList<HistoryLogEntry> entries)
{
    // Replaces whatever list was published before.
    chronologicalLog_ = std::move(entries);
    chronologicalLogLoaded_ = true;
    log::print(QStringLiteral("Loaded %1 chronological history entries").arg(chronologicalLog_.size()));
    Q_EMIT chronologicalLogChanged();
}

} // namespace pigmo

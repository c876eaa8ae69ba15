#pragma once

#include "base/Result.h"
#include "storage/HistoryFiles.h"
#include "storage/HistoryLogEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace pigmo {

// The history log, "history_log.json" in the history's directory: every style applied, oldest first, one JSON
// array of entries (see docs/formats.md). This unit alone reads and writes it. One entry that cannot be read
// makes the whole log unreadable; an unreadable log is never written over: it is set aside first.
class HistoryLogFile {
public:
    static inline const QString name = QStringLiteral("history_log.json");

    static Result<QByteArray> encode(const QList<HistoryLogEntry>& entries);
    static Result<QList<HistoryLogEntry>> decode(const QByteArray& bytes);
    // The same decode that keeps no entry: fails exactly when `decode` does, with the same error.
    static Result<void> check(const QByteArray& bytes);

    // `files` outlives the object.
    explicit HistoryLogFile(const HistoryFiles& files);

    // The file's entries; none when there is no file.
    Result<QList<HistoryLogEntry>> read() const;
    // Appends the entries to the file as it is now, without encoding again those it holds; the caller holds the
    // directory's lock. A file that cannot be read is set aside first (said, as is every entry left out because
    // it cannot be encoded) and a new log begun; one that cannot be set aside is left as it is, and the append
    // fails. With no entries, only that: an unreadable file set aside.
    Result<void> append(const QList<HistoryLogEntry>& entries) const;

private:
    const HistoryFiles& files_;
};

} // namespace pigmo

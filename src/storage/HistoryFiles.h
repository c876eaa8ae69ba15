#pragma once

#include "base/FileLock.h"
#include "base/Result.h"

#include <QByteArray>
#include <QString>

namespace pigmo {

// The history's directory: whole-file reads, atomic whole-file writes (a temporary file that replaces the
// old one, synced to disk; a write that fails on the way leaves the old file whole) and moving an
// unreadable file aside. Writers take `lock()` first: a lock file (`FileLock`) beside the data keeps two
// processes from interleaving their read-modify-write cycles. Readers need no lock, since a file is only
// ever replaced whole. Any thread.
class HistoryFiles {
public:
    explicit HistoryFiles(QString directory);

    // The directory, created with its parents when missing (a failure shows in the file calls that follow).
    const QString& directory() const;
    QString filePath(const QString& name) const;
    bool exists(const QString& name) const;

    // Waits a few seconds at most for another process to finish its write.
    Result<FileLock> lock() const;

    // The whole file, in a buffer the JSON parser reads in place.
    Result<QByteArray> read(const QString& name) const;
    // The caller holds the lock.
    Result<void> write(const QString& name, const QByteArray& bytes) const;
    // Renames a file that cannot be read to "<name>.corrupt-<UTC time>" (never over an existing file), so that
    // no history is lost, and says so; says why when it cannot. True when no file of that name is left. The
    // caller holds the lock.
    bool setAside(const QString& name) const;
    // The error of a write refused because the file could not be set aside.
    static QString keptAsItIs(const QString& name);
    // What `read` gives of the file `name`; when it cannot be read, that is said after `error`, and read again
    // under the lock, the file is set aside when it still cannot be: the caller then starts without it.
    template <class T, class Read>
    T readOrSetAside(const QString& name, const QString& error, Read read) const
    {
        Result<T> first = read();
        if (first)
            return std::move(first).value();
        sayUnreadable(error + first.error());
        const Result<FileLock> lock = this->lock();
        if (Result<T> again = read())
            return std::move(again).value();
        if (lock)
            setAside(name);
        return T();
    }

private:
    static void sayUnreadable(const QString& line);

    QString directory_;
};

} // namespace pigmo

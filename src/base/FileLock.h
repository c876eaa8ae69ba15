#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

#include <sys/types.h>

namespace pigmo {

// "<path> is a folder, not a regular file" and the like for a file of type `mode` (as `stat` gives it);
// empty for a regular file.
QString notARegularFile(const QString& path, mode_t mode);

// An exclusive lock between processes: a `flock` on a small lock file, held while the object lives and
// released by the system when the process ends however it ends, so a crash never leaves a lock behind. The
// file is removed as the lock is let go (one a killed process left is simply taken), and its content is
// never read: a file of any content (an older version's lock file, with a process id in it) serves.
//
// The file is opened without following a symbolic link and without blocking (a named pipe in its place
// never stalls the open), and it serves only when it is a regular file of this user: another user's lock
// file could be held by that user for ever. A lock another process holds is waited for at most `timeout`.
// Two objects of one process exclude each other as two processes do. Any thread; one object is not shared
// between threads.
class FileLock {
public:
    enum class Failure {
        none,
        // Another process held the lock for the whole time-out.
        busy,
        // The file cannot serve as a lock until someone removes or mends it: it is not a regular file, it
        // belongs to another user, or it cannot be made or opened. Nothing is waited for.
        unusable,
    };

    // Not held, and nothing failed.
    FileLock() = default;
    // Makes the file (mode 0600) when it is missing; its folder must exist.
    static FileLock take(const QString& path, std::chrono::milliseconds timeout);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    bool held() const { return fd_ >= 0; }
    Failure failure() const { return failure_; }
    // Why the lock is not held, one sentence that names the file; empty when it is held.
    const QString& error() const { return error_; }

private:
    static FileLock refused(Failure failure, QString error);
    // The lock file at `path` opened and checked, not locked yet; or refused.
    static FileLock opened(const QString& path, const QByteArray& name);
    void release();

    int fd_ = -1;
    QByteArray name_; // once held
    Failure failure_ = Failure::none;
    QString error_;
};

} // namespace pigmo

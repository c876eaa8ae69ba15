#include "base/FileLock.h"

#include "base/LocalPath.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pigmo {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds firstPause{1};
constexpr std::chrono::milliseconds longestPause{50};

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why the file `status` describes cannot serve as a lock; empty when it can.
QString whyUnusable(const QString& path, const struct stat& status)
{
    if (QString kind = notARegularFile(path, status.st_mode); !kind.isEmpty())
        return kind;
    if (status.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to user %2").arg(path).arg(status.st_uid);
    return {};
}

// Why the file at `path` could not be opened: what is in its place when that says more than `error` does.
QString whyNotOpened(const QString& path, const QByteArray& name, int error)
{
    struct stat status {};
    if (error != ENOENT && ::lstat(name.constData(), &status) == 0) {
        if (QString why = whyUnusable(path, status); !why.isEmpty())
            return why;
    }
    return QStringLiteral("%1 cannot be opened: %2").arg(path, systemError(error));
}

// Locks `fd`, waiting until `deadline` at most: 0, or the error (EWOULDBLOCK: another holds it still).
int lockBefore(int fd, Clock::time_point deadline)
{
    for (std::chrono::milliseconds pause = firstPause;; pause = std::min(pause * 2, longestPause)) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return errno;
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return EWOULDBLOCK;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    }
}

// The file at `name` is the one open as `fd`.
bool namesOpenFile(const QByteArray& name, int fd)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(name.constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

} // namespace

QString notARegularFile(const QString& path, mode_t mode)
{
    const auto is = [&path](const char* kind) {
        return QStringLiteral("%1 is %2, not a regular file").arg(path, QLatin1String(kind));
    };
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return is("a folder");
    if (S_ISFIFO(mode))
        return is("a named pipe");
    if (S_ISLNK(mode))
        return is("a symbolic link");
    if (S_ISSOCK(mode))
        return is("a socket");
    return is("a device");
}

FileLock FileLock::refused(Failure failure, QString error)
{
    FileLock lock;
    lock.failure_ = failure;
    lock.error_ = std::move(error);
    return lock;
}

FileLock FileLock::opened(const QString& path, const QByteArray& name)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return refused(Failure::unusable, whyNotOpened(path, name, errno));
    FileLock lock;
    lock.fd_ = fd; // closed by `lock` on every way out below
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return refused(Failure::unusable, QStringLiteral("%1 cannot be read: %2").arg(path, systemError(errno)));
    if (QString why = whyUnusable(path, status); !why.isEmpty())
        return refused(Failure::unusable, std::move(why));
    if ((status.st_mode & 077) != 0)
        ::fchmod(fd, 0600); // nobody else may open it from now on, and so hold it
    return lock;
}

FileLock FileLock::take(const QString& path, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    const QByteArray name = encodeLocalPath(path);
    for (;;) {
        FileLock lock = opened(path, name);
        if (lock.failure_ != Failure::none)
            return lock;
        if (const int error = lockBefore(lock.fd_, deadline); error == EWOULDBLOCK)
            return refused(Failure::busy, QStringLiteral("%1 is held by another process").arg(path));
        else if (error != 0)
            return refused(Failure::unusable, QStringLiteral("%1 cannot be locked: %2").arg(path, systemError(error)));
        if (namesOpenFile(name, lock.fd_)) {
            lock.name_ = name;
            return lock;
        }
        // Its holder removed the file as it let go: the lock is the file's at that name now.
    }
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , name_(std::move(other.name_))
    , failure_(other.failure_)
    , error_(std::move(other.error_))
{
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        name_ = std::move(other.name_);
        failure_ = other.failure_;
        error_ = std::move(other.error_);
    }
    return *this;
}

FileLock::~FileLock()
{
    release();
}

// The file goes while the lock is still held: whoever takes the lock of the old file next sees that it no
// longer has the name, and takes the lock of the file at the name instead.
void FileLock::release()
{
    if (fd_ < 0)
        return;
    if (!name_.isEmpty() && namesOpenFile(name_, fd_))
        ::unlink(name_.constData());
    ::close(fd_); // the last descriptor of the open file: the lock goes with it
    fd_ = -1;
}

} // namespace pigmo

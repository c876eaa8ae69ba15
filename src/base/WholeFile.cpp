/*
 * Carries out the replace-whole-file scheme. `open` settles the directory and name, creates an
 * unnamed file (O_TMPFILE), or an O_EXCL file under a fresh name where that is refused, and copies
 * the old regular file's permission bits. `write` gathers small pieces in `buffer_` for
 * `writeOut`, which counts `size_`. `sync` flushes, and syncs only when `size_` moved since the
 * last sync. `commit` links or renames the new file into place, and `discard`, run by the
 * destructor, removes whatever a commit did not place.
 */
#include "base/WholeFile.h"

#include "base/LocalPath.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pigmo {
namespace {

// Reads errno, so it must run right after the failing call, before anything else can change errno.
Result<void> systemFailure()
{
    return Result<void>::failure(qt_error_string(errno));
}

// A name beside `name` that no other write of this process uses.
QByteArray temporaryNameFor(const QByteArray& name)
{
    // Atomic and shared by every object of the process, so two writes beside one name get
    // different numbers: "a.json" gives "a.json.new-4242-0", then "a.json.new-4242-1".
    static std::atomic<quint64> next{0};
    return name + ".new-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(next++);
}

// The directory part and the last component of `path`.
std::pair<QString, QByteArray> split(const QString& path)
{
    const QByteArray bytes = encodeLocalPath(path);
    // "/tmp/x" splits into "/tmp" and "x"; "/x" into "/" and "x", since an empty left part would
    // name nothing; "x" into "." and "x".
    const qsizetype slash = bytes.lastIndexOf('/');
    if (slash < 0)
        return {QStringLiteral("."), bytes};
    return {slash == 0 ? QStringLiteral("/") : decodeLocalPath(bytes.left(slash)), bytes.mid(slash + 1)};
}

} // namespace

WholeFile::WholeFile(const QString& path)
    : path_(path)
{
}

WholeFile::WholeFile(const DirectoryHandle& directory, const QByteArray& name)
    : path_(directory.filePath(name))
    , directory_(&directory)
    , name_(name)
{
}

WholeFile::~WholeFile()
{
    discard();
}

Result<void> WholeFile::replace(const QString& path, QByteArrayView bytes)
{
    WholeFile file(path);
    Result<void> done = file.open();
    if (done)
        done = file.write(bytes);
    return done ? file.commit() : done;
}

Result<void> WholeFile::replace(const DirectoryHandle& directory, const QByteArray& name, QByteArrayView bytes)
{
    WholeFile file(directory, name);
    Result<void> done = file.open();
    if (done)
        done = file.write(bytes);
    return done ? file.commit() : done;
}

int WholeFile::directory() const
{
    return directory_ ? directory_->descriptor() : -1;
}

void WholeFile::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporaryName_.isEmpty())
        ::unlinkat(directory(), temporaryName_.constData(), 0);
    temporaryName_.clear();
}

Result<void> WholeFile::open()
{
    if (!directory_) {
        // The program's own folders: a link among the directory's components is the user's own doing.
        auto [directoryPath, name] = split(path_);
        Result<DirectoryHandle> opened = DirectoryHandle::open(directoryPath, DirectoryHandle::LastLink::follow);
        if (!opened)
            return Result<void>::failure(opened.error());
        ownDirectory_.emplace(std::move(opened).value());
        directory_ = &*ownDirectory_;
        name_ = std::move(name);
    }
    struct stat existing {};
    // Looked up without following a link. Only a regular file at the name lends its permission
    // bits; a missing entry, a link or anything else leaves the 0666 asked for below, less the
    // umask.
    const bool replaces =
        ::fstatat(directory(), name_.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode);
    fd_ = ::openat(directory(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0) { // a file system without unnamed files
        temporaryName_ = temporaryNameFor(name_);
        // O_EXCL with O_NOFOLLOW never opens an entry already there, link or not. The name is
        // cleared again on failure, so `discard` unlinks nothing.
        fd_ = ::openat(directory(), temporaryName_.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                       0666);
        if (fd_ < 0) {
            temporaryName_.clear();
            return systemFailure();
        }
    }
    // A failure here leaves the new file open, and named if it has a name, for `discard` to
    // remove.
    if (replaces && ::fchmod(fd_, existing.st_mode & 07777) != 0)
        return systemFailure();
    return Result<void>::success();
}

Result<void> WholeFile::write(QByteArrayView bytes)
{
    // With 60 KiB gathered, a 3 KiB piece joins the buffer, and a 10 KiB piece first flushes the
    // 60 KiB and is then gathered. A piece of 64 KiB or more goes straight to the file after the
    // flush.
    if (buffer_.size() + bytes.size() <= bufferSize) {
        buffer_.append(bytes);
        return Result<void>::success();
    }
    if (const Result<void> flushed = flush(); !flushed)
        return flushed;
    if (bytes.size() < bufferSize) {
        buffer_.append(bytes);
        return Result<void>::success();
    }
    return writeOut(bytes);
}

Result<void> WholeFile::flush()
{
    // The buffer is emptied even on failure, so no gathered byte is written twice.
    const Result<void> written = writeOut(buffer_);
    buffer_.clear();
    return written;
}

Result<void> WholeFile::writeOut(QByteArrayView bytes)
{
    if (fd_ < 0)
        return Result<void>::failure(QStringLiteral("the file is not open"));
    while (!bytes.isEmpty()) {
        // A short write carries on from where it stopped and EINTR retries. Zero bytes written
        // fails instead of looping.
        const ssize_t written = ::write(fd_, bytes.data(), size_t(bytes.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return systemFailure();
        if (written == 0)
            return Result<void>::failure(QStringLiteral("nothing more could be written"));
        bytes = bytes.sliced(written);
        size_ += written;
    }
    return Result<void>::success();
}

Result<void> WholeFile::sync()
{
    if (const Result<void> flushed = flush(); !flushed)
        return flushed;
    // `syncedSize_` starts at -1, so the first sync runs even for an empty file.
    if (syncedSize_ == size_)
        return Result<void>::success(); // nothing written since the last sync
    if (::fdatasync(fd_) != 0)
        return systemFailure();
    syncedSize_ = size_;
    return Result<void>::success();
}

Result<void> WholeFile::commit()
{
    if (const Result<void> synced = sync(); !synced)
        return synced;
    if (temporaryName_.isEmpty()) {
        // An unnamed file that replaces nothing takes its name at once, so that no other name is ever left
        // behind (by a kill); one that replaces an entry gets a name beside it first. Through /proc, since
        // naming a descriptor directly (AT_EMPTY_PATH) takes a privilege.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        // linkat never replaces an entry. EEXIST means a target is there, so the file takes a
        // temporary name and the rename below replaces the target in one step. On any other
        // failure the file stays unnamed and goes with its descriptor.
        if (::linkat(AT_FDCWD, self.constData(), directory(), name_.constData(), AT_SYMLINK_FOLLOW) == 0) {
            ::close(std::exchange(fd_, -1));
            return Result<void>::success();
        }
        if (errno != EEXIST)
            return systemFailure();
        QByteArray name = temporaryNameFor(name_);
        if (::linkat(AT_FDCWD, self.constData(), directory(), name.constData(), AT_SYMLINK_FOLLOW) != 0)
            return systemFailure();
        temporaryName_ = std::move(name);
    }
    if (::renameat(directory(), temporaryName_.constData(), directory(), name_.constData()) != 0)
        return systemFailure();
    temporaryName_.clear();
    ::close(std::exchange(fd_, -1)); // in place and synced: nothing close could say changes that
    return Result<void>::success();
}

} // namespace pigmo

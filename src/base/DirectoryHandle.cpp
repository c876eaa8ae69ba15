/*
 * Opens a directory once and does all later file work relative to its descriptor with the
 * at-calls, so each name is looked up inside that directory and never through a link at the name.
 * open picks its flags by LastLink and turns a refused link or a non-directory into a plain
 * reason. The handle owns the descriptor: a move hands it over and leaves -1 behind, and the
 * destructor or a move assignment closes it. Failures carry the system's text, and messages name
 * the file through filePath.
 */
#include "base/DirectoryHandle.h"

#include "base/LocalPath.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pigmo {
namespace {

// The default argument reads errno at the call, so call this before anything else can change it.
QString systemReason(int code = errno)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

DirectoryHandle::DirectoryHandle(int descriptor, QString path)
    : descriptor_(descriptor)
    , path_(std::move(path))
{
}

DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1))
    , path_(std::move(other.path_))
{
}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept
{
    // A self-move is skipped, since closing first would close the descriptor being kept.
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

DirectoryHandle::~DirectoryHandle()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

Result<DirectoryHandle> DirectoryHandle::open(const QString& path, LastLink lastLink)
{
    // O_NOFOLLOW covers only the last component; links earlier in the path are still followed.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (lastLink == LastLink::refuse ? O_NOFOLLOW : 0);
    const QByteArray bytes = encodeLocalPath(path);
    const int descriptor = ::open(bytes.constData(), flags);
    if (descriptor >= 0)
        return DirectoryHandle(descriptor, path);
    if (errno == ELOOP || errno == ENOTDIR) { // a link not followed is "not a directory" to O_DIRECTORY
        struct stat info {};
        // With LastLink::follow, every ELOOP or ENOTDIR is reported as not a folder.
        const bool link =
            lastLink == LastLink::refuse && ::lstat(bytes.constData(), &info) == 0 && S_ISLNK(info.st_mode);
        return Result<DirectoryHandle>::failure(link ? QStringLiteral("it is a symbolic link")
                                                     : QStringLiteral("it is not a folder"));
    }
    return Result<DirectoryHandle>::failure(systemReason());
}

QString DirectoryHandle::filePath(const QByteArray& name) const
{
    return path_ + u'/' + decodeLocalPath(name);
}

Result<DirectoryHandle::Kind> DirectoryHandle::kindOf(const QByteArray& name) const
{
    struct stat info {};
    // A link at the name counts as other, never as its target's kind.
    if (::fstatat(descriptor_, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return S_ISREG(info.st_mode) ? Kind::regularFile : Kind::other;
    if (errno == ENOENT)
        return Kind::absent;
    return Result<Kind>::failure(systemReason());
}

Result<std::optional<QByteArray>> DirectoryHandle::readFile(const QByteArray& name, qint64 maxSize) const
{
    using Read = Result<std::optional<QByteArray>>;
    const QString path = filePath(name);
    // Not blocking: a FIFO opens at once and is then refused as what it is.
    const int file = ::openat(descriptor_, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) {
        // Absent is a success with no content, unlike a failure.
        if (errno == ENOENT)
            return std::optional<QByteArray>();
        if (errno == ELOOP || errno == ENXIO) // a link, a socket
            return Read::failure(QStringLiteral("%1 is not a regular file").arg(path));
        return Read::failure(QStringLiteral("cannot read %1: %2").arg(path, systemReason()));
    }
    // Every failure after the open closes the file through this.
    const auto failure = [file](const QString& why) {
        ::close(file);
        return Read::failure(why);
    };
    struct stat info {};
    if (::fstat(file, &info) != 0)
        return failure(QStringLiteral("cannot read %1: %2").arg(path, systemReason()));
    if (!S_ISREG(info.st_mode))
        return failure(QStringLiteral("%1 is not a regular file").arg(path));
    const auto tooLarge = [&] { return failure(QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxSize)); };
    if (info.st_size > maxSize)
        return tooLarge();
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) { // a file that grows meanwhile is read to its end, or refused once past the cap
        if (filled == bytes.size()) {
            if (filled > maxSize)
                return tooLarge();
            // Grows by at most 4096 bytes and never past maxSize + 1, so one byte beyond the cap
            // proves the file too large: with maxSize 10000 and 8000 stated bytes, the buffer
            // grows to 10001, and filling it is refused.
            bytes.resize(std::min<qsizetype>(qsizetype(maxSize) + 1, bytes.size() + 4096));
        }
        const ssize_t n = ::read(file, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failure(QStringLiteral("cannot read %1: %2").arg(path, systemReason()));
        if (n == 0)
            break;
        filled += n;
    }
    ::close(file);
    // Drops the unfilled tail, as when the file shrank after fstat.
    bytes.resize(filled);
    return std::optional<QByteArray>(std::move(bytes));
}

Result<void> DirectoryHandle::removeFile(const QByteArray& name) const
{
    // Flags 0 removes only a non-directory; a missing entry counts as removed.
    if (::unlinkat(descriptor_, name.constData(), 0) == 0 || errno == ENOENT)
        return Result<void>::success();
    return Result<void>::failure(QStringLiteral("cannot delete %1: %2").arg(filePath(name), systemReason()));
}

Result<void> DirectoryHandle::touch() const
{
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0)
        return Result<void>::failure(systemReason());
    const timespec own[2] = {info.st_atim, info.st_mtim};
    // Set through the descriptor, so the directory opened is the one touched, whatever its name
    // leads to now.
    if (::futimens(descriptor_, own) != 0)
        return Result<void>::failure(systemReason());
    return Result<void>::success();
}

} // namespace pigmo

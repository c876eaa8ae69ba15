#include "platform/FolderIconStore.h"

#include "base/FileLock.h"
#include "base/LocalPath.h"
#include "base/ThreadSafety.h"
#include "base/WholeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace pigmo {
namespace {

QString shortHash(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
}

QString prefixOf(const QString& folderPath)
{
    return shortHash(encodeLocalPath(QDir::cleanPath(folderPath))) + u'-';
}

// What identifies one state of a directory: adding, removing or renaming an entry changes its change and
// modification times, and a directory made again is another inode. Nothing when it cannot be examined.
using DirectoryIdentity = std::array<qint64, 4>;

std::optional<DirectoryIdentity> identityOf(const QByteArray& path)
{
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return std::nullopt;
    return DirectoryIdentity{qint64(info.st_dev), qint64(info.st_ino),
                             qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec,
                             qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

constexpr qsizetype prefixLength = 17; // 16 hexadecimal digits and "-"

// The key a name is listed under: its first `prefixLength` bytes in ASCII lower case; nothing for a name
// that cannot be a stored file's (too short, or not ending in ".png" in any case).
std::optional<QByteArray> prefixKey(std::string_view name)
{
    if (name.size() < size_t(prefixLength) + 4 || qstrnicmp(name.data() + name.size() - 4, ".png", 4) != 0)
        return std::nullopt;
    return QByteArray(name.data(), prefixLength).toLower();
}

constexpr int lockFileCount = 64;

// The lock file of the folder with `prefix`: one of `lockFileCount`, by the prefix's first two digits. In a
// folder of their own, since a lock file comes and goes with each lock and the store's listing is read again
// whenever the store's folder changes.
QString lockFileOf(const QString& locks, const QString& prefix)
{
    const int index = prefix.left(2).toInt(nullptr, 16) % lockFileCount;
    return locks + QStringLiteral("/%1.lock").arg(index, 2, 10, QLatin1Char('0'));
}

} // namespace

// The content hashes of the last PNGs named, by their buffer: a styled folder's PNG is named when its intent is
// journaled, when its change starts and when it is stored, always through copies of one QByteArray. An entry
// holds a reference to its buffer, so the buffer is neither changed (a write to a shared QByteArray detaches)
// nor freed and reused while the entry lives: the same buffer is the same content. Thread-safe.
class FolderIconStore::PngHashes {
public:
    QString hashOf(const QByteArray& png)
    {
        // A QByteArray over raw data (the one kind with no capacity) does not own its buffer, which may be freed
        // and reused behind it: not kept.
        if (png.capacity() == 0)
            return shortHash(png);
        {
            const MutexLock lock(mutex_);
            for (const auto& [buffer, hash] : entries_) {
                if (buffer.constData() == png.constData() && buffer.size() == png.size())
                    return hash;
            }
        }
        QString hash = shortHash(png);
        const MutexLock lock(mutex_);
        entries_[next_] = {png, hash};
        next_ = (next_ + 1) % entries_.size();
        return hash;
    }

private:
    Mutex mutex_;
    // As many as the styler draws ahead of its writes, and more.
    std::array<std::pair<QByteArray, QString>, 16> entries_ PIGMO_GUARDED_BY(mutex_);
    size_t next_ PIGMO_GUARDED_BY(mutex_) = 0;
};

// The directory's PNG files (regular files, or symbolic links to one) by the folder prefix they start with,
// listed once and then kept in step with this process's own changes, so that a change costs no pass over
// thousands of names. Listed again whenever the directory is not in the state recorded after this process's
// last change: someone else changed it. (A change by another process within the same tick of the clock as
// one of ours can go unseen until the next; its files are then only left in place.) Every member is used
// under `mutex`.
class FolderIconStore::Listing {
public:
    Mutex mutex;

    // Makes this the listing of `directory` as it is now.
    void refresh(const QString& directory) PIGMO_REQUIRES(mutex)
    {
        QByteArray path = QFile::encodeName(directory);
        const std::optional<DirectoryIdentity> identity = identityOf(path);
        if (listed_ && path == path_ && identity == identity_)
            return;
        // The state before the pass: a change made during it shows as a changed directory next time.
        path_ = std::move(path);
        identity_ = identity;
        listed_ = true;
        list();
    }
    // Records the directory's state right after this process changed it (and told the listing how).
    void recordOwnChange() PIGMO_REQUIRES(mutex) { identity_ = identityOf(path_); }

    // Held by the caller while it uses the list.
    QStringList& namesWith(const QString& prefix) PIGMO_REQUIRES(mutex) { return names_[prefix.toLatin1().toLower()]; }

private:
    void list() PIGMO_REQUIRES(mutex)
    {
        names_.clear();
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path_.constData()), &closedir);
        if (!dir)
            return;
        while (const dirent* entry = readdir(dir.get())) {
            const std::optional<QByteArray> key = prefixKey(entry->d_name);
            if (!key)
                continue;
            bool regular = entry->d_type == DT_REG;
            if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
                struct stat info {};
                regular = fstatat(dirfd(dir.get()), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
            }
            if (regular)
                names_[*key].append(QFile::decodeName(entry->d_name));
        }
    }

    QByteArray path_ PIGMO_GUARDED_BY(mutex);
    std::optional<DirectoryIdentity> identity_ PIGMO_GUARDED_BY(mutex);
    bool listed_ PIGMO_GUARDED_BY(mutex) = false;
    QHash<QByteArray, QStringList> names_ PIGMO_GUARDED_BY(mutex);
};

FolderIconStore::FolderIconStore(QString directory)
    : directory_(std::move(directory))
    , listing_(std::make_unique<Listing>())
    , hashes_(std::make_unique<PngHashes>())
{
}

FolderIconStore::~FolderIconStore() = default;

Result<FolderIconStore::FolderLock> FolderIconStore::lockFolder(const QString& folderPath,
                                                                std::chrono::milliseconds wait) const
{
    const QString locks = directory_ + QStringLiteral("/.locks");
    QDir().mkpath(directory_);
    if (::mkdir(QFile::encodeName(locks).constData(), 0700) != 0 && errno != EEXIST) {
        return Result<FolderLock>::failure(
            QStringLiteral("cannot create %1: %2").arg(locks, QString::fromLocal8Bit(std::strerror(errno))));
    }
    FileLock lock = FileLock::take(lockFileOf(locks, prefixOf(folderPath)), wait);
    if (lock.failure() == FileLock::Failure::busy)
        return Result<FolderLock>::failure(QStringLiteral("another process is changing its icon"));
    if (!lock.held())
        return Result<FolderLock>::failure(lock.error());
    return FolderLock(std::move(lock));
}

QString FolderIconStore::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/io.velmar.pigmo2/icons");
}

QString FolderIconStore::fileName(const QString& folderPath, const QByteArray& png)
{
    return prefixOf(folderPath) + shortHash(png) + QStringLiteral(".png");
}

QString FolderIconStore::nameOf(const QString& folderPath, const QByteArray& png) const
{
    return prefixOf(folderPath) + hashes_->hashOf(png) + QStringLiteral(".png");
}

QString FolderIconStore::filePath(const QString& folderPath, const QByteArray& png) const
{
    return directory_ + u'/' + nameOf(folderPath, png);
}

Result<QString> FolderIconStore::store(const QString& folderPath, const QByteArray& png)
{
    const QString& dir = directory_;
    if (!QDir().mkpath(dir))
        return Result<QString>::failure(QStringLiteral("cannot create %1").arg(dir));
    const QString name = nameOf(folderPath, png);
    const QString path = dir + u'/' + name;
    if (QFileInfo(path).size() == png.size() && QFileInfo(path).isFile())
        return path; // the name holds the content's hash
    const auto failure = [&path](const Result<void>& written) {
        return Result<QString>::failure(QStringLiteral("cannot write %1: %2").arg(path, written.error()));
    };
    // The directory changes when the new file is opened (where it gets a name at once) and when it takes its
    // name, each time under the listing's lock; writing and syncing the content happen outside it.
    Listing& listing = *listing_;
    WholeFile file(path);
    {
        const MutexLock lock(listing.mutex);
        listing.refresh(dir);
        if (const Result<void> opened = file.open(); !opened)
            return failure(opened);
        listing.recordOwnChange();
    }
    if (const Result<void> written = file.write(png); !written)
        return failure(written);
    if (const Result<void> synced = file.sync(); !synced)
        return failure(synced);
    const MutexLock lock(listing.mutex);
    listing.refresh(dir);
    if (const Result<void> committed = file.commit(); !committed) // synced already: takes its name only
        return failure(committed);
    listing.namesWith(prefixOf(folderPath)).append(name);
    listing.recordOwnChange();
    return path;
}

void FolderIconStore::removeFilesExcept(const QString& folderPath, const QStringList& keep)
{
    const QString& dir = directory_;
    Listing& listing = *listing_;
    const MutexLock lock(listing.mutex);
    listing.refresh(dir);
    QStringList& names = listing.namesWith(prefixOf(folderPath));
    bool removed = false;
    names.removeIf([&](const QString& name) {
        const QString path = dir + u'/' + name;
        if (keep.contains(path))
            return false;
        if (QFile::remove(path)) {
            removed = true;
            return true;
        }
        return !QFileInfo::exists(path); // gone already; a file that stays is tried again next time
    });
    if (removed)
        listing.recordOwnChange();
}

} // namespace pigmo

#include "platform/FolderIcons.h"

#include "base/DirectoryHandle.h"
#include "base/LocalPath.h"
#include "base/Log.h"
#include "base/ThreadSafety.h"
#include "platform/DirectoryFile.h"
#include "platform/FolderIconStore.h"
#include "platform/GvfsMetadata.h"
#include "platform/IconTheme.h"
#include "platform/PngEncoder.h"
#include "storage/BundleResources.h"

#include <QBuffer>
#include <QCache>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <future>
#include <linux/fs.h>
#include <mutex>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pigmo {
namespace {

void logFailure(const QString& what, const QString& folder, const QString& reason)
{
    log::warning(QStringLiteral("FolderIcons: %1 failed for %2: %3").arg(what, folder, reason));
}

QString absoluteFolderPath(const QString& path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

// A folder about to be changed, opened once (a symbolic link or anything but a directory is refused) and
// locked against other changes of its icon, by this process or any other.
struct LockedFolder {
    DirectoryHandle directory;
    FolderIconStore::FolderLock lock;
    const QString& path() const { return directory.path(); }
};

Result<LockedFolder> lockedFolder(const FolderIconStore& store, const QString& path, const char* operation)
{
    const QString folder = absoluteFolderPath(path);
    const auto refused = [&](const QString& reason) {
        logFailure(QLatin1String(operation), folder, reason);
        return Result<LockedFolder>::failure(reason);
    };
    Result<FolderIconStore::FolderLock> lock = store.lockFolder(folder);
    if (!lock)
        return refused(lock.error());
    Result<DirectoryHandle> opened = DirectoryHandle::open(folder, DirectoryHandle::LastLink::refuse);
    if (!opened)
        return refused(opened.error());
    return LockedFolder{std::move(opened).value(), std::move(lock).value()};
}

// Longer than any file system's tick for the times it stamps.
constexpr std::chrono::nanoseconds recentChange = std::chrono::milliseconds(50);

// Whether every change of the folder's icon entries by this program moves the folder's status change time:
// the refresh's touch may set its times (the folder is the user's, or the user is root), and the folder is on
// a file system that is writable and stamps finer than whole seconds, and neither immutable nor append-only.
bool changesShowInTimes(int descriptor, const struct stat& info)
{
    struct statvfs fileSystem {};
    int flags = 0;
    const bool flagged =
        ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
    return (info.st_uid == ::geteuid() || ::geteuid() == 0) && info.st_ctim.tv_nsec != 0 &&
           ::fstatvfs(descriptor, &fileSystem) == 0 && (fileSystem.f_flag & ST_RDONLY) == 0 && !flagged;
}

// The folder's device, inode and times; zeros (which match no earlier look) when it cannot be examined or
// when its times cannot tell a change of its icon entries.
std::array<qint64, 4> folderIdentity(const DirectoryHandle& folder)
{
    struct stat info {};
    if (::fstat(folder.descriptor(), &info) != 0 || !changesShowInTimes(folder.descriptor(), info))
        return {};
    return {qint64(info.st_dev), qint64(info.st_ino),
            qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec,
            qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// Sets the folder's times to their own values: the change of its status time is what makes open file-manager
// windows reload the folder's icon. A failure only costs the refresh (said unless `quietly`).
void nudge(const DirectoryHandle& folder, bool quietly = false)
{
    if (const Result<void> touched = folder.touch(); !touched && !quietly)
        logFailure(QStringLiteral("refresh"), folder.path(), touched.error());
}

// The file named by a .directory Icon= value: an absolute path, "./name" beside the folder, or a theme icon.
QString directoryIconFile(const QString& folder, const QString& value)
{
    if (value.startsWith(u'/'))
        return value;
    if (value.startsWith(QLatin1String("./")))
        return folder + value.mid(1);
    return value.isEmpty() ? QString() : IconTheme::iconPath(value);
}

QImage readImage(const QString& path)
{
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    if (reader.format() == "svg")
        reader.setScaledSize(QSize(256, 256));
    return reader.read();
}

// The same for every store and every run of the program: read once per process.
const QImage& fallbackIcon()
{
    static const QImage image = [] {
        QImage themed = readImage(IconTheme::iconPath(QStringLiteral("folder")));
        return themed.isNull() ? readImage(BundleResources::path(QStringLiteral("images/folder-blue.png"))) : themed;
    }();
    return image;
}

QString uriOf(const QString& file)
{
    return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
}

QString fileOfUri(const QString& uri)
{
    return QUrl(uri).toLocalFile();
}

// Without the metadata service no file manager reads the key in this session: said once, not per folder.
bool gvfsAvailable()
{
    const QString reason = GvfsMetadata::unavailableReason();
    if (reason.isEmpty())
        return true;
    static std::once_flag said;
    std::call_once(said, [&reason] {
        log::warning(QStringLiteral("FolderIcons: folder icons are set in .directory files only: %1").arg(reason));
    });
    return false;
}

FolderIconEntries readEntries(const DirectoryHandle& folder)
{
    return {gvfsAvailable() ? GvfsMetadata::customIcon(folder.path()) : QString(), DirectoryFile::icon(folder)};
}

// The files the folder's icon entries point at; the folder's other stored files are no longer needed. A file
// still named by an entry that could not be changed (a read-only .directory) is kept, so no file manager
// ever points at a deleted file.
QStringList referencedFiles(const FolderIconEntries& entries)
{
    return {fileOfUri(entries.gvfs), entries.directory};
}

bool showsIn(const FolderIconEntries& entries, const QString& storedFile)
{
    return entries.directory == storedFile && (!gvfsAvailable() || entries.gvfs == uriOf(storedFile)) &&
           QFileInfo(storedFile).isFile();
}

// Deletes the folder's stored files that no entry names now. Under the folder's lock: no other process can
// point an entry at a file between the read and the deletion.
void removeUnreferencedFiles(FolderIconStore& store, const LockedFolder& folder)
{
    store.removeFilesExcept(folder.path(), referencedFiles(readEntries(folder.directory)));
}

Result<void> setGvfsEntry(const QString& folder, const QString& uri)
{
    return uri.isEmpty() ? GvfsMetadata::unsetCustomIcon(folder) : GvfsMetadata::setCustomIcon(folder, uri);
}

Result<void> setDirectoryEntry(const DirectoryHandle& folder, const QString& icon)
{
    return icon.isEmpty() ? DirectoryFile::removeIcon(folder) : DirectoryFile::setIcon(folder, icon);
}

// Points the places that differ from `entries` at them again; true when every place now names them. Only the
// places that name `only` are put back when it is given.
bool putBack(const DirectoryHandle& folder, const FolderIconEntries& entries, const QString& only = {})
{
    const FolderIconEntries now = readEntries(folder);
    const QString onlyUri = only.isEmpty() ? QString() : uriOf(only);
    bool all = true;
    if (gvfsAvailable() && now.gvfs != entries.gvfs && (only.isEmpty() || now.gvfs == onlyUri)) {
        if (const Result<void> put = setGvfsEntry(folder.path(), entries.gvfs); !put) {
            logFailure(QStringLiteral("putting the gvfs metadata back"), folder.path(), put.error());
            all = false;
        }
    }
    if (now.directory != entries.directory && (only.isEmpty() || now.directory == only)) {
        if (const Result<void> put = setDirectoryEntry(folder, entries.directory); !put) {
            logFailure(QStringLiteral("putting .directory back"), folder.path(), put.error());
            all = false;
        }
    }
    return all;
}

} // namespace

// Decoded icons of the store. Its files are named by their content, so an entry never goes stale; a set puts
// its own image in, so the apply animation reads a fresh icon without decoding it.
class FolderIcons::StoredImages {
public:
    std::optional<QImage> find(const QString& path)
    {
        const MutexLock lock(mutex_);
        const QImage* image = cache_.object(path);
        return image ? std::optional<QImage>(*image) : std::nullopt;
    }
    void insert(const QString& path, const QImage& image)
    {
        const MutexLock lock(mutex_);
        cache_.insert(path, new QImage(image), qsizetype(std::max<qsizetype>(1, image.sizeInBytes() / 1024)));
    }

private:
    Mutex mutex_;
    QCache<QString, QImage> cache_ PIGMO_GUARDED_BY(mutex_){16 * 1024}; // in KiB: sixteen 512 x 512 icons
};

FolderIcons::FolderIcons(QString storeDirectory)
    : store_(std::move(storeDirectory))
    , storedImages_(std::make_unique<StoredImages>())
{
}

FolderIcons::~FolderIcons() = default;

QImage FolderIcons::loadImage(const QString& path) const
{
    const bool stored = path.startsWith(store_.directory() + u'/');
    if (stored) {
        if (std::optional<QImage> image = storedImages_->find(path))
            return *image;
    }
    QImage image = readImage(path);
    if (stored && !image.isNull())
        storedImages_->insert(path, image);
    return image;
}

struct FolderIcons::Change::State {
    FolderIcons* icons = nullptr;
    std::optional<LockedFolder> locked; // until the change is committed or taken back
    QString folder;
    QImage image;
    QByteArray png;
    QString stored;
    FolderIconEntries previous;
    QString missing;
};

FolderIcons::Change::Change(std::unique_ptr<State> state)
    : state_(std::move(state))
{
}

FolderIcons::Change::Change(Change&&) noexcept = default;
FolderIcons::Change& FolderIcons::Change::operator=(Change&&) noexcept = default;

FolderIcons::Change::~Change()
{
    if (state_)
        undo();
}

const QString& FolderIcons::Change::folder() const
{
    return state_->folder;
}

const QString& FolderIcons::Change::storedFile() const
{
    return state_->stored;
}

const FolderIconEntries& FolderIcons::Change::previous() const
{
    return state_->previous;
}

const QString& FolderIcons::Change::missing() const
{
    return state_->missing;
}

Result<void> FolderIcons::Change::apply()
{
    State& state = *state_;
    const QString& folder = state.folder;
    if (const Result<QString> stored = state.icons->store_.store(folder, state.png); !stored) {
        logFailure(QStringLiteral("storing the icon"), folder, stored.error());
        undo();
        return Result<void>::failure(stored.error());
    }
    state.icons->storedImages_->insert(state.stored, state.image);
    const bool gvfsHere = gvfsAvailable();
    const DirectoryHandle& directory = state.locked->directory;
    // The .directory file is written while the metadata service answers: both only name the synced file.
    std::future<Result<void>> writingDirectory = std::async(
        std::launch::async, [&directory, &state] { return DirectoryFile::setIcon(directory, state.stored); });
    const Result<void> gvfs =
        gvfsHere ? GvfsMetadata::setCustomIcon(folder, uriOf(state.stored)) : Result<void>::success();
    const Result<void> directoryWritten = writingDirectory.get();
    if (!gvfs)
        logFailure(QStringLiteral("gvfs metadata"), folder, gvfs.error());
    if (!directoryWritten)
        logFailure(QStringLiteral(".directory"), folder, directoryWritten.error());
    if (gvfs && directoryWritten) {
        state.missing = gvfsHere ? QString() : GvfsMetadata::unavailableReason();
        return Result<void>::success();
    }
    undo();
    return Result<void>::failure(directoryWritten ? gvfs.error() : directoryWritten.error());
}

void FolderIcons::Change::commit()
{
    State& state = *state_;
    if (!state.locked)
        return;
    // Every place names the new file (a place this session lacks cannot be read, and names nothing here).
    state.icons->store_.removeFilesExcept(state.folder, {state.stored});
    nudge(state.locked->directory);
    state.locked.reset();
}

void FolderIcons::Change::undo()
{
    State& state = *state_;
    if (!state.locked)
        return;
    const DirectoryHandle& directory = state.locked->directory;
    const bool changed = readEntries(directory) != state.previous;
    putBack(directory, state.previous);
    removeUnreferencedFiles(state.icons->store_, *state.locked);
    if (changed)
        nudge(directory, true); // a folder that refused a write mostly refuses this too
    state.locked.reset();
}

std::optional<FolderIcons::Seen> FolderIcons::look(const QString& folderPath)
{
    const Result<DirectoryHandle> opened =
        DirectoryHandle::open(absoluteFolderPath(folderPath), DirectoryHandle::LastLink::refuse);
    if (!opened)
        return std::nullopt;
    Seen seen;
    seen.folder = folderIdentity(*opened); // first: a change after it moves the times
    seen.entries = readEntries(*opened);
    // A file system stamps times at the clock's tick: a change made within a tick of the last one may leave
    // the times as they were. Read ahead of a folder changed that recently, the entries are read again.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 changed = seen.folder[2];
    if (changed > qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec - recentChange.count())
        seen.folder = {};
    return seen;
}

Result<FolderIcons::Change> FolderIcons::change(const QImage& image, const QByteArray& png, const QString& folderPath,
                                                const std::optional<Seen>& seen)
{
    if (png.isEmpty()) {
        const QString folder = absoluteFolderPath(folderPath);
        logFailure(QStringLiteral("encoding the icon"), folder, QStringLiteral("the image cannot be written as PNG"));
        return Result<Change>::failure(QStringLiteral("its icon cannot be written as PNG"));
    }
    Result<LockedFolder> locked = lockedFolder(store_, folderPath, "setting the icon");
    if (!locked)
        return Result<Change>::failure(locked.error());
    auto state = std::make_unique<Change::State>();
    state->icons = this;
    state->locked.emplace(std::move(locked).value());
    state->folder = state->locked->path();
    const DirectoryHandle& directory = state->locked->directory;
    const bool unchanged = seen && seen->folder != std::array<qint64, 4>{} &&
                           folderIdentity(directory) == seen->folder &&
                           DirectoryFile::icon(directory) == seen->entries.directory;
    state->previous = unchanged ? seen->entries : readEntries(directory);
    state->image = image;
    state->png = png;
    state->stored = store_.filePath(state->folder, png);
    return Change(std::move(state));
}

Result<void> FolderIcons::setIcon(const QImage& image, const QString& folderPath)
{
    return setIcon(image, image.isNull() ? QByteArray() : encodePng(image), folderPath);
}

Result<void> FolderIcons::setIcon(const QImage& image, const QByteArray& png, const QString& folderPath)
{
    if (image.isNull()) {
        return removeIcon(folderPath) ? Result<void>::success()
                                      : Result<void>::failure(QStringLiteral("its icon could not be removed"));
    }
    Result<Change> change = FolderIcons::change(image, png, folderPath);
    if (!change)
        return Result<void>::failure(change.error());
    Change made = std::move(change).value();
    const Result<void> applied = made.apply();
    if (applied)
        made.commit();
    return applied;
}

Result<void> FolderIcons::restore(const QString& folderPath, const FolderIconEntries& entries)
{
    const Result<LockedFolder> folder = lockedFolder(store_, folderPath, "restoring the icon");
    if (!folder)
        return Result<void>::failure(folder.error());
    const bool changed = readEntries(folder->directory) != entries;
    const bool all = putBack(folder->directory, entries);
    removeUnreferencedFiles(store_, *folder);
    if (changed)
        nudge(folder->directory);
    return all ? Result<void>::success() : Result<void>::failure(QStringLiteral("its icon could not be put back"));
}

Result<FolderIcons::Settled> FolderIcons::settle(const QString& folderPath, const QString& storedFile,
                                                 const FolderIconEntries& previous, bool mayTakeBack,
                                                 const std::function<bool()>& attributeHoldsStyle)
{
    const Result<LockedFolder> folder = lockedFolder(store_, folderPath, "settling the icon");
    if (!folder)
        return Result<Settled>::failure(folder.error());
    const FolderIconEntries now = readEntries(folder->directory);
    if (showsIn(now, storedFile) && attributeHoldsStyle())
        return Settled::kept;
    const bool named = now.directory == storedFile || (!now.gvfs.isEmpty() && now.gvfs == uriOf(storedFile));
    Settled settled = Settled::leftAlone;
    if (mayTakeBack && named) {
        if (!putBack(folder->directory, previous, storedFile))
            return Result<Settled>::failure(QStringLiteral("its icon could not be put back"));
        nudge(folder->directory);
        settled = Settled::putBack;
    }
    removeUnreferencedFiles(store_, *folder);
    return settled;
}

bool FolderIcons::shows(const QString& folderPath, const QString& storedFile)
{
    return showsIn(entries(folderPath), storedFile);
}

FolderIconEntries FolderIcons::entries(const QString& folderPath)
{
    const QString folder = absoluteFolderPath(folderPath);
    const Result<DirectoryHandle> opened = DirectoryHandle::open(folder, DirectoryHandle::LastLink::follow);
    if (!opened)
        return {gvfsAvailable() ? GvfsMetadata::customIcon(folder) : QString(), QString()};
    return readEntries(*opened);
}

Result<void> FolderIcons::reachable(const QString& folderPath)
{
    struct stat info {};
    if (lstat(encodeLocalPath(absoluteFolderPath(folderPath)).constData(), &info) != 0)
        return Result<void>::failure(QString::fromUtf8(std::strerror(errno)));
    if (S_ISLNK(info.st_mode))
        return Result<void>::failure(QStringLiteral("it is a symbolic link"));
    if (!S_ISDIR(info.st_mode))
        return Result<void>::failure(QStringLiteral("it is not a folder"));
    return Result<void>::success();
}

bool FolderIcons::removeIcon(const QString& folderPath)
{
    const Result<LockedFolder> folder = lockedFolder(store_, folderPath, "removing the icon");
    if (!folder)
        return false;
    const Result<void> gvfs = GvfsMetadata::unsetCustomIcon(folder->path());
    if (!gvfs)
        logFailure(QStringLiteral("gvfs metadata"), folder->path(), gvfs.error());
    const Result<void> directory = DirectoryFile::removeIcon(folder->directory);
    if (!directory)
        logFailure(QStringLiteral(".directory"), folder->path(), directory.error());
    removeUnreferencedFiles(store_, *folder);
    const bool removed = gvfs || directory;
    if (removed)
        nudge(folder->directory);
    return removed;
}

void FolderIcons::discardUnusedIcons(const QString& folderPath)
{
    // A folder that went away takes its stored files with it only when it is locked: nothing can name them.
    const QString folder = absoluteFolderPath(folderPath);
    Result<FolderIconStore::FolderLock> lock = store_.lockFolder(folder);
    if (!lock)
        return;
    const Result<DirectoryHandle> opened = DirectoryHandle::open(folder, DirectoryHandle::LastLink::refuse);
    const FolderIconEntries now =
        opened ? readEntries(*opened)
               : FolderIconEntries{gvfsAvailable() ? GvfsMetadata::customIcon(folder) : QString(), {}};
    store_.removeFilesExcept(folder, referencedFiles(now));
}

void FolderIcons::prepare(const QString& folderPath)
{
    GvfsMetadata::prepare(folderPath);
}

QImage FolderIcons::icon(const QString& folderPath) const
{
    const QString folder = QDir::cleanPath(QDir(folderPath).absolutePath());
    const QUrl custom(GvfsMetadata::customIcon(folder));
    if (custom.isLocalFile()) {
        if (QImage image = loadImage(custom.toLocalFile()); !image.isNull())
            return image;
    }
    if (QImage image = loadImage(directoryIconFile(folder, DirectoryFile::icon(folder))); !image.isNull())
        return image;
    return fallbackIcon();
}

} // namespace pigmo

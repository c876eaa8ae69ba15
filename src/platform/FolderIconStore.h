#pragma once

#include "base/FileLock.h"
#include "base/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace pigmo {

// The PNG files behind folder icons, in one directory ($XDG_DATA_HOME/io.velmar.pigmo2/icons/ for the
// program). A file is named "<folder path hash>-<content hash>.png": a new image gets a new name (file managers
// cache icons by path, so a reused name would show a stale icon), and all files of one folder share a prefix.
// The directory is listed once and then followed through this object's own changes (listed again when anyone
// else changed it), so a change costs the same however many folders have icons. One object per directory in a
// process (the composition root's); thread-safe.
class FolderIconStore {
public:
    explicit FolderIconStore(QString directory = defaultDirectory());
    ~FolderIconStore();
    FolderIconStore(const FolderIconStore&) = delete;
    FolderIconStore& operator=(const FolderIconStore&) = delete;

    static QString defaultDirectory();
    static QString fileName(const QString& folderPath, const QByteArray& png);

    const QString& directory() const { return directory_; }
    // Where `store` puts the PNG.
    QString filePath(const QString& folderPath, const QByteArray& png) const;
    // Writes the PNG for the folder (atomically; kept as is when an identical file exists) and gives its path.
    Result<QString> store(const QString& folderPath, const QByteArray& png);
    // Deletes the folder's files except those named in `keep` (paths as store() gives them).
    void removeFilesExcept(const QString& folderPath, const QStringList& keep);

    // While it lives, no other thread or process changes the icon of the folder it was taken for: an exclusive
    // `flock` on one of the store's lock files (".locks/NN.lock", chosen by the folder's path, so that unrelated
    // folders rarely wait for each other), let go when the object goes. Every process of the program takes it
    // before it reads a folder's icon entries to change them and keeps it until the change is kept or taken
    // back, so no process ever deletes a file that another has just pointed the folder's entries at.
    class FolderLock {
    public:
        explicit FolderLock(FileLock lock)
            : lock_(std::move(lock))
        {
        }

    private:
        FileLock lock_;
    };
    // How long `lockFolder` waits for another holder at most.
    static constexpr std::chrono::milliseconds lockWait{10'000};
    // Fails, saying why, when the lock file cannot be used (another user's, not a regular file: see FileLock)
    // or another holder keeps it longer than `wait` ("another process is changing its icon").
    Result<FolderLock> lockFolder(const QString& folderPath, std::chrono::milliseconds wait = lockWait) const;

private:
    class Listing;
    class PngHashes;
    // `fileName` with the content hash of a PNG named lately taken from `hashes_`.
    QString nameOf(const QString& folderPath, const QByteArray& png) const;

    const QString directory_;
    const std::unique_ptr<Listing> listing_;
    const std::unique_ptr<PngHashes> hashes_;
};

} // namespace pigmo

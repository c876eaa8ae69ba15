#pragma once

#include "base/Result.h"
#include "platform/FolderIconStore.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace pigmo {

// The two places a folder's icon is named in: the gvfs key "metadata::custom-icon" (a file:// URI; Nautilus,
// Nemo, Caja) and the "Icon=" entry of the folder's .directory (Dolphin, PCManFM-Qt). Empty when absent.
struct FolderIconEntries {
    QString gvfs;
    QString directory;

    friend bool operator==(const FolderIconEntries&, const FolderIconEntries&) = default;
};

// A folder's custom icon as the Linux file managers show it. Setting stores the image as a PNG in
// FolderIconStore, points both places at it, deletes the folder's previous PNG and touches the folder's
// times with their own values so that open windows refresh. Removing undoes all of it.
//
// Every change of a folder's icon holds the folder's lock in the icon store (`FolderIconStore::lockFolder`)
// from the read of its entries to the end, so changes of one folder by several threads or processes never
// interleave, and no file an entry names is ever deleted. The folder is opened once per change, refusing a
// symbolic link, and its .directory is read and written through that descriptor (see DirectoryFile).
//
// A set takes effect in every place or in none: when one place refuses, the other is put back as it was and
// the new PNG deleted. The one exception is a place this session lacks as a whole (the gvfs key without a
// session bus, see `GvfsMetadata::unavailableReason`): the icon is then set in the other place, and the set
// says what is missing. A missing folder, a symbolic link or anything that is not a directory is refused and
// left untouched.
//
// One object per icon store in a process (the composition root's); it keeps the store's listing and the
// decoded icons of the store. Thread-safe (callers run it on the icon queue and the I/O pool); only QImage is
// used, never QPixmap.
class FolderIcons {
public:
    // Icons stored in `storeDirectory` (see FolderIconStore).
    explicit FolderIcons(QString storeDirectory = FolderIconStore::defaultDirectory());
    ~FolderIcons();
    FolderIcons(const FolderIcons&) = delete;
    FolderIcons& operator=(const FolderIcons&) = delete;

    FolderIconStore& store() { return store_; }

    // One set of a folder's icon, made in steps so that the caller can write what goes with it (the
    // folder's attribute) and have the icon taken back when that fails. Other changes of the same folder's
    // icon wait until it is committed or taken back. Taken back when destroyed uncommitted.
    class Change {
    public:
        Change(Change&&) noexcept;
        Change& operator=(Change&&) noexcept;
        ~Change();

        const QString& folder() const;
        // The PNG the places are to name (stored by `apply`).
        const QString& storedFile() const;
        // The entries as they were before.
        const FolderIconEntries& previous() const;
        // Stores the PNG and points every place at it. On failure every place is as it was before, the PNG
        // is gone, and the error says which place refused and why.
        Result<void> apply();
        // After `apply`: why a place this session lacks does not name the icon ("no session bus"), or empty.
        const QString& missing() const;
        // Keeps the change: deletes the folder's files no entry names any more and refreshes open windows.
        void commit();
        // Puts the entries back as they were and deletes the new PNG unless an entry names it.
        void undo();

    private:
        friend class FolderIcons;
        struct State;
        explicit Change(std::unique_ptr<State> state);
        std::unique_ptr<State> state_;
    };

    // A folder's entries read ahead of its change, outside its lock, with what shows whether they may have
    // changed since: the folder itself and its times, read before the entries. Every change of a folder's
    // icon entries by this program moves the folder's status change time (its .directory is replaced, or the
    // folder is touched to refresh open windows) where the folder is the user's, on a writable file system
    // that stamps finer than seconds.
    struct Seen {
        FolderIconEntries entries;
        // Device, inode, status change and modification times (ns); zeros when the entries are to be read
        // again whatever happens: the folder changed too recently to tell a later change by its times, or its
        // times cannot tell one at all (another user's folder, a read-only or coarse file system).
        std::array<qint64, 4> folder{};
    };
    // Nothing when the folder cannot be opened (a symbolic link, anything but a directory).
    static std::optional<Seen> look(const QString& folderPath);

    // Starts a set: the folder checked, its entries read, the PNG's place named. Nothing is written yet. With
    // `seen`, the entries read ahead are taken instead of read again when, under the folder's lock, the
    // folder is the same, its times have not moved and its .directory names the same icon; otherwise they
    // are read again.
    Result<Change> change(const QImage& image, const QByteArray& png, const QString& folderPath,
                          const std::optional<Seen>& seen = std::nullopt);
    // A whole set, committed when it took; a null image removes the folder's custom icon.
    Result<void> setIcon(const QImage& image, const QString& folderPath);
    Result<void> setIcon(const QImage& image, const QByteArray& png, const QString& folderPath);
    // Succeeds when at least one place no longer names a custom icon; each failure is logged.
    bool removeIcon(const QString& folderPath);
    // Points both places at `entries` again (an empty entry is removed; the gvfs key only where the session
    // has it) and deletes the folder's stored files they do not name. Used to take back a set that a killed
    // process left unfinished.
    Result<void> restore(const QString& folderPath, const FolderIconEntries& entries);
    // How a change that a killed process left was settled.
    enum class Settled { kept, putBack, leftAlone };
    // Settles one change a killed process began (`storedFile`, the entries it found), under the folder's lock:
    // kept when every place names `storedFile` and `attributeHoldsStyle` (asked under the lock) says the
    // folder's attribute holds its style; otherwise, with `mayTakeBack`, the places that still name
    // `storedFile` get `previous` back (`putBack`); a place that names anything else was changed since and is
    // left alone. The folder's stored files no place names are deleted.
    Result<Settled> settle(const QString& folderPath, const QString& storedFile, const FolderIconEntries& previous,
                           bool mayTakeBack, const std::function<bool()>& attributeHoldsStyle);
    // Whether every place this session has names `storedFile`, and the file is there.
    static bool shows(const QString& folderPath, const QString& storedFile);
    // Why the folder cannot take an icon, from one look at the path (a missing folder, a symbolic link,
    // anything but a directory); success when it may.
    static Result<void> reachable(const QString& folderPath);
    // The folder's entries as they are now (the gvfs key empty when this session lacks it).
    static FolderIconEntries entries(const QString& folderPath);
    // Deletes the folder's files in FolderIconStore that neither place names: the PNGs stored ahead of a
    // change that was then not made.
    void discardUnusedIcons(const QString& folderPath);

    // The icon a file manager shows for the folder: the gvfs key's image, else the .directory icon, else the
    // icon theme's "folder", else the bundled "folder-blue" artwork; a null image when none can be loaded.
    QImage icon(const QString& folderPath) const;

    // Makes ready what the first change needs (GIO's modules and the session bus connection of the metadata
    // service), so that a caller can do it while it waits for something else. Nothing is changed on disk.
    static void prepare(const QString& folderPath);

private:
    class StoredImages;
    QImage loadImage(const QString& path) const;

    FolderIconStore store_;
    const std::unique_ptr<StoredImages> storedImages_; // decoded icons of the store
};

} // namespace pigmo

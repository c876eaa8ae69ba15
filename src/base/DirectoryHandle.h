#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pigmo {

// A directory opened once, by its path; the files inside it are then read, replaced and removed relative to
// that descriptor, by name, never following a symbolic link at the name. Whatever anyone does to the names on
// the way meanwhile (a folder or a file swapped for a link to somewhere else), nothing done through the handle
// lands outside the directory that was opened. The descriptor is closed with the handle; a moved-from handle
// holds none. Safe to use from one thread at a time.
class DirectoryHandle {
public:
    // Whether a symbolic link at the path's last component is refused (a folder being styled) or followed (a
    // folder only looked at, the program's own folders).
    enum class LastLink { refuse, follow };
    // What lies at a name inside the directory.
    enum class Kind { absent, regularFile, other };

    // Fails with the system's reason, or "it is a symbolic link" / "it is not a folder".
    static Result<DirectoryHandle> open(const QString& path, LastLink lastLink = LastLink::refuse);

    DirectoryHandle(DirectoryHandle&& other) noexcept;
    DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;
    ~DirectoryHandle();
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;

    int descriptor() const { return descriptor_; }
    // The path it was opened by, for messages.
    const QString& path() const { return path_; }
    QString filePath(const QByteArray& name) const;

    // What lies at `name`, the link itself for a symbolic link; fails with the system's reason when it cannot
    // be looked at.
    Result<Kind> kindOf(const QByteArray& name) const;
    // The whole content of the regular file `name` (nothing when absent), read without blocking on a FIFO or a
    // device and without following a link: anything but a regular file of at most `maxSize` bytes is refused
    // with its reason ("PATH is not a regular file").
    Result<std::optional<QByteArray>> readFile(const QByteArray& name, qint64 maxSize) const;
    // Removes the entry `name` (a link itself, never its target); succeeds when there is none.
    Result<void> removeFile(const QByteArray& name) const;
    // Sets the directory's access and modification times to their own values, which changes its status time:
    // what makes open file-manager windows read it again.
    Result<void> touch() const;

private:
    DirectoryHandle(int descriptor, QString path);
    int descriptor_ = -1;
    QString path_;
};

} // namespace pigmo

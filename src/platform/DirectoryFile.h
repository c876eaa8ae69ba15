#pragma once

#include "base/DirectoryHandle.h"
#include "base/Result.h"

#include <QByteArray>
#include <QString>

namespace pigmo {

// The "Icon" entry of a folder's ".directory" file, group [Desktop Entry] (read by Dolphin and PCManFM-Qt).
// Edits keep every other key, group, comment and translation of the file and replace it atomically; a file
// that is not a regular file (a symbolic link, a FIFO, a folder) or cannot be parsed is refused with its
// reason and never overwritten. The file is read, replaced and removed through the folder's descriptor and
// never through a link, so nothing another user swaps in at the name redirects a read or a write outside the
// folder. Thread-safe.
class DirectoryFile {
public:
    static inline const QByteArray fileName = QByteArrayLiteral(".directory");
    // Larger files are refused: a folder's .directory holds a few lines.
    static constexpr qint64 maxSize = 1024 * 1024;

    static QString filePath(const QString& folder);
    // Sets Icon= to the given value (an absolute path).
    static Result<void> setIcon(const DirectoryHandle& folder, const QString& icon);
    // Removes Icon=; a file left without entries is deleted. Succeeds when there was nothing to remove.
    static Result<void> removeIcon(const DirectoryHandle& folder);
    // The Icon= value, or an empty string (also when the file cannot be read).
    static QString icon(const DirectoryHandle& folder);

    // The same on the folder at a path, opened first; a folder that is a symbolic link is refused by the
    // edits and followed by the read.
    static Result<void> setIcon(const QString& folder, const QString& icon);
    static Result<void> removeIcon(const QString& folder);
    static QString icon(const QString& folder);

    // The Icon= value of a .directory file's text; a text that is no key file gives an error.
    static Result<QString> iconOf(const QByteArray& text);
};

} // namespace pigmo

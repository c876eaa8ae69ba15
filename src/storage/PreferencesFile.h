#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

namespace pigmo {

// The preferences file: a QSettings INI text and the values it holds, keyed as QSettings keys them (a key of
// the [General] group bare, any other "group/key"). QSettings reads and writes files by name only, and takes
// a lock file beside what it writes: the text goes through scratch files in a private folder of the
// temporary directory, made for each call and removed before it returns. Any thread.
class PreferencesFile {
public:
    using Values = QMap<QString, QVariant>;

    // The values `text` holds. Nothing when it cannot be read as settings: it is no UTF-8 text, it holds
    // control characters other than tabs and line breaks, QSettings finds it malformed or reads an empty
    // key, or its values would not read back as they would be written. A failure (why) when the text could
    // not be looked at: no scratch file.
    static Result<std::optional<Values>> decode(QByteArrayView text);
    // The text QSettings writes for `values` (none: no text), taken only when it reads back with every key;
    // a failure says why not.
    static Result<QByteArray> encode(const Values& values);

    // The bytes of the file at `path`, opened without following a symbolic link and without blocking (a
    // named pipe there never stalls the read). Nothing when there is no file; a failure that names the file
    // when it is no regular file or cannot be read.
    static Result<std::optional<QByteArray>> read(const QString& path);
    // Renames the file at `path` to "<path>.corrupt-<UTC time>" ("-2", "-3"... when that name is taken),
    // never over another file; the new path.
    static Result<QString> moveAside(const QString& path);

    // A file larger than this is no preferences file (the program's own are a few kilobytes).
    static constexpr qsizetype maxSize = 4 * 1024 * 1024;
};

} // namespace pigmo

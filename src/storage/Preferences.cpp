#include "storage/Preferences.h"

#include "base/FileLock.h"
#include "base/Log.h"
#include "base/Result.h"
#include "base/ThreadSafety.h"
#include "base/WholeFile.h"
#include "storage/PreferencesFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>

#include <chrono>
#include <optional>
#include <utility>
#include <variant>

namespace pigmo {
namespace {

using Values = PreferencesFile::Values;

// A change to one key: its new value, or nothing for a removal.
using Changes = QMap<QString, std::optional<QVariant>>;

// Another process holds the lock only while it writes.
constexpr std::chrono::milliseconds lockTimeout{2000};

// Why the preferences could not be read or written. With a `file`, a lasting trouble: that file is in the
// way until someone removes it.
struct Trouble {
    QString reason;
    QString file;
};

template <class T>
using Outcome = std::variant<T, Trouble>;

struct Store {
    Mutex mutex;
    QString path PIGMO_GUARDED_BY(mutex);
    // The file's values as last read or written (nothing: not read yet). Kept here rather than read again.
    std::optional<Values> values PIGMO_GUARDED_BY(mutex);
    // The changes a failed write did not save, made again with the next write and seen by every read.
    Changes unsaved PIGMO_GUARDED_BY(mutex);
    // The lasting trouble met last, until a write succeeds; said once.
    std::optional<Preferences::Obstacle> obstacle PIGMO_GUARDED_BY(mutex);
    // A write or `obstacle` has tried the lock.
    bool lockTried PIGMO_GUARDED_BY(mutex) = false;
};

Store& store()
{
    static Store instance;
    return instance;
}

QString lockPath(const QString& path)
{
    return path + QStringLiteral(".lock");
}

// Says a lasting trouble once (and keeps it for `Preferences::obstacle`), any other each time it happens.
void report(Store& s, const Trouble& trouble, const QString& failed) PIGMO_REQUIRES(s.mutex)
{
    if (trouble.file.isEmpty()) {
        log::warning(QStringLiteral("%1 %2: %3").arg(failed, s.path, trouble.reason));
        return;
    }
    if (s.obstacle && s.obstacle->reason == trouble.reason)
        return;
    s.obstacle = Preferences::Obstacle{trouble.file, trouble.reason};
    log::warning(QStringLiteral("The preferences are kept in memory only: %1. Remove %2 to save them again.")
                     .arg(trouble.reason, trouble.file));
}

Outcome<FileLock> takeLock(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path()); // a folder that cannot be made is named by the lock's failure
    FileLock lock = FileLock::take(lockPath(path), lockTimeout);
    if (lock.held())
        return lock;
    return Trouble{lock.error(), lock.failure() == FileLock::Failure::unusable ? lockPath(path) : QString()};
}

// The values of the file at `path`. A file that cannot be read as settings is moved aside (said), under the
// lock (`held`, or taken here), and the values start afresh; one that is no regular file is left alone.
Outcome<Values> readValues(const QString& path, const FileLock* held)
{
    const Result<std::optional<QByteArray>> bytes = PreferencesFile::read(path);
    if (!bytes)
        return Trouble{bytes.error(), path};
    if (!*bytes)
        return Values();
    Result<std::optional<Values>> decoded = PreferencesFile::decode(**bytes);
    if (!decoded)
        return Trouble{decoded.error(), {}};
    if (*decoded)
        return *std::move(decoded).value();
    if (!held) {
        const Outcome<FileLock> lock = takeLock(path);
        if (const auto* trouble = std::get_if<Trouble>(&lock))
            return *trouble;
        return readValues(path, &std::get<FileLock>(lock)); // again: another process may have replaced it
    }
    const Result<QString> moved = PreferencesFile::moveAside(path);
    if (!moved)
        return Trouble{QStringLiteral("%1 cannot be read as settings, nor moved aside: %2").arg(path, moved.error()),
                       path};
    log::warning(
        QStringLiteral("%1 cannot be read as settings: moved to %2; the preferences start afresh.").arg(path, *moved));
    return Values();
}

// The file's values, read once.
const Values& values(Store& s) PIGMO_REQUIRES(s.mutex)
{
    if (s.path.isEmpty())
        s.path = Preferences::filePath(); // fixed by the first use
    if (s.values)
        return *s.values;
    Outcome<Values> read = readValues(s.path, nullptr);
    if (const auto* trouble = std::get_if<Trouble>(&read)) {
        report(s, *trouble, QStringLiteral("Error reading preferences from"));
        return s.values.emplace();
    }
    return s.values.emplace(std::get<Values>(std::move(read)));
}

// `values` with `changes` made over them.
Values changed(Values values, const Changes& changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (*it)
            values.insert(it.key(), **it);
        else
            values.remove(it.key());
    }
    return values;
}

// Writes the file as it is now with `changes` made over it, under the lock (so a change another process made
// meanwhile is kept), and answers the values written. A write that fails leaves the file as it was.
Outcome<Values> writeChanges(const QString& path, const Changes& changes)
{
    const Outcome<FileLock> lock = takeLock(path);
    if (const auto* trouble = std::get_if<Trouble>(&lock))
        return *trouble;
    Outcome<Values> read = readValues(path, &std::get<FileLock>(lock));
    if (const auto* trouble = std::get_if<Trouble>(&read))
        return *trouble;
    Values written = changed(std::get<Values>(std::move(read)), changes);
    const Result<QByteArray> text = PreferencesFile::encode(written);
    if (!text)
        return Trouble{text.error(), {}};
    if (const Result<void> replaced = WholeFile::replace(path, *text); !replaced)
        return Trouble{replaced.error(), {}};
    return written;
}

// Makes `name`'s change (nothing: a removal) with the changes a failed write left, and writes them all; the
// old file stays as it was when the write fails, and the changes are kept for the next one.
bool change(const char* name, const std::optional<QVariant>& value)
{
    Store& s = store();
    const MutexLock lock(s.mutex);
    values(s);
    s.unsaved.insert(QLatin1String(name), value);
    Outcome<Values> written = writeChanges(s.path, s.unsaved);
    s.lockTried = true;
    if (const auto* trouble = std::get_if<Trouble>(&written)) {
        report(s, *trouble, QStringLiteral("Error saving preferences to"));
        return false;
    }
    s.values = std::get<Values>(std::move(written));
    s.unsaved.clear();
    s.obstacle.reset();
    return true;
}

} // namespace

QString Preferences::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/io.velmar.pigmo2/preferences.ini");
}

QVariant Preferences::read(const char* name)
{
    Store& s = store();
    const MutexLock lock(s.mutex);
    const QString key = QLatin1String(name);
    if (const auto unsaved = s.unsaved.constFind(key); unsaved != s.unsaved.cend())
        return unsaved->value_or(QVariant());
    return values(s).value(key);
}

bool Preferences::has(const char* name)
{
    Store& s = store();
    const MutexLock lock(s.mutex);
    const QString key = QLatin1String(name);
    if (const auto unsaved = s.unsaved.constFind(key); unsaved != s.unsaved.cend())
        return unsaved->has_value();
    return values(s).contains(key);
}

bool Preferences::write(const char* name, const QVariant& value)
{
    return change(name, value);
}

bool Preferences::erase(const char* name)
{
    return change(name, std::nullopt);
}

std::optional<Preferences::Obstacle> Preferences::obstacle()
{
    Store& s = store();
    const MutexLock lock(s.mutex);
    values(s);
    if (!s.obstacle && !std::exchange(s.lockTried, true)) {
        const Outcome<FileLock> taken = takeLock(s.path);
        // Another process writing right now is no obstacle.
        if (const auto* trouble = std::get_if<Trouble>(&taken); trouble && !trouble->file.isEmpty())
            report(s, *trouble, {});
    }
    return s.obstacle;
}

} // namespace pigmo

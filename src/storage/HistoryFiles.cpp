/*
 * Maps file names to paths inside one history directory and performs the whole-file operations the
 * log and styles files build on. These are reading into a buffer the parser can use in place,
 * replacing a file through WholeFile, and renaming an unreadable file aside under a unique name.
 */
#include "storage/HistoryFiles.h"

#include "base/Log.h"
#include "base/WholeFile.h"
#include "model/StyleJson.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

namespace pigmo {

HistoryFiles::HistoryFiles(QString directory)
    : directory_(std::move(directory))
{
}

const QString& HistoryFiles::directory() const
{
    // Checked on every call, so a directory removed while running is made again; a failed mkpath
    // is not reported here.
    if (!QFileInfo::exists(directory_))
        QDir().mkpath(directory_);
    return directory_;
}

QString HistoryFiles::filePath(const QString& name) const
{
    return directory() + QLatin1Char('/') + name;
}

bool HistoryFiles::exists(const QString& name) const
{
    return QFileInfo::exists(filePath(name));
}

Result<FileLock> HistoryFiles::lock() const
{
    const QString path = filePath(QStringLiteral(".history.lock"));
    FileLock file = FileLock::take(path, std::chrono::seconds(5));
    if (file.held())
        return file;
    // Busy means another holder kept the lock past the five-second wait; any other failure carries
    // the lock's own error text.
    if (file.failure() == FileLock::Failure::busy)
        return Result<FileLock>::failure(
            QStringLiteral("Could not lock %1: another process is writing the history.").arg(path));
    return Result<FileLock>::failure(QStringLiteral("Could not lock the history: %1.").arg(file.error()));
}

Result<QByteArray> HistoryFiles::read(const QString& name) const
{
    QFile file(filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return Result<QByteArray>::failure(file.errorString());
    // Read into room the JSON parser can read in place (a history file is megabytes long); a file that
    // grows meanwhile is read to its end all the same.
    QByteArray bytes = json::withParsePadding(file.size());
    bytes.resize(file.size());
    const qint64 count = file.read(bytes.data(), bytes.size());
    // A failed read (-1) keeps the padded size; otherwise the buffer shrinks to what was read, in
    // case the file shrank.
    if (count >= 0)
        bytes.resize(count);
    // After the resize, count equals the size unless the read failed, so this reads any bytes the
    // file gained after its size was taken.
    if (count == bytes.size() && !file.atEnd())
        bytes += file.readAll();
    if (count < 0 || file.error() != QFileDevice::NoError)
        return Result<QByteArray>::failure(file.errorString());
    return bytes;
}

Result<void> HistoryFiles::write(const QString& name, const QByteArray& bytes) const
{
    return WholeFile::replace(filePath(name), bytes);
}

bool HistoryFiles::setAside(const QString& name) const
{
    const QString original = filePath(name);
    if (!QFileInfo::exists(original))
        return true;
    const QString base = original + QStringLiteral(".corrupt-") +
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString target = base;
    // A second set-aside within the same second gets "-2", then "-3", and so on, so an earlier
    // copy is never renamed over.
    for (int attempt = 2; QFileInfo::exists(target); ++attempt)
        target = base + QLatin1Char('-') + QString::number(attempt);
    QFile file(original);
    if (!file.rename(target)) {
        log::warning(QStringLiteral("Error moving unreadable %1 aside: %2").arg(name, file.errorString()));
        // When the rename fails but the file is gone all the same, no unreadable data remains to
        // be overwritten, and that counts as success.
        return !file.exists();
    }
    log::warning(QStringLiteral("Moved unreadable %1 aside to %2").arg(name, target));
    return true;
}

void HistoryFiles::sayUnreadable(const QString& line)
{
    log::warning(line);
}

QString HistoryFiles::keptAsItIs(const QString& name)
{
    return QStringLiteral("%1 could not be read and is kept as it is until it can be moved aside.").arg(name);
}

} // namespace pigmo

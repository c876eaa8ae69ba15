#include "storage/PreferencesFile.h"

#include "base/FileLock.h"
#include "base/LocalPath.h"
#include "base/Product.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pigmo {
namespace {

using Values = PreferencesFile::Values;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A folder of this process's own in the temporary directory (nobody else may add files to it, so the lock
// files QSettings makes there are its own), removed with the object. Each file it names is new: QSettings
// keeps what it read by name, and takes a file of the same size and time for the one it read before.
class Scratch {
public:
    Scratch()
        : folder_(QDir::tempPath() + u'/' + QLatin1String(product::identifier) + QStringLiteral("-settings-XXXXXX"))
    {
    }
    bool isValid() const { return folder_.isValid(); }
    QString error() const
    {
        return QStringLiteral("no scratch folder in %1: %2").arg(QDir::tempPath(), folder_.errorString());
    }
    QString nextFile() { return folder_.filePath(QString::number(next_++) + QStringLiteral(".ini")); }
    const QString& path() const { return path_; }
    // `text` in a new file, for QSettings to read: a file it wrote itself it would not read again, but take
    // what it wrote from its cache.
    Result<QString> put(QByteArrayView text)
    {
        const QString name = nextFile();
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), text.size()) != text.size() || !file.flush())
            return Result<QString>::failure(QStringLiteral("%1 cannot be written: %2").arg(name, file.errorString()));
        return name;
    }

private:
    QTemporaryDir folder_;
    QString path_ = folder_.path();
    int next_ = 0;
};

// Text the program could have written: UTF-8 without control characters but tabs and line breaks.
bool isPlainText(QByteArrayView text)
{
    return text.isValidUtf8() && std::none_of(text.begin(), text.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
           });
}

// The values QSettings reads from `file`; nothing when it finds the file malformed or reads an empty key.
std::optional<Values> valuesIn(const QString& file)
{
    const QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return std::nullopt;
    Values values;
    for (const QString& key : settings.allKeys()) {
        if (key.isEmpty())
            return std::nullopt;
        values.insert(key, settings.value(key));
    }
    return values;
}

// Has QSettings write `values` into `file` and answers the text written.
Result<QByteArray> writeInto(const QString& file, const Values& values)
{
    if (values.isEmpty())
        return QByteArray(); // QSettings writes no file
    {
        QSettings encoder(file, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            encoder.setValue(it.key(), *it);
        encoder.sync();
        if (encoder.status() != QSettings::NoError)
            return Result<QByteArray>::failure(QStringLiteral("QSettings could not write %1").arg(file));
    }
    QFile text(file);
    if (!text.open(QIODevice::ReadOnly))
        return Result<QByteArray>::failure(QStringLiteral("%1 cannot be read: %2").arg(file, text.errorString()));
    return text.readAll();
}

// Why a text QSettings wrote lacks keys. QSettings reports a write that ran out of room as done, with the file
// cut short: the room left says whether that is what happened.
QString whyNotWhole(const QString& folder)
{
    struct statvfs disk {};
    if (::statvfs(encodeLocalPath(folder).constData(), &disk) == 0 && disk.f_bavail * disk.f_frsize < 64 * 1024)
        return QStringLiteral("the text was cut short: no room left in %1").arg(folder);
    return QStringLiteral("the settings do not read back as they were written");
}

} // namespace

Result<std::optional<Values>> PreferencesFile::decode(QByteArrayView text)
{
    using Decoded = Result<std::optional<Values>>;
    if (text.size() > maxSize || !isPlainText(text))
        return std::optional<Values>();
    Scratch scratch;
    if (!scratch.isValid())
        return Decoded::failure(scratch.error());
    const Result<QString> original = scratch.put(text);
    if (!original)
        return Decoded::failure(original.error());
    std::optional<Values> values = valuesIn(*original);
    if (!values || values->isEmpty())
        return values;
    // Written again as the program would write them, the values must read back as they are.
    const Result<QByteArray> rewritten = writeInto(scratch.nextFile(), *values);
    if (!rewritten)
        return Decoded::failure(rewritten.error());
    const Result<QString> copy = scratch.put(*rewritten);
    if (!copy)
        return Decoded::failure(copy.error());
    if (valuesIn(*copy) != values)
        return std::optional<Values>();
    return values;
}

Result<QByteArray> PreferencesFile::encode(const Values& values)
{
    Scratch scratch;
    if (!scratch.isValid())
        return Result<QByteArray>::failure(scratch.error());
    Result<QByteArray> text = writeInto(scratch.nextFile(), values);
    if (!text || values.isEmpty())
        return text;
    const Result<QString> copy = scratch.put(*text);
    if (!copy)
        return Result<QByteArray>::failure(copy.error());
    // Each key stands on a line of its own, which ends with a line break: a text cut short lacks a key, or its
    // last line break.
    const std::optional<Values> decoded = valuesIn(*copy);
    const bool whole = decoded && decoded->keys() == values.keys() && text->endsWith('\n');
    if (!whole)
        return Result<QByteArray>::failure(whyNotWhole(scratch.path()));
    return text;
}

Result<std::optional<QByteArray>> PreferencesFile::read(const QString& path)
{
    using Read = Result<std::optional<QByteArray>>;
    const int fd = ::open(encodeLocalPath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return std::optional<QByteArray>();
    if (fd < 0 && errno == ELOOP)
        return Read::failure(notARegularFile(path, S_IFLNK));
    if (fd < 0)
        return Read::failure(QStringLiteral("%1 cannot be read: %2").arg(path, systemError(errno)));
    QFile file;
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle); // closes it on every way out
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return Read::failure(QStringLiteral("%1 cannot be read: %2").arg(path, systemError(errno)));
    if (QString kind = notARegularFile(path, status.st_mode); !kind.isEmpty())
        return Read::failure(kind);
    // One byte more than the largest preferences file: a file that is too large reads as too large.
    QByteArray bytes = status.st_size > maxSize ? file.read(maxSize + 1) : file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Read::failure(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    return std::optional<QByteArray>(std::move(bytes));
}

Result<QString> PreferencesFile::moveAside(const QString& path)
{
    const QString base = path + QStringLiteral(".corrupt-") +
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QByteArray from = encodeLocalPath(path);
    for (int attempt = 1;; ++attempt) {
        const QString target = attempt == 1 ? base : base + u'-' + QString::number(attempt);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, encodeLocalPath(target).constData(), RENAME_NOREPLACE) ==
            0)
            return target;
        if (errno != EEXIST)
            return Result<QString>::failure(
                QStringLiteral("%1 cannot be renamed to %2: %3").arg(path, target, systemError(errno)));
    }
}

} // namespace pigmo

/*
 * Keeps one journal file per process that records folder-styling intents and how each ended, one
 * JSON object per line, and finds and reads journals left by processes that are gone. The first
 * `enter` opens the file under the mutex: `open` makes a hidden temporary file, locks it with
 * `flock` and renames it into place. `begin` then calls `sync`, which runs `fdatasync` outside the
 * mutex, so one sync covers every intent entered before it starts. `end` and `recorded` move the
 * counters that `discardIfSettled` checks before it unlinks the file. `left` takes the lock of
 * each journal nobody holds and reads it with `parse`, which joins each end line to its intent.
 */
#include "storage/StylingJournal.h"

#include "base/Log.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pigmo {
namespace {

// A journal is made under a hidden name and renamed into place once it is locked, so that a start never
// finds a journal file that nobody holds while its process lives.
const QString temporaryPrefix = QStringLiteral(".styling-");

QString systemError(int code = errno)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

const char* outcomeText(StylingJournal::Outcome outcome)
{
    return outcome == StylingJournal::Outcome::styled ? "styled" : "undone";
}

// Loops because `write` may write fewer bytes than asked. EINTR retries; a return of 0 counts as a
// failure, so the loop cannot spin forever.
Result<void> writeAll(int descriptor, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Result<void>::failure(systemError());
        written += n;
    }
    return Result<void>::success();
}

// Reads until end of file. An error also just ends the text, so the caller gets whatever was read
// up to that point, possibly nothing.
QByteArray readAll(int descriptor)
{
    QByteArray text;
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(buffer, n);
    }
}

// The `fsync` on the directory makes a rename in it durable. A directory that cannot be opened is
// skipped without a word.
void syncDirectory(const QString& directory)
{
    const int descriptor = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// The descriptor of `path` with its exclusive lock taken at once, or -1 when the file is gone or another
// process holds it.
int lockedIfFree(const QByteArray& path)
{
    // O_NOFOLLOW makes the open fail on a symbolic link, so a link bearing a journal's name is
    // never taken as a journal.
    const int descriptor = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return -1;
    struct stat info {};
    // A file its owner removed after we listed it is no journal any more.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 || ::fstat(descriptor, &info) != 0 || info.st_nlink == 0 ||
        !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// The id, the history entry and the icon must all read. Either previous icon may be missing and
// then reads as an empty string, which is what `intentLine` omits. The outcome stays empty until
// an end line sets it.
std::optional<StylingJournal::Intent> intentFrom(const json::Object& object, const json::Element& element)
{
    HistoryLogEntry entry;
    const auto read = json::read(element, &entry);
    auto icon = json::requiredText(object, "icon");
    auto gvfs = json::optionalText(object, "previousGvfsIcon");
    auto directory = json::optionalText(object, "previousDirectoryIcon");
    const auto idMember = json::member(object, "intent");
    const std::optional<quint64> id = idMember ? idMember->unsignedInteger() : std::nullopt;
    if (!id || !read || !icon || !gvfs || !directory)
        return std::nullopt;
    return StylingJournal::Intent{
        *id, std::move(entry), *icon, gvfs->value_or(QString()), directory->value_or(QString()), std::nullopt};
}

// Joins an end line to its intent; false when the line is no end.
bool joinEnd(const json::Object& object, QList<StylingJournal::Intent>& intents)
{
    // Any outcome word other than the two written by `endLine` makes the line unreadable. An end
    // whose id matches no intent seen so far is still readable but changes nothing. A second end
    // for the same id overwrites the first.
    const auto idMember = json::member(object, "ended");
    const auto outcomeMember = json::member(object, "outcome");
    const std::optional<quint64> id = idMember ? idMember->unsignedInteger() : std::nullopt;
    const std::optional<std::string_view> outcome = outcomeMember ? outcomeMember->string() : std::nullopt;
    if (!id || (outcome != "styled" && outcome != "undone"))
        return false;
    for (StylingJournal::Intent& intent : intents) {
        if (intent.id == *id)
            intent.outcome = outcome == "styled" ? StylingJournal::Outcome::styled : StylingJournal::Outcome::undone;
    }
    return true;
}

// A line with an "intent" member is read only as an intent, so a broken intent line is never taken
// for an end.
bool readLine(const QByteArray& line, StylingJournal::Contents& contents)
{
    const auto element = json::parse(line);
    const std::optional<json::Object> object = element ? element->object() : std::nullopt;
    if (!object)
        return false;
    if (json::member(*object, "intent")) {
        auto intent = intentFrom(*object, *element);
        if (intent)
            contents.intents.append(std::move(*intent));
        return intent.has_value();
    }
    return joinEnd(*object, contents.intents);
}

} // namespace

StylingJournal::StylingJournal(QString directory)
    : directory_(std::move(directory))
{
}

StylingJournal::~StylingJournal()
{
    const MutexLock lock(mutex_);
    close();
}

QString StylingJournal::filePath() const
{
    const MutexLock lock(mutex_);
    return path_;
}

// When the sync fails, the intent is ended `undone` so that `open_` drops back and the file can
// still be discarded later. The id is then not returned.
Result<quint64> StylingJournal::begin(Intent intent)
{
    const Result<quint64> id = enter(std::move(intent));
    if (!id)
        return id;
    if (const Result<void> synced = sync(*id); !synced) {
        end(*id, Outcome::undone);
        return Result<quint64>::failure(synced.error());
    }
    return id;
}

// The line is built before the file is opened, so an intent that cannot be written never creates a
// file. The id is given under the mutex in the same step as the append, which keeps ids in line
// order, as `sync` needs.
Result<quint64> StylingJournal::enter(Intent intent)
{
    const MutexLock lock(mutex_);
    intent.id = nextId_;
    const Result<QByteArray> line = intentLine(intent);
    if (!line)
        return Result<quint64>::failure(line.error());
    if (descriptor_ < 0) {
        if (const Result<void> opened = open(); !opened)
            return Result<quint64>::failure(opened.error());
    }
    if (const Result<void> appended = append(*line); !appended)
        return Result<quint64>::failure(appended.error());
    ++open_; // keeps the file open until the intent ends, so that its sync has the file to sync
    return nextId_++;
}

// Synced outside the lock, so that ends and other intents are written meanwhile; one sync at a time, which
// covers every intent appended before it began (ids are given in the order of the lines).
Result<void> StylingJournal::sync(quint64 id)
{
    // Example: intents 1 to 3 are entered and the thread for 1 syncs with `through` = 3. The
    // thread for 3 waits, then finds `syncedThrough_` at 3 and returns without a sync of its own.
    // Intent 4, entered during that sync, loops and starts a new one from 4.
    for (;;) {
        quint64 from = 0;
        quint64 through = 0;
        int descriptor = -1;
        {
            MutexLock lock(mutex_);
            while (syncing_ && syncedThrough_ < id && !unsyncedError(id))
                lock.wait(syncEnded_);
            // A failed sync may have dropped what it was to write: a later one does not vouch for those lines.
            if (const std::optional<QString> error = unsyncedError(id))
                return Result<void>::failure(*error);
            if (syncedThrough_ >= id)
                return Result<void>::success();
            syncing_ = true;
            // `from` and `through` bound exactly the intents this sync vouches for, so that a
            // failure marks only those.
            from = syncedThrough_ + 1;
            through = nextId_ - 1;
            descriptor = descriptor_; // open while intent `id` is open
        }
        const bool synced = ::fdatasync(descriptor) == 0;
        // errno is kept at once, before the mutex calls can change it.
        const int code = errno;
        {
            const MutexLock lock(mutex_);
            syncing_ = false;
            if (synced)
                syncedThrough_ = std::max(syncedThrough_, through);
            else
                unsynced_.push_back(
                    {from, through, QStringLiteral("cannot write %1: %2").arg(path_, systemError(code))});
        }
        // Every waiter wakes and checks its own id again. Those not covered either find `syncing_`
        // false and sync themselves, or wait for the next sync.
        syncEnded_.notify_all();
    }
}

std::optional<QString> StylingJournal::unsyncedError(quint64 id) const
{
    for (const Unsynced& failed : unsynced_) {
        if (id >= failed.from && id <= failed.through)
            return failed.error;
    }
    return std::nullopt;
}

void StylingJournal::end(quint64 id, Outcome outcome)
{
    const MutexLock lock(mutex_);
    // Each `enter` that succeeded is to be paired with exactly one `end`; this pairing is what
    // lets `open_` reach zero.
    --open_;
    if (outcome == Outcome::styled)
        ++unrecorded_;
    // Not synced: an intent whose end is lost is checked on the folder itself when it is settled.
    if (const Result<void> appended = append(endLine(id, outcome)); !appended)
        log::warning(QStringLiteral("Error writing the styling journal %1: %2").arg(path_, appended.error()));
}

void StylingJournal::recorded()
{
    const MutexLock lock(mutex_);
    --unrecorded_;
}

// No descriptor means no file was ever made or it was already discarded, so true. The file is
// unlinked while still locked, then closed. A later `enter` opens a fresh file under a new name
// while ids keep counting from `nextId_`.
bool StylingJournal::discardIfSettled()
{
    const MutexLock lock(mutex_);
    if (descriptor_ < 0)
        return true;
    if (open_ > 0 || unrecorded_ > 0)
        return false;
    if (::unlink(QFile::encodeName(path_).constData()) != 0) {
        log::warning(QStringLiteral("Error removing the styling journal %1: %2").arg(path_, systemError()));
        return false;
    }
    close();
    return true;
}

Result<void> StylingJournal::open()
{
    if (!QDir().mkpath(directory_))
        return Result<void>::failure(QStringLiteral("cannot create %1").arg(directory_));
    for (;;) {
        // `mkostemp` replaces the six X's. O_APPEND sends every write to the end of the file.
        QByteArray temporary = QFile::encodeName(directory_ + u'/' + temporaryPrefix) + "XXXXXX";
        const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC | O_APPEND);
        if (descriptor < 0)
            return Result<void>::failure(
                QStringLiteral("cannot write the styling journal in %1: %2").arg(directory_, systemError()));
        // The unique part is the text after the last '-', which the six generated characters never
        // contain. Example: ".styling-Ab3dE9" becomes "styling-Ab3dE9.journal".
        const QString unique = QFile::decodeName(temporary).section(u'-', -1);
        const QString path = directory_ + u'/' + filePrefix + unique + fileSuffix;
        const QByteArray target = QFile::encodeName(path);
        // The lock is taken before the rename, so the journal's final name never appears unlocked.
        // RENAME_NOREPLACE never overwrites another journal.
        if (::flock(descriptor, LOCK_EX) != 0 ||
            ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
            const int code = errno;
            ::unlink(temporary.constData());
            ::close(descriptor);
            // Taken away by a start that found it unlocked in the moment before the lock, or a name in use.
            if (code == ENOENT || code == EEXIST)
                continue;
            return Result<void>::failure(QStringLiteral("cannot write %1: %2").arg(path, systemError(code)));
        }
        syncDirectory(directory_); // the journal's name survives a power cut
        descriptor_ = descriptor;
        path_ = path;
        return Result<void>::success();
    }
}

// A write cut short leaves a partial last line, which `parse` counts as unreadable.
Result<void> StylingJournal::append(const QByteArray& line)
{
    if (descriptor_ < 0)
        return Result<void>::failure(QStringLiteral("the journal is not open"));
    if (const Result<void> written = writeAll(descriptor_, line + '\n'); !written)
        return Result<void>::failure(QStringLiteral("cannot write %1: %2").arg(path_, written.error()));
    return Result<void>::success();
}

// Closing the descriptor releases the `flock`. Clearing the path makes `filePath` return empty.
void StylingJournal::close()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    path_.clear();
}

// Empty previous icons are left out, and `intentFrom` reads their absence back as empty strings,
// so the intent reads back unchanged.
Result<QByteArray> StylingJournal::intentLine(const Intent& intent)
{
    json::Writer line;
    line.beginObject();
    line.key("intent");
    line.number(quint64(intent.id));
    json::writeMembers(line, intent.entry);
    line.key("icon");
    line.text(intent.icon);
    if (!intent.previousGvfsIcon.isEmpty()) {
        line.key("previousGvfsIcon");
        line.text(intent.previousGvfsIcon);
    }
    if (!intent.previousDirectoryIcon.isEmpty()) {
        line.key("previousDirectoryIcon");
        line.text(intent.previousDirectoryIcon);
    }
    line.endObject();
    return line.result();
}

// Example: id 7 styled gives {"ended":7,"outcome":"styled"}.
QByteArray StylingJournal::endLine(quint64 id, Outcome outcome)
{
    return QByteArrayLiteral("{\"ended\":") + QByteArray::number(id) + QByteArrayLiteral(",\"outcome\":\"") +
           outcomeText(outcome) + QByteArrayLiteral("\"}");
}

// Blank lines are skipped. An end can only join an intent on an earlier line, because `joinEnd`
// searches only the intents read so far.
StylingJournal::Contents StylingJournal::parse(const QByteArray& text)
{
    Contents contents;
    for (const QByteArray& line : text.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        if (!readLine(line, contents))
            ++contents.unreadableLines;
    }
    return contents;
}

StylingJournal::Left::Left(QString path, int descriptor, Contents contents)
    : path_(std::move(path))
    , descriptor_(descriptor)
    , contents_(std::move(contents))
{
}

// The source's descriptor becomes -1, so only one object ever closes it and releases the lock.
StylingJournal::Left::Left(Left&& other) noexcept
    : path_(std::move(other.path_))
    , descriptor_(std::exchange(other.descriptor_, -1))
    , contents_(std::move(other.contents_))
{
}

// The current descriptor is closed first, which releases its lock before the other's is taken
// over.
StylingJournal::Left& StylingJournal::Left::operator=(Left&& other) noexcept
{
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        path_ = std::move(other.path_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        contents_ = std::move(other.contents_);
    }
    return *this;
}

StylingJournal::Left::~Left()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

// A file already gone counts as removed. The lock is kept until the object is destroyed.
Result<void> StylingJournal::Left::remove()
{
    if (::unlink(QFile::encodeName(path_).constData()) != 0 && errno != ENOENT)
        return Result<void>::failure(QStringLiteral("cannot remove %1: %2").arg(path_, systemError()));
    return Result<void>::success();
}

std::vector<StylingJournal::Left> StylingJournal::left(const QString& directory)
{
    std::vector<Left> found;
    const QStringList journals =
        QDir(directory).entryList({filePrefix + u'*' + fileSuffix}, QDir::Files | QDir::System, QDir::Name);
    for (const QString& name : journals) {
        const QString path = directory + u'/' + name;
        // A journal whose lock is held belongs to a living process and is skipped. A free one
        // keeps its descriptor, and with it the lock, inside the returned `Left`.
        const int descriptor = lockedIfFree(QFile::encodeName(path));
        if (descriptor >= 0)
            found.push_back(Left(path, descriptor, parse(readAll(descriptor))));
    }
    // A journal being made holds no intent before its rename: one its process left behind is empty.
    const QStringList temporaries =
        QDir(directory).entryList({temporaryPrefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : temporaries) {
        const QByteArray path = QFile::encodeName(directory + u'/' + name);
        // A temporary that is still locked belongs to a process making its journal right now, so
        // it is left alone.
        if (const int descriptor = lockedIfFree(path); descriptor >= 0) {
            ::unlink(path.constData());
            ::close(descriptor);
        }
    }
    return found;
}

} // namespace pigmo

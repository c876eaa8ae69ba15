/*
 * Exercises DirectoryFile's edits of a folder's .directory key file through setIcon, removeIcon
 * and icon, checking each result against the bytes read back from disk. The cases cover a new
 * file, a merge into hand-written content, duplicate groups, and deleting the file once nothing is
 * left in it. They also cover unparseable content, symbolic links, read-only, missing and
 * unsearchable folders, and another user swapping the entry while edits run. Each case gets a
 * fresh fixture, so each works in its own QTemporaryDir and never sees another case's file.
 */
#include "platform/DirectoryFile.h"

#include "ReadOnlyFolder.h"
#include "support/OtherUser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <optional>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace pigmo;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty one read
// the same; cases that care about absence ask QFileInfo::exists instead.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from this helper, so a failed open marks the case
// failed but the case itself goes on.
void writeAll(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

class DirectoryFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.path(); }
    // The path comes from DirectoryFile itself rather than being built here, so every check looks
    // where the edits actually write.
    QString file() const { return DirectoryFile::filePath(folder()); }
};

TEST_F(DirectoryFileTest, SetsIconInDesktopEntryGroupOfNewFile)
{
    // The path holds a space and must come back verbatim, unescaped, both in the bytes on disk and
    // through icon().
    ASSERT_TRUE(DirectoryFile::setIcon(folder(), QStringLiteral("/icons/a b.png")));
    EXPECT_EQ(readAll(file()), QByteArray("[Desktop Entry]\nIcon=/icons/a b.png\n"));
    EXPECT_EQ(DirectoryFile::icon(folder()), QStringLiteral("/icons/a b.png"));
}

TEST_F(DirectoryFileTest, MergeKeepsForeignKeysGroupsCommentsAndTranslations)
{
    // The group name holds a space and the Timestamp value holds commas; the check below that no
    // "Desktop%20Entry" appears catches a group name encoded on its way back out.
    writeAll(file(), "# written by hand\n[Desktop Entry]\nIcon=old\nIcon[de]=alt\nComment=keep me\n\n"
                     "[Dolphin]\nViewMode=1\nTimestamp=2024,1,2,3,4,5\n");
    ASSERT_TRUE(DirectoryFile::setIcon(folder(), QStringLiteral("/new.png")));
    const QByteArray merged = readAll(file());
    EXPECT_TRUE(merged.contains("# written by hand"));
    EXPECT_TRUE(merged.contains("Icon=/new.png\n"));
    EXPECT_TRUE(merged.contains("Icon[de]=alt"));
    EXPECT_TRUE(merged.contains("Comment=keep me"));
    EXPECT_TRUE(merged.contains("[Dolphin]\nViewMode=1\nTimestamp=2024,1,2,3,4,5"));
    EXPECT_FALSE(merged.contains("Desktop%20Entry"));

    // Only the Icon key goes; Comment and the other group keep the file alive.
    ASSERT_TRUE(DirectoryFile::removeIcon(folder()));
    const QByteArray removed = readAll(file());
    EXPECT_FALSE(removed.contains("Icon=/new.png"));
    EXPECT_TRUE(removed.contains("Comment=keep me"));
    EXPECT_TRUE(removed.contains("[Dolphin]"));
}

// A group written twice (by hand, or by several programs) holds Icon= twice: every one goes.
TEST_F(DirectoryFileTest, ARepeatedIconEntryIsReplacedAndRemovedWhole)
{
    // Two [Desktop Entry] groups each hold an Icon; after setIcon exactly one Icon= is left and it
    // reads back as the new value.
    writeAll(file(), "[Desktop Entry]\nIcon=/old/a.png\n[Desktop Entry]\nIcon=/old/b.png\nComment=keep\n");
    ASSERT_TRUE(DirectoryFile::setIcon(folder(), QStringLiteral("/new.png")));
    EXPECT_EQ(readAll(file()).count("Icon="), 1);
    EXPECT_EQ(DirectoryFile::icon(folder()), QStringLiteral("/new.png"));
    // The duplicated content is written again so removal starts from two Icon entries, not from
    // setIcon's merged output.
    writeAll(file(), "[Desktop Entry]\nIcon=/old/a.png\n[Desktop Entry]\nIcon=/old/b.png\nComment=keep\n");
    ASSERT_TRUE(DirectoryFile::removeIcon(folder()));
    EXPECT_FALSE(readAll(file()).contains("Icon="));
    EXPECT_TRUE(readAll(file()).contains("Comment=keep"));
}

TEST_F(DirectoryFileTest, RemovingTheOnlyEntryDeletesTheFile)
{
    ASSERT_TRUE(DirectoryFile::setIcon(folder(), QStringLiteral("/x.png")));
    // A file made by setIcon holds only the Icon key, so removing it leaves nothing and the file
    // itself is deleted.
    ASSERT_TRUE(DirectoryFile::removeIcon(folder()));
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_TRUE(DirectoryFile::removeIcon(folder())) << "nothing left to remove is success";
    EXPECT_TRUE(DirectoryFile::icon(folder()).isEmpty());
}

TEST_F(DirectoryFileTest, RemovalKeepsAFileThatStillHoldsOtherGroups)
{
    writeAll(file(), "[Desktop Entry]\nIcon=/x.png\n[Dolphin]\nSortRole=date\n");
    ASSERT_TRUE(DirectoryFile::removeIcon(folder()));
    // The emptied [Desktop Entry] header goes too, while [Dolphin] stays byte for byte.
    EXPECT_EQ(readAll(file()), QByteArray("[Dolphin]\nSortRole=date\n"));
}

TEST_F(DirectoryFileTest, UnparseableFileIsNeverOverwritten)
{
    // No group header and raw control bytes: both edits must fail, the error must name .directory,
    // and the bytes on disk must stay as they were.
    const QByteArray garbage("this is not a key file\n\x01\x02");
    writeAll(file(), garbage);
    const Result<void> outcome = DirectoryFile::setIcon(folder(), QStringLiteral("/x.png"));
    EXPECT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().contains(QStringLiteral(".directory")));
    EXPECT_FALSE(DirectoryFile::removeIcon(folder()));
    EXPECT_EQ(readAll(file()), garbage);
}

TEST_F(DirectoryFileTest, SymbolicLinkIsNotWrittenThrough)
{
    QTemporaryDir elsewhere;
    // The target sits in another temporary directory, so a write through the link would change a
    // file outside the folder.
    const QString target = elsewhere.filePath(QStringLiteral("target"));
    writeAll(target, "[Desktop Entry]\nName=other\n");
    ASSERT_TRUE(QFile::link(target, file()));
    // setIcon must fail instead of following the link; the target's text and the link itself both
    // survive.
    EXPECT_FALSE(DirectoryFile::setIcon(folder(), QStringLiteral("/x.png")));
    EXPECT_EQ(readAll(target), QByteArray("[Desktop Entry]\nName=other\n"));
    EXPECT_TRUE(QFileInfo(file()).isSymLink());
}

TEST_F(DirectoryFileTest, ReadOnlyOrMissingFolderFailsWithReason)
{
    const test::ReadOnlyFolder readOnly(folder());
    // Skipped when ReadOnlyFolder reports it could not make the folder read-only here.
    if (!readOnly.isEffective())
        GTEST_SKIP() << "cannot make a folder read-only here";
    const Result<void> outcome = DirectoryFile::setIcon(folder(), QStringLiteral("/x.png"));
    EXPECT_FALSE(outcome);
    EXPECT_FALSE(outcome.error().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file()));
    // A folder that does not exist fails as well.
    EXPECT_FALSE(DirectoryFile::setIcon(folder() + QStringLiteral("/missing"), QStringLiteral("/x.png")));
}

// Without its privilege to ignore permissions on this thread while it lives (only root has it).
class WithoutPermissionOverride {
public:
    // A non-root process has nothing to drop. For root, the thread's capability sets are saved,
    // and CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH are cleared from the effective set. Both
    // numbers are below 32, so they live in the first data word.
    WithoutPermissionOverride()
    {
        if (::geteuid() != 0)
            return;
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    // Restores the saved sets only when the drop succeeded, so a failed capset is never undone
    // with stale data.
    ~WithoutPermissionOverride()
    {
        if (dropped_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;
    // True when permissions are really enforced: either the process is not root, or root gave up
    // the override.
    bool effective() const { return ::geteuid() != 0 || dropped_; }

private:
    // Version 3 of the interface reads and writes two data structs, hence the arrays of two; pid 0
    // means the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

// A .directory that cannot even be looked at (a folder without search permission) fails with the system's
// reason, not as a file of another kind.
TEST_F(DirectoryFileTest, AnEntryThatCannotBeLookedAtFailsWithTheSystemsReason)
{
    const QByteArray path = QFile::encodeName(folder());
    // Mode 0 takes away search permission, so looking up .directory inside the folder fails with
    // EACCES.
    ASSERT_EQ(::chmod(path.constData(), 0), 0);
    {
        const WithoutPermissionOverride unprivileged;
        if (!unprivileged.effective())
            GTEST_SKIP() << "cannot give up the privilege to ignore permissions here";
        const Result<void> outcome = DirectoryFile::setIcon(folder(), QStringLiteral("/x.png"));
        // Both edits must give the system's reason for EACCES with the file's path, and removeIcon
        // must give the identical text.
        EXPECT_EQ(outcome.error(), QStringLiteral("cannot read %1: Permission denied").arg(file()));
        EXPECT_EQ(DirectoryFile::removeIcon(folder()).error(), outcome.error());
    }
    ::chmod(path.constData(), 0700);
}

} // namespace

// Another user who may write in a folder swaps its .directory between a file, a link to one of this user's files
// and a FIFO, as fast as the system lets them. However the swaps fall, no edit ever writes that file or reads it
// into the folder, and none waits on the FIFO: every read and write stays inside the folder.
TEST_F(DirectoryFileTest, ALinkSwappedInByAnotherUserNeverLeadsAReadOrAWriteOutOfTheFolder)
{
    QTemporaryDir own;
    // The secret sits in a folder only this user owns; its marker text lets any copy that leaks
    // into the shared folder be found.
    const QString secret = own.filePath(QStringLiteral("secret.ini"));
    const QByteArray secretText("[Desktop Entry]\npassword=do-not-leak\n");
    writeAll(secret, secretText);
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    // Mode 0777 lets the other user create, rename and delete entries in the shared folder.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    writeAll(DirectoryFile::filePath(shared), "[Desktop Entry]\nName=theirs\n");
    // The descriptor is handed to the swapping lambda, which works with *at calls relative to it.
    const int sharedDescriptor = ::open(QFile::encodeName(shared).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(sharedDescriptor, 0);
    // Where another user is available, .directory is given to that uid; lchown changes the entry
    // itself and never a link's target.
    if (test::OtherUser::isAnotherUser()) {
        for (const char* name : {"/.directory"})
            ASSERT_EQ(
                ::lchown(QFile::encodeName(shared + name).constData(), test::OtherUser::uid, test::OtherUser::uid), 0);
    }

    // Each swap brings in a file, a link or a FIFO in turn, planted again first when an edit replaced it.
    const QByteArray target = QFile::encodeName(secret);
    std::optional<test::OtherUser> attacker;
    attacker.emplace([sharedDescriptor, target] {
        // Turn n uses names[n % 3] and kinds[n % 3]; for example turn 4 uses ".swap", a link to
        // the secret. The parked entry is swapped with .directory atomically by RENAME_EXCHANGE.
        const char* names[] = {".file", ".swap", ".fifo"};
        const mode_t kinds[] = {S_IFREG, S_IFLNK, S_IFIFO};
        for (unsigned swaps = 0;; ++swaps) {
            const char* name = names[swaps % 3];
            const mode_t kind = kinds[swaps % 3];
            struct stat info {};
            // After an exchange the parked name holds whatever .directory held, possibly a file an
            // edit wrote, so it is planted again when missing or of the wrong kind.
            if (::fstatat(sharedDescriptor, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || (info.st_mode & S_IFMT) != kind) {
                ::unlinkat(sharedDescriptor, name, 0);
                const int made = kind == S_IFLNK   ? ::symlinkat(target.constData(), sharedDescriptor, name)
                                 : kind == S_IFIFO ? ::mkfifoat(sharedDescriptor, name, 0666)
                                                   : ::openat(sharedDescriptor, name, O_CREAT | O_WRONLY, 0666);
                // A failed creation ends the lambda, which stops the swapping.
                if (made < 0)
                    return;
                if (kind == S_IFREG) {
                    // 28 is the length of the text written.
                    [[maybe_unused]] const ssize_t n = ::write(made, "[Desktop Entry]\nName=theirs\n", 28);
                    ::close(made);
                }
            }
            // ENOENT means .directory was briefly absent, for instance after removeIcon deleted
            // it, so the loop just goes on; any other error ends it.
            if (::renameat2(sharedDescriptor, ".directory", sharedDescriptor, name, RENAME_EXCHANGE) != 0 &&
                errno != ENOENT)
                return;
            if (swaps == 0)
                test::OtherUser::ready();
        }
    });
    // The edits begin only once isUnderWay confirms that the swapping has begun.
    ASSERT_TRUE(attacker->isUnderWay(10'000));
    constexpr int rounds = 600;
    int written = 0;
    for (int round = 0; round < rounds; ++round) {
        // Counts the setIcon calls that succeeded; many fail whenever the link or the FIFO stands
        // at .directory.
        written += bool(DirectoryFile::setIcon(shared, QStringLiteral("/icons/%1.png").arg(round)));
        // Every third round also removes the icon, so deletion races with the swaps too.
        if (round % 3 == 0)
            DirectoryFile::removeIcon(shared);
    }
    attacker.reset(); // stopped before the folder is looked at: a link swapped in now would be read through
    ::close(sharedDescriptor);

    // The secret must be unchanged and still a regular file, no regular entry in the shared folder
    // may hold its marker, and nothing new may appear beside it.
    EXPECT_EQ(readAll(secret), secretText);
    EXPECT_TRUE(QFileInfo(secret).isFile() && !QFileInfo(secret).isSymLink());
    for (const QFileInfo& entry : QDir(shared).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!entry.isSymLink()) {
            EXPECT_FALSE(readAll(entry.filePath()).contains("do-not-leak")) << entry.fileName().toStdString();
        }
    }
    EXPECT_EQ(QDir(own.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("secret.ini")})
        << "nothing was made beside the file";
    std::cout << "[ INFO     ] " << written << " of " << rounds << " edits found a file between the swaps\n";
}

/*
 * Tests WholeFile, which gathers new contents and replaces the file at its path only on commit. An
 * uncommitted or failed write leaves the old bytes and no other entry in the folder, the old
 * permissions carry over to the new file, and a link at the path is replaced rather than written
 * through. The save helper chains open, write and commit, stopping at the first failure and
 * returning its error.
 */
#include "base/WholeFile.h"

#include "support/FullDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace pigmo;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

Result<void> save(const QString& path, const QByteArray& text)
{
    WholeFile file(path);
    Result<void> saved = file.open();
    if (saved)
        saved = file.write(text);
    return saved ? file.commit() : saved;
}

QStringList entries(const QString& directory)
{
    // Hidden files are listed too, so a dot-named leftover would show up in the comparisons.
    return QDir(directory).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST(WholeFileTest, ReplacesTheFileKeepingItsPermissionsAndLeavesNothingWhenNotCommitted)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("settings.ini"));
    ASSERT_TRUE(save(path, "old"));
    // The mode is owner read and write only, so the 0600 check after commit shows the mode came
    // from the old file and was not a default.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    {
        // This object goes at the end of the scope without commit, even after sync, and the old
        // contents and the single entry must remain.
        WholeFile dropped(path);
        ASSERT_TRUE(dropped.open());
        ASSERT_TRUE(dropped.write("never"));
        ASSERT_TRUE(dropped.sync());
    }
    EXPECT_EQ(contents(path), "old");
    EXPECT_EQ(entries(directory.path()), QStringList{"settings.ini"});

    WholeFile file(path);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("new "));
    ASSERT_TRUE(file.sync());
    // size() counts every byte written so far, including those already sent out: 4 from "new "
    // plus 100000 gives 100004.
    ASSERT_TRUE(file.write(QByteArray(100'000, 't'))); // more than it gathers
    EXPECT_EQ(file.size(), 100'004);
    EXPECT_EQ(contents(path), "old") << "nothing replaced before the commit";
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(contents(path), "new " + QByteArray(100'000, 't'));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The 07777 mask keeps the setuid, setgid and sticky bits in the comparison, so only exactly
    // 0600 passes.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(entries(directory.path()), QStringList{"settings.ini"});
}

// Nothing written, or a short write: the old file stays byte for byte, nothing else is left, and the reason
// is the disk's.
TEST(WholeFileTest, AWriteThatRunsOutOfRoomNeverReplacesTheOldFile)
{
    QTemporaryDir parent;
    const QString directory = parent.filePath(QStringLiteral("full"));
    test::FullDisk disk(directory);
    const QString path = directory + QStringLiteral("/settings.ini");
    const QByteArray old(300, 'o');
    ASSERT_TRUE(save(path, old));
    const QByteArray text(12000, 'n');
    // With 0 bytes of room the first write fails, and with 4096 only part of the 12000 bytes fits.
    // Both must fail with the disk's reason and keep the 300 old bytes.
    for (const qint64 room : {qint64(0), qint64(4096)}) {
        disk.fill(room);
        const Result<void> saved = save(path, text);
        // The disk is emptied again before the checks, so the final save has room.
        disk.empty();
        ASSERT_FALSE(saved) << room;
        EXPECT_EQ(saved.error(), disk.reason());
        EXPECT_EQ(contents(path), old);
        EXPECT_EQ(entries(directory), QStringList{"settings.ini"});
    }
    // With room again the same save succeeds, so the earlier failures came from the full disk.
    ASSERT_TRUE(save(path, text));
    EXPECT_EQ(contents(path), text);
}

// A link at the name is replaced by the new file, never written through: its target stays as it was.
TEST(WholeFileTest, ALinkAtTheNameIsReplacedNotWrittenThrough)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("target"));
    ASSERT_TRUE(save(target, "theirs"));
    const QString link = dir.filePath(QStringLiteral("file"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(save(link, "ours"));
    EXPECT_EQ(contents(target), QByteArray("theirs"));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(link), QByteArray("ours"));
    EXPECT_EQ(entries(elsewhere.path()), QStringList{QStringLiteral("target")}) << "nothing made beside the target";
}

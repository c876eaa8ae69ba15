#include "storage/HistoryFiles.h"

#include "model/StyleJson.h"
#include "support/FileSystem.h"
#include "support/FullDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace pigmo;

namespace {

class HistoryFilesTest : public ::testing::Test {
protected:
    QByteArray contents(const QString& name) const
    {
        QFile file(files.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList entries() const { return QDir(home.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir home;
    HistoryFiles files{home.path()};
};

TEST_F(HistoryFilesTest, AWriteReplacesTheFileWholeAndAReadLeavesTheParserItsPadding)
{
    ASSERT_TRUE(files.write("log.json", QByteArray(1 << 20, 'o')));
    ASSERT_TRUE(files.write("log.json", QByteArray("[1,2]")));
    EXPECT_EQ(contents("log.json"), "[1,2]");
    EXPECT_EQ(entries(), QStringList{"log.json"});

    const auto read = files.read("log.json");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, "[1,2]");
    EXPECT_TRUE(json::hasParsePadding(*read)) << "the parser reads it in place";
    EXPECT_FALSE(files.read("missing.json"));
}

// An unreadable file goes aside under a name of its own, never over an earlier one, byte for byte.
TEST_F(HistoryFilesTest, AnUnreadableFileIsSetAsideWithoutReplacingAnotherOne)
{
    ASSERT_TRUE(files.write("log.json", QByteArray("first")));
    ASSERT_TRUE(files.setAside("log.json"));
    ASSERT_TRUE(files.write("log.json", QByteArray("second")));
    ASSERT_TRUE(files.setAside("log.json"));
    EXPECT_TRUE(files.setAside("log.json")) << "nothing left to set aside";
    const QStringList aside = QDir(home.path()).entryList({"log.json.corrupt-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 2);
    QStringList texts;
    for (const QString& name : aside)
        texts.append(QString::fromLatin1(contents(name)));
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"first", "second"}));
    EXPECT_FALSE(files.exists("log.json"));
}

// A file that cannot be read is read again under the lock and set aside when it still cannot be; the caller
// starts without it. One mended meanwhile is read and kept.
TEST_F(HistoryFilesTest, ReadingAnUnreadableFileSetsItAsideUnlessItWasMended)
{
    ASSERT_TRUE(files.write("styles.json", QByteArray("garbage")));
    int reads = 0;
    const auto parse = [&] {
        ++reads;
        const auto bytes = files.read("styles.json");
        return bytes && *bytes == "{}" ? Result<int>(7) : Result<int>::failure(QStringLiteral("unreadable"));
    };
    EXPECT_EQ(files.readOrSetAside<int>("styles.json", QStringLiteral("Error: "), parse), 0);
    EXPECT_EQ(reads, 2);
    EXPECT_FALSE(files.exists("styles.json"));

    ASSERT_TRUE(files.write("styles.json", QByteArray("garbage")));
    reads = 0;
    const auto mendedMeanwhile = [&] {
        if (++reads == 1)
            return Result<int>::failure(QStringLiteral("unreadable"));
        return Result<int>(7);
    };
    EXPECT_EQ(files.readOrSetAside<int>("styles.json", QStringLiteral("Error: "), mendedMeanwhile), 7);
    EXPECT_TRUE(files.exists("styles.json"));
}

TEST_F(HistoryFilesTest, AFileThatCannotBeSetAsideStaysAndIsSaidSo)
{
    ASSERT_TRUE(files.write("log.json", QByteArray("garbage")));
    const test::WriteProtection refused(home.path());
    if (!refused.active())
        GTEST_SKIP() << "cannot write-protect a directory on this machine";
    EXPECT_FALSE(files.setAside("log.json"));
    EXPECT_EQ(contents("log.json"), "garbage");
    EXPECT_FALSE(files.lock()) << "the lock file cannot be made either";
}

// A write cut short for want of room (the text fits the file's buffer, so that only its final write
// fails) replaces nothing and leaves no other file; once there is room, the same write takes.
TEST_F(HistoryFilesTest, AWriteThatRunsOutOfRoomKeepsTheOldFileWhole)
{
    QTemporaryDir parent;
    HistoryFiles full(parent.filePath("history"));
    test::FullDisk disk(full.directory());
    const QByteArray old(3000, 'o');
    ASSERT_TRUE(full.write("log.json", old));
    const QByteArray text(12000, 'n');
    disk.fill(4096);
    const Result<void> written = full.write("log.json", text);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), disk.reason());
    disk.empty();
    QFile file(full.filePath("log.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old) << "byte for byte";
    EXPECT_EQ(QDir(full.directory()).entryList(QDir::Files | QDir::Hidden), QStringList{"log.json"});
    EXPECT_TRUE(full.write("log.json", text));
    EXPECT_EQ(*full.read("log.json"), text);
}

} // namespace

/*
 * Tests the shared hand-over store that one process fills with a folder URL list and a container
 * URL and another process takes. Writes go through both the Qt-side AppGroupStore and the plain C
 * pigmo_app_group_* functions, and both reach the same key file. The tests check that take hands
 * each key over once and deletes a store left with no entries, and that a withdrawal removes an
 * entry only while it still holds the given value. They also check that a malformed file, a FIFO
 * or a folder at the store path reads as empty, and that the lock file beside the store bounds how
 * long a call waits. A helper binary started through QProcess writes and takes from other
 * processes, so concurrent runs can show that no list is torn, lost or handed over twice.
 */
#include "platform/AppGroupStore.h"

#include "platform/appgroup/app_group_store.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pigmo;

namespace {

// Runs the plain-C helper (another process, like the file-manager module) and gives its standard output.
QByteArray runTool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(APP_GROUP_TOOL), arguments);
    // Waits up to 60 seconds. A timeout or a non-zero exit only records a failure, and whatever
    // output was read is still returned, so the caller's own comparison then shows the mismatch.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        ADD_FAILURE() << "app_group_tool failed: " << tool.readAllStandardError().toStdString();
    return tool.readAllStandardOutput();
}

// Starts the helper without waiting, so that two helpers can run against the store at once. The
// parent QObject owns the QProcess and deletes it, and callers must wait for it to finish before
// reading its exit code or output.
QProcess* startTool(const QStringList& arguments, QObject* parent)
{
    auto* tool = new QProcess(parent);
    tool->start(QStringLiteral(APP_GROUP_TOOL), arguments);
    return tool;
}

TEST(AppGroupStoreTest, LivesInTheGroupConfigFolder)
{
    EXPECT_TRUE(AppGroupStore::filePath().endsWith(QStringLiteral("/group.io.velmar.pigmo2/preferences.ini")));
    // The store path is built under XDG_CONFIG_HOME, so setting that variable decides where every
    // test's store lives.
    EXPECT_TRUE(AppGroupStore::filePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
}

TEST(AppGroupStoreTest, TakeGivesBothEntriesOnceAndRemovesThem)
{
    // The entries hold a percent-escaped space, escaped UTF-8 and a semicolon, and each must come
    // back unchanged. A semicolon matters because the stored list form ends each entry with ';'.
    const QStringList urls{QStringLiteral("file:///home/u/My%20Folder"),
                           QStringLiteral("file:///home/u/%C3%A9t%C3%A9;x")};
    ASSERT_TRUE(AppGroupStore::setFolderURLs(urls));
    ASSERT_TRUE(AppGroupStore::setContainerURL(QStringLiteral("file:///home/u")));

    const Result<HandOver> taken = AppGroupStore::take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->folderURLs, urls);
    EXPECT_EQ(taken->containerURL, QStringLiteral("file:///home/u"));
    EXPECT_FALSE(QFileInfo::exists(AppGroupStore::filePath())) << "a store left without entries is deleted";

    // The first take removed both keys, so the second finds a store with nothing to hand over.
    const Result<HandOver> again = AppGroupStore::take();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isEmpty());
}

TEST(AppGroupStoreTest, WritesReplaceAndAnEmptyListIsPresent)
{
    ASSERT_TRUE(AppGroupStore::setFolderURLs({QStringLiteral("file:///a")}));
    ASSERT_TRUE(AppGroupStore::setFolderURLs({QStringLiteral("file:///b")}));
    EXPECT_EQ(AppGroupStore::take()->folderURLs, QStringList{QStringLiteral("file:///b")});
    // An empty list is still a written value: take gives a present but empty optional, which
    // differs from a key never written, like the container here.
    ASSERT_TRUE(AppGroupStore::setFolderURLs({}));
    const Result<HandOver> taken = AppGroupStore::take();
    ASSERT_TRUE(taken->folderURLs.has_value());
    EXPECT_TRUE(taken->folderURLs->isEmpty());
    EXPECT_FALSE(taken->containerURL);
}

TEST(AppGroupStoreTest, AWithdrawalRemovesAnEntryOnlyWhileItStillHoldsWhatWasWritten)
{
    const gchar* const mine[] = {"file:///mine-a", "file:///mine-b"};
    const gchar* const theirs[] = {"file:///theirs"};
    ASSERT_TRUE(pigmo_app_group_set_folder_urls(mine, 2, nullptr));
    ASSERT_TRUE(pigmo_app_group_set_container_url("file:///their-box", nullptr));
    // Only the first element is passed, so {mine-a} is compared with the stored {mine-a, mine-b}.
    // The lists differ and the entry stays, yet the call still succeeds.
    EXPECT_TRUE(pigmo_app_group_withdraw_folder_urls(mine, 1, nullptr)); // another list: stays
    // The stored container is their-box, not my-box, so it is kept.
    EXPECT_TRUE(pigmo_app_group_withdraw_container_url("file:///my-box", nullptr));
    Result<HandOver> taken = AppGroupStore::take();
    EXPECT_EQ(taken->folderURLs, (QStringList{QStringLiteral("file:///mine-a"), QStringLiteral("file:///mine-b")}));
    EXPECT_EQ(taken->containerURL, QStringLiteral("file:///their-box"));

    // Written since by another choice: the other's list stays; the container goes with its own withdrawal.
    ASSERT_TRUE(pigmo_app_group_set_folder_urls(mine, 2, nullptr));
    // The second write replaces mine with theirs, so withdrawing mine afterwards finds a different
    // list and leaves it.
    ASSERT_TRUE(pigmo_app_group_set_folder_urls(theirs, 1, nullptr));
    ASSERT_TRUE(pigmo_app_group_set_container_url("file:///my-box", nullptr));
    EXPECT_TRUE(pigmo_app_group_withdraw_folder_urls(mine, 2, nullptr));
    // The container still holds my-box, which is exactly what is withdrawn, so it is removed.
    EXPECT_TRUE(pigmo_app_group_withdraw_container_url("file:///my-box", nullptr));
    taken = AppGroupStore::take();
    EXPECT_EQ(taken->folderURLs, QStringList{QStringLiteral("file:///theirs")});
    EXPECT_FALSE(taken->containerURL);

    ASSERT_TRUE(pigmo_app_group_set_folder_urls(mine, 2, nullptr));
    EXPECT_TRUE(pigmo_app_group_withdraw_folder_urls(mine, 2, nullptr));
    EXPECT_FALSE(QFileInfo::exists(AppGroupStore::filePath())) << "a store left without entries is deleted";
    // Withdrawing from a store file that no longer exists reports success and creates no file.
    EXPECT_TRUE(pigmo_app_group_withdraw_folder_urls(mine, 2, nullptr)) << "an entry already gone is no error";
    EXPECT_FALSE(QFileInfo::exists(AppGroupStore::filePath()));
}

TEST(AppGroupStoreTest, UnreadableStoreReadsEmptyAndIsReplacedByTheNextWrite)
{
    QDir().mkpath(QFileInfo(AppGroupStore::filePath()).path());
    QFile file(AppGroupStore::filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These bytes do not parse as a key file. Take reports an empty hand-over rather than failing,
    // and the next write replaces the file instead of merging into it.
    file.write("\x01\x02 not a key file");
    file.close();
    EXPECT_TRUE(AppGroupStore::take()->isEmpty());
    ASSERT_TRUE(AppGroupStore::setContainerURL(QStringLiteral("file:///c")));
    EXPECT_EQ(AppGroupStore::take()->containerURL, QStringLiteral("file:///c"));
}

TEST(AppGroupStoreTest, AKeyWrittenTwiceIsTakenOnceWithEveryCopy)
{
    QDir().mkpath(QFileInfo(AppGroupStore::filePath()).path());
    QFile file(AppGroupStore::filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Both keys appear twice under [Shared], the second time in a repeated group header. The file
    // also has an unrelated key and a second group. Take must give one value for each key, remove
    // every copy from [Shared], and leave other=kept and [Elsewhere] untouched.
    file.write("[Shared]\nsharedFolderURLsToOpen=file:///a;\nsharedContainerURLToOpen=file:///c\n"
               "other=kept\nsharedFolderURLsToOpen=file:///b;\n[Shared]\nsharedContainerURLToOpen=file:///d\n"
               "[Elsewhere]\nsharedFolderURLsToOpen=file:///e;\n");
    file.close();
    const Result<HandOver> taken = AppGroupStore::take();
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->folderURLs && taken->folderURLs->size() == 1);
    EXPECT_TRUE(taken->containerURL);
    const Result<HandOver> again = AppGroupStore::take();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isEmpty()) << "no copy is left to be handed over again";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray rest = file.readAll();
    EXPECT_TRUE(rest.contains("other=kept")) << rest.toStdString();
    EXPECT_TRUE(rest.contains("[Elsewhere]\nsharedFolderURLsToOpen=file:///e;")) << "other groups are not ours";
    EXPECT_FALSE(rest.contains("[Shared]\nsharedFolderURLsToOpen")) << rest.toStdString();
    file.close();
    // Removes the leftover file, which still holds other keys, so later tests start without a
    // store.
    QFile::remove(AppGroupStore::filePath());
}

TEST(AppGroupStoreTest, AFifoOrFolderAtTheStorePathReadsEmptyWithoutBlocking)
{
    const QString path = AppGroupStore::filePath();
    QDir().mkpath(QFileInfo(path).path());
    // Opening a FIFO for reading blocks until a writer appears, so take must notice it is not a
    // regular file and return empty well within two seconds.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    const Result<HandOver> fromFifo = AppGroupStore::take();
    ASSERT_TRUE(fromFifo);
    EXPECT_TRUE(fromFifo->isEmpty());
    EXPECT_LT(clock.elapsed(), 2000);
    ASSERT_TRUE(AppGroupStore::setContainerURL(QStringLiteral("file:///c"))) << "a write replaces the FIFO";
    EXPECT_EQ(AppGroupStore::take()->containerURL, QStringLiteral("file:///c"));

    // A folder at the store path also reads as empty, and the folder is removed again before the
    // lock case.
    ASSERT_TRUE(QDir().mkpath(path));
    const Result<HandOver> fromFolder = AppGroupStore::take();
    ASSERT_TRUE(fromFolder);
    EXPECT_TRUE(fromFolder->isEmpty());
    ASSERT_TRUE(QDir().rmdir(path));

    const QString lock = path + QStringLiteral(".lock");
    QFile::remove(lock);
    ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    test::LogCapture logs;
    EXPECT_FALSE(AppGroupStore::take()) << "a FIFO in place of the lock fails at once";
    // The clock has run since the FIFO case, so this bounds the whole sequence, not only the lock
    // case.
    EXPECT_LT(clock.elapsed(), 4000);
    QFile::remove(lock);
}

// Another process holding the lock (a file manager stopped in its hand-over, say) is waited for two seconds at
// most; a lock file of another user fails at once. Either way the start goes on, and the hand-over waits.
TEST(AppGroupStoreTest, ALockHeldByAnotherIsWaitedForTwoSecondsAtMostAndAnotherUsersNotAtAll)
{
    ASSERT_TRUE(AppGroupStore::setContainerURL(QStringLiteral("file:///c")));
    const QByteArray lock = QFile::encodeName(AppGroupStore::filePath() + QStringLiteral(".lock"));
    // The child writes one byte to ready once it has tried the lock: "1" if flock succeeded, "0"
    // if not. It then blocks reading release until the parent closes its write end and the read
    // sees end of file.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) { // holds the lock until this process lets it go (or ends)
        ::close(release[1]);
        const int fd = ::open(lock.constData(), O_RDWR | O_CREAT, 0600);
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        [[maybe_unused]] const auto written = ::write(ready[1], held ? "1" : "0", 1);
        char none = 0;
        [[maybe_unused]] const auto released = ::read(release[0], &none, 1); // end of file: let go
        ::_exit(0);
    }
    ::close(release[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');
    test::LogCapture logs;
    QElapsedTimer clock;
    clock.start();
    // With the lock held, take fails, but only after waiting at least two and under four seconds.
    EXPECT_FALSE(AppGroupStore::take());
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_LT(clock.elapsed(), 4000);
    ::close(release[1]);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    // Only root can hand the lock file to another owner. Mode 0666 keeps the file writable, so
    // ownership is the only difference, and take must fail in under a second without waiting.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(lock.constData(), 54321, 54321), 0);
        ASSERT_EQ(::chmod(lock.constData(), 0666), 0);
        clock.restart();
        EXPECT_FALSE(AppGroupStore::take());
        EXPECT_LT(clock.elapsed(), 1000);
        ASSERT_EQ(::unlink(lock.constData()), 0);
    }
    // Neither failed take removed anything, so the container written at the start is still handed
    // over.
    EXPECT_EQ(AppGroupStore::take()->containerURL, QStringLiteral("file:///c")) << "the hand-over waited";
}

TEST(AppGroupStoreTest, UnwritableStoreFailsWithLogAndKeepsNothingHalfWritten)
{
    test::LogCapture logs;
    const QString dir = QFileInfo(AppGroupStore::filePath()).path();
    // Creates only the parent of the store folder, then puts a regular file in the folder's place,
    // so neither a write nor a read can reach the store.
    QDir().mkpath(QFileInfo(dir).path());
    QFile blocker(dir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << "a file where the folder should be";
    blocker.close();
    EXPECT_FALSE(AppGroupStore::setFolderURLs({QStringLiteral("file:///a")}));
    EXPECT_FALSE(AppGroupStore::take());
    // Each failing call logs one line starting with this text: one for the write and one for the
    // take.
    EXPECT_EQ(logs.count(QStringLiteral("App group: cannot")), 2);
}

TEST(AppGroupStoreTest, WrittenByOneProcessReadByAnother)
{
    runTool({QStringLiteral("folders"), QStringLiteral("file:///x"), QStringLiteral("1")});
    runTool({QStringLiteral("container"), QStringLiteral("file:///c"), QStringLiteral("1")});
    const Result<HandOver> taken = AppGroupStore::take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->folderURLs, (QStringList{QStringLiteral("file:///x0-a"), QStringLiteral("file:///x0-b")}));
    EXPECT_EQ(taken->containerURL, QStringLiteral("file:///c0"));

    ASSERT_TRUE(AppGroupStore::setContainerURL(QStringLiteral("file:///from-program")));
    // A take in the helper prints "C " and the container URL it took, so the helper reads what
    // this process wrote.
    EXPECT_EQ(runTool({QStringLiteral("take"), QStringLiteral("1")}), QByteArray("C file:///from-program\n"));
}

// Two helpers each rewrite one key 150 times at once. After both finish, the store must hold round
// 149 for both keys: one writer's update must never put back an older value of the key it does not
// write.
TEST(AppGroupStoreTest, ConcurrentWritersOfBothKeysLoseNeitherLastValue)
{
    QObject owner;
    constexpr int rounds = 150;
    QProcess* folders =
        startTool({QStringLiteral("folders"), QStringLiteral("file:///f"), QString::number(rounds)}, &owner);
    QProcess* container =
        startTool({QStringLiteral("container"), QStringLiteral("file:///c"), QString::number(rounds)}, &owner);
    ASSERT_TRUE(folders->waitForFinished(60000) && container->waitForFinished(60000));
    ASSERT_EQ(folders->exitCode() + container->exitCode(), 0);

    const Result<HandOver> taken = AppGroupStore::take();
    ASSERT_TRUE(taken);
    const QString last = QString::number(rounds - 1);
    EXPECT_EQ(taken->folderURLs, (QStringList{QStringLiteral("file:///f") + last + QStringLiteral("-a"),
                                              QStringLiteral("file:///f") + last + QStringLiteral("-b")}));
    EXPECT_EQ(taken->containerURL, QStringLiteral("file:///c") + last);
}

TEST(AppGroupStoreTest, ConcurrentReaderTakesEachListWholeAndAtMostOnce)
{
    QObject owner;
    constexpr int rounds = 200;
    QProcess* writer =
        startTool({QStringLiteral("folders"), QStringLiteral("file:///w"), QString::number(rounds)}, &owner);
    QProcess* reader = startTool({QStringLiteral("take"), QString::number(rounds)}, &owner);
    ASSERT_TRUE(writer->waitForFinished(60000) && reader->waitForFinished(60000));
    ASSERT_EQ(writer->exitCode() + reader->exitCode(), 0);

    // The helper prints one line per folder list it took, "F " followed by the entries joined by
    // commas, which is the same shape built here for anything it left behind.
    QStringList lines = QString::fromUtf8(reader->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (const Result<HandOver> rest = AppGroupStore::take(); rest && rest->folderURLs)
        lines.append(QStringLiteral("F ") + rest->folderURLs->join(u','));
    ASSERT_FALSE(lines.isEmpty());

    // Both entries must carry the same index, so a list mixing two writes, or anything not written
    // by this writer, fails to match.
    const QRegularExpression whole(QStringLiteral("^F file:///w(\\d+)-a,file:///w\\1-b$"));
    int previous = -1;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = whole.match(line);
        ASSERT_TRUE(match.hasMatch()) << "torn or foreign entry: " << line.toStdString();
        const int index = match.captured(1).toInt();
        // Indices must strictly rise across takes: a list handed over twice would repeat an index,
        // and lists taken out of order would fall back.
        EXPECT_GT(index, previous) << "a list was taken twice or out of order";
        previous = index;
    }
    // The last list, index 199, must reach either the reader or the final take here.
    EXPECT_EQ(previous, rounds - 1) << "the last list written was lost";
}

} // namespace

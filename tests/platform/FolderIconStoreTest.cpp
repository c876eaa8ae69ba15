/*
 * Checks FolderIconStore, which keeps icon PNGs in a directory of its own under names built from a
 * folder's path and the PNG's content. fileName derives a name, filePath gives its full path,
 * store writes the bytes, and removeFilesExcept deletes a folder's files except those it is told
 * to keep. The cases check that removal notices files added, removed or recreated by others, that
 * it works from several threads on one store, that an unwritable directory fails, and that
 * lockFolder lets one taker hold a folder at a time.
 */
#include "platform/FolderIconStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace pigmo;

namespace {

// Each case has a store of its own over the program's directory in the test's scratch home.
class FolderIconStoreTest : public ::testing::Test {
protected:
    FolderIconStore store;
};

TEST_F(FolderIconStoreTest, NamesShareAFolderPrefixAndDifferByContent)
{
    // The part before the first '-' depends on the folder alone, ignoring a trailing slash; the
    // rest follows the content, so a and b share that prefix while a and c do not.
    const QString a = FolderIconStore::fileName(QStringLiteral("/home/u/A"), "one");
    EXPECT_EQ(a, FolderIconStore::fileName(QStringLiteral("/home/u/A/"), "one")) << "paths are compared clean";
    const QString b = FolderIconStore::fileName(QStringLiteral("/home/u/A"), "two");
    const QString c = FolderIconStore::fileName(QStringLiteral("/home/u/B"), "one");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.section(u'-', 0, 0), b.section(u'-', 0, 0));
    EXPECT_NE(a.section(u'-', 0, 0), c.section(u'-', 0, 0));
    EXPECT_TRUE(a.endsWith(QStringLiteral(".png")));
}

// A PNG's content is hashed once however often it is named; the name still follows the content of every
// buffer: a copy changed after the original was named, and bytes over a buffer the caller changes.
TEST_F(FolderIconStoreTest, NamesFollowTheContentOfEveryBufferNamedAgain)
{
    const QString folder = QStringLiteral("/home/u/A");
    const QByteArray png(4096, 'a');
    // Naming the same bytes twice gives the same name, a changed copy gives another, and a deep
    // copy of that changed copy gives the changed copy's name.
    const QString named = store.filePath(folder, png);
    EXPECT_EQ(store.filePath(folder, png), named);
    QByteArray changed = png;
    changed[0] = 'b';
    EXPECT_NE(store.filePath(folder, changed), named);
    EXPECT_EQ(store.filePath(folder, changed), store.filePath(folder, QByteArray(changed)));

    std::vector<char> buffer(4096, 'a');
    // fromRawData wraps the vector's memory without copying it, so after buffer[0] changes, the
    // same address must yield the changed content's name and never a name remembered from before.
    const QString raw = store.filePath(folder, QByteArray::fromRawData(buffer.data(), 4096));
    EXPECT_EQ(raw, named);
    buffer[0] = 'b';
    EXPECT_EQ(store.filePath(folder, QByteArray::fromRawData(buffer.data(), 4096)), store.filePath(folder, changed));
}

TEST_F(FolderIconStoreTest, StoreWritesAndRemoveKeepsOnlyWhatIsNamed)
{
    // Two contents for /f and the same content for /g make three separate files.
    const Result<QString> first = store.store(QStringLiteral("/f"), "first");
    const Result<QString> second = store.store(QStringLiteral("/f"), "second");
    const Result<QString> other = store.store(QStringLiteral("/g"), "first");
    ASSERT_TRUE(first && second && other);
    QFile file(*first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("first"));

    // Keeping second deletes first; the /g file shares its content but carries another folder's
    // prefix, so it stays.
    store.removeFilesExcept(QStringLiteral("/f"), {*second});
    EXPECT_FALSE(QFileInfo::exists(*first));
    EXPECT_TRUE(QFileInfo::exists(*second));
    EXPECT_TRUE(QFileInfo::exists(*other)) << "another folder's file is never touched";
    // An empty keep list deletes every file of /f.
    store.removeFilesExcept(QStringLiteral("/f"), {});
    EXPECT_FALSE(QFileInfo::exists(*second));
}

TEST_F(FolderIconStoreTest, FilesWrittenByAnotherProgramAreSeenOnTheNextRemoval)
{
    const Result<QString> kept = store.store(QStringLiteral("/f"), "kept");
    ASSERT_TRUE(kept);
    store.removeFilesExcept(QStringLiteral("/f"), {*kept}); // the store has been listed now

    // Another Pigmo 2 (or an older run) adds files of the same folder behind this one's back.
    const QString foreign = store.directory() + u'/' + FolderIconStore::fileName(QStringLiteral("/f"), "x");
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const Result<QString> own = store.store(QStringLiteral("/f"), "own");
    ASSERT_TRUE(own);

    // Both the foreign file and the file stored after the listing must go, leaving only kept.
    store.removeFilesExcept(QStringLiteral("/f"), {*kept});
    EXPECT_FALSE(QFileInfo::exists(foreign));
    EXPECT_FALSE(QFileInfo::exists(*own));
    EXPECT_TRUE(QFileInfo::exists(*kept));
}

TEST_F(FolderIconStoreTest, ManyFoldersEachKeepOnlyTheirNewestFile)
{
    QStringList newest;
    // Three rounds over 50 folders, each keeping only its latest file; contents such as "207" for
    // round 2, folder 7 never repeat, so the 50 survivors must be exactly round 2's names.
    for (int round = 0; round < 3; ++round) {
        newest.clear();
        for (int n = 0; n < 50; ++n) {
            const QString folder = QStringLiteral("/many/%1").arg(n);
            const Result<QString> stored = store.store(folder, QByteArray::number(round * 100 + n));
            ASSERT_TRUE(stored);
            store.removeFilesExcept(folder, {*stored});
            newest.append(QFileInfo(*stored).fileName());
        }
    }
    QStringList present = QDir(store.directory()).entryList(QDir::Files);
    present.sort();
    newest.sort();
    EXPECT_EQ(present, newest);
}

TEST_F(FolderIconStoreTest, FilesRemovedOrADirectoryMadeAgainBehindTheStoresBackAreFollowed)
{
    const Result<QString> first = store.store(QStringLiteral("/h"), "first");
    ASSERT_TRUE(first);
    store.removeFilesExcept(QStringLiteral("/h"), {*first}); // listed now
    // A listed file vanishes; the next removal must cope, and a later store must still succeed.
    ASSERT_TRUE(QFile::remove(*first)) << "someone removes a listed file";
    store.removeFilesExcept(QStringLiteral("/h"), {});
    const Result<QString> second = store.store(QStringLiteral("/h"), "second");
    ASSERT_TRUE(second);

    // The whole directory goes and comes back with a file of the folder in it.
    ASSERT_TRUE(QDir(store.directory()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(store.directory()));
    // The recreated directory holds only a foreign /h file, since second's file went with the old
    // directory; removal must delete it and leave the directory empty.
    const QString foreign = store.directory() + u'/' + FolderIconStore::fileName(QStringLiteral("/h"), "x");
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    store.removeFilesExcept(QStringLiteral("/h"), {});
    EXPECT_FALSE(QFileInfo::exists(foreign));
    EXPECT_TRUE(QDir(store.directory()).isEmpty());
}

TEST_F(FolderIconStoreTest, FoldersChangedOnSeveralThreadsAtOnceEachKeepOnlyTheirNewestFile)
{
    // Eight threads share one store, each over its own 25 folders and its own list, so the lists
    // need no locking; a failed store is skipped but then shows up as a short expected count.
    constexpr int threads = 8;
    constexpr int foldersPerThread = 25;
    std::vector<QStringList> newest(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([this, t, &newest] {
            for (int round = 0; round < 3; ++round) {
                newest[size_t(t)].clear();
                for (int n = 0; n < foldersPerThread; ++n) {
                    const QString folder = QStringLiteral("/threads/%1/%2").arg(t).arg(n);
                    const Result<QString> stored = store.store(folder, QByteArray::number(round));
                    if (!stored)
                        continue;
                    store.removeFilesExcept(folder, {*stored});
                    newest[size_t(t)].append(QFileInfo(*stored).fileName());
                }
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    QStringList expected;
    for (const QStringList& names : newest)
        expected += names;
    QStringList present = QDir(store.directory()).entryList(QDir::Files);
    present.sort();
    expected.sort();
    EXPECT_EQ(expected.size(), threads * foldersPerThread);
    EXPECT_EQ(present, expected);
}

TEST_F(FolderIconStoreTest, UnwritableStoreFails)
{
    // A regular file stands where the store's directory should be, so store must fail with a
    // message.
    const QString parent = store.directory().section(u'/', 0, -2);
    QDir().mkpath(parent);
    QFile blocker(store.directory());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << "a file where the directory should be";
    blocker.close();
    const Result<QString> stored = store.store(QStringLiteral("/f"), "x");
    EXPECT_FALSE(stored);
    EXPECT_FALSE(stored.error().isEmpty());
}

} // namespace

// One folder's lock is held by one taker at a time, also within a process; another folder's lock file is
// another, and a lock file that is not this user's regular file is refused at once, saying what to remove.
TEST_F(FolderIconStoreTest, AFolderLockExcludesOtherTakersAndRefusesALockFileItCannotTrust)
{
    using namespace std::chrono_literals;
    const QString folder = QStringLiteral("/home/u/Locked");
    // held keeps the lock until reset; meanwhile a second taker gives up after 50 ms with the
    // message below, and once released the lock is taken again and let go at once.
    std::optional<FolderIconStore::FolderLock> held(store.lockFolder(folder).value());
    EXPECT_EQ(store.lockFolder(folder, 50ms).error(), QStringLiteral("another process is changing its icon"));
    held.reset();
    EXPECT_TRUE(store.lockFolder(folder, 50ms));

    // The lock file is gone once let go; the one taken is the one a FIFO now stands in the place of.
    const QDir locks(store.directory() + QStringLiteral("/.locks"));
    // No lock file is left once every lock is let go.
    const QStringList lockFiles = locks.entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_TRUE(lockFiles.isEmpty());
    QString lockFile;
    {
        // While held, exactly one lock file exists; its path is kept for the FIFO placed there
        // next.
        const auto taken = store.lockFolder(folder, 50ms);
        ASSERT_TRUE(taken);
        ASSERT_EQ(locks.entryList(QDir::Files | QDir::Hidden).size(), 1);
        lockFile = locks.filePath(locks.entryList(QDir::Files | QDir::Hidden).first());
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(lockFile).constData(), 0600), 0);
    const Result<FolderIconStore::FolderLock> refused = store.lockFolder(folder, 50ms);
    EXPECT_FALSE(refused);
    // The refusal must begin with the lock file's path so the user knows what to remove.
    EXPECT_TRUE(refused.error().startsWith(lockFile)) << refused.error().toStdString();
    ASSERT_TRUE(QFile::remove(lockFile));
    // Only root can hand a file to uid 65534, so a lock file owned by another user is checked only
    // then.
    if (::geteuid() == 0) {
        QFile(lockFile).open(QIODevice::WriteOnly);
        ASSERT_EQ(::chown(QFile::encodeName(lockFile).constData(), 65534, 65534), 0);
        EXPECT_FALSE(store.lockFolder(folder, 50ms)) << "another user's lock file";
        ASSERT_TRUE(QFile::remove(lockFile));
    }
}

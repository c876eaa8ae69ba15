/*
 * Exercises ColorizationHistoryStore, which keeps a chronological log file and a folder-styles
 * file in one storage directory, through its record, removal, batch, loading and writing calls.
 * Each test arranges file bytes with put, drives one or more stores, sometimes in forked children
 * that stand for other running instances, then checks both the store's in-memory views and the
 * bytes on disk, read back through contents and logOnDisk. Unreadable files are expected to be
 * moved aside as '.corrupt-' copies, which corruptCopies lists, and messages are counted through
 * the fixture's LogCapture member.
 */
#include "storage/ColorizationHistoryStore.h"

#include "base/FileLock.h"
#include "storage/ExtendedAttributesManager.h"
#include "support/FileSystem.h"
#include "support/FullDisk.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

using namespace pigmo;

namespace {

// Builds a style whose other fields are fixed, so two styles differ only by the hue passed in and
// tests can tell entries apart by that number alone.
ColorizationData styleWithHue(double hue)
{
    return ColorizationData{HSL{hue, 100, 50}, 0.6, std::nullopt, 170, IconStyle::vibrant()};
}

// Fixture giving paths into the store's storage directory and helpers to write, read and list
// files there; every test reads and writes the same directory the store itself uses.
class ColorizationHistoryStoreTest : public ::testing::Test {
protected:
    static QString directory()
    {
        // Expected storage directory: the generic writable data location plus the program's
        // folder; the first test checks the store reports exactly this path.
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/io.velmar.pigmo2";
    }
    static QString file(const QString& name) { return directory() + "/" + name; }
    static QByteArray contents(const QString& name)
    {
        QFile f(file(name));
        // A file that cannot be opened reads as a marker text rather than as empty bytes, so
        // comparing against an empty or expected content cannot pass by accident when the file is
        // absent.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void put(const QString& name, const QByteArray& bytes)
    {
        // The directory may not exist yet in a fresh test, so it is created before the file is
        // opened.
        QDir().mkpath(directory());
        QFile f(file(name));
        // ASSERT inside a void helper only returns from put; the calling test goes on, and a
        // failed open shows as this failure plus later mismatches.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QList<HistoryLogEntry> logOnDisk()
    {
        // Decodes with the same file type the store uses; a decode failure is reported with its
        // error text and yields an empty list, so callers can still compare sizes and paths.
        auto entries = HistoryLogFile::decode(contents(HistoryLogFile::name));
        EXPECT_TRUE(entries) << entries.error().toStdString();
        return entries ? *entries : QList<HistoryLogEntry>{};
    }
    // Holds the entries and the exact bytes written for both files, so a test can compare later
    // file contents with the old text byte for byte.
    struct LongHistory;
    // Both files of a history of `count` folders, as another run of the program would have left them.
    static LongHistory putLongHistory(int count);
    static QStringList corruptCopies(const QString& name)
    {
        // Copies moved aside are named after the file with a '.corrupt-' suffix followed by a
        // stamp; matching only that prefix counts them without counting the live file.
        return QDir(directory()).entryList({name + ".corrupt-*"}, QDir::Files);
    }

    // Captures the messages the store logs, so tests can count each error or notice by its leading
    // text.
    test::LogCapture log;
};

} // namespace

// Without loading the log, record still appends to the file but leaves the in-memory log empty;
// only the files change.
TEST_F(ColorizationHistoryStoreTest, RecordingBeforeLoadingTouchesOnlyTheFiles)
{
    ColorizationHistoryStore store;
    EXPECT_EQ(store.storageDirectory(), directory());
    store.record("/a/x", styleWithHue(10));
    store.record("/a/x", styleWithHue(20));

    EXPECT_TRUE(store.chronologicalLog().isEmpty());
    const QList<HistoryLogEntry> entries = logOnDisk();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].data, styleWithHue(10));
    EXPECT_EQ(entries[1].data, styleWithHue(20));
    // The written timestamp is in whole seconds with a 'Z' suffix, as the pattern requires;
    // fractional seconds or an offset would fail it.
    EXPECT_TRUE(QRegularExpression(R"("timestamp":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ")")
                    .match(QString::fromUtf8(contents(HistoryLogFile::name)))
                    .hasMatch());
    // A new store reads the styles file on construction, so this checks what reached disk: one
    // member per folder, holding the later of the two styles.
    EXPECT_EQ(ColorizationHistoryStore().folderStyles(), (QMap<QString, ColorizationData>{{"/a/x", styleWithHue(20)}}));
    EXPECT_TRUE(store.written());
    // Both records count as written, though only one style survives in the styles file.
    EXPECT_EQ(store.writtenRecordCount(), 2u);
}

TEST_F(ColorizationHistoryStoreTest, RecordingAfterLoadingKeepsMemoryAndFileInStep)
{
    ColorizationHistoryStore store;
    store.record("/a/x", styleWithHue(10));
    // Loading after a record reads that one entry back from the file into memory.
    store.loadChronologicalLog();
    EXPECT_EQ(store.chronologicalLog().size(), 1);

    // Once the log is loaded, each record emits each of the two signals once and updates memory
    // and file together.
    QSignalSpy logChanged(&store, &ColorizationHistoryStore::chronologicalLogChanged);
    QSignalSpy stylesChanged(&store, &ColorizationHistoryStore::folderStylesChanged);
    store.record("/a/y", styleWithHue(30));
    EXPECT_EQ(logChanged.count(), 1);
    EXPECT_EQ(stylesChanged.count(), 1);
    ASSERT_EQ(store.chronologicalLog().size(), 2);
    EXPECT_EQ(logOnDisk(), store.chronologicalLog());
    EXPECT_EQ(store.folderStyles().size(), 2);
}

TEST_F(ColorizationHistoryStoreTest, LoadingMissingOrEmptyFiles)
{
    ColorizationHistoryStore store;
    store.loadChronologicalLog();
    EXPECT_TRUE(store.chronologicalLogLoaded());
    EXPECT_TRUE(store.chronologicalLog().isEmpty());
    // Loading missing files creates nothing at all in the directory.
    EXPECT_TRUE(QDir(directory()).entryList(QDir::Files).isEmpty()) << "nothing written for nothing";

    // An empty JSON array and an empty object are valid files, so loading them leaves both views
    // empty and moves nothing aside.
    put(HistoryLogFile::name, "[]");
    put(FolderStylesFile::name, "{}");
    ColorizationHistoryStore second;
    second.loadChronologicalLog();
    EXPECT_TRUE(second.chronologicalLog().isEmpty());
    EXPECT_TRUE(second.folderStyles().isEmpty());
    EXPECT_TRUE(corruptCopies(HistoryLogFile::name).isEmpty());
    EXPECT_TRUE(corruptCopies(FolderStylesFile::name).isEmpty());
}

TEST_F(ColorizationHistoryStoreTest, SavingBetweenMembersReadSideBySideKeepsEveryOtherMemberAsItWas)
{
    // Five members whose hues are the character codes of the folder letters, so each member's
    // bytes differ and any reordering or change shows.
    QByteArray file = "{";
    for (const char* folder : {"/a", "/b", "/c", "/d", "/e"})
        file += json::quoted(QString::fromLatin1(folder)) + ':' + *json::encode(styleWithHue(folder[1])) + ',';
    // Replaces the trailing comma with the closing brace.
    file.back() = '}';
    put(FolderStylesFile::name, file);
    ColorizationHistoryStore store;
    // One batch with three records: one falling between two existing members, one replacing a
    // member, one after the last.
    store.beginBatch();
    store.record("/bb", styleWithHue(7)); // between two members that lay side by side
    store.record("/d", styleWithHue(8));  // in place of one
    store.record("/f", styleWithHue(9));  // after the last
    store.endBatch();

    // The expected text keeps members in path order: '/bb' sorts after '/b' and before '/c', '/d'
    // keeps its place with hue 8, and '/f' follows '/e'; every other member keeps its old bytes.
    QByteArray expected = "{";
    const QList<std::pair<const char*, double>> members = {{"/a", 'a'}, {"/b", 'b'}, {"/bb", 7}, {"/c", 'c'},
                                                           {"/d", 8},   {"/e", 'e'}, {"/f", 9}};
    for (const auto& [folder, hue] : members)
        expected += json::quoted(QString::fromLatin1(folder)) + ':' + *json::encode(styleWithHue(hue)) + ',';
    expected.back() = '}';
    EXPECT_EQ(contents(FolderStylesFile::name), expected);
}

TEST_F(ColorizationHistoryStoreTest, UnreadableLogIsMovedAsideOnLoadingAndANewOneStarted)
{
    // Valid JSON whose timestamp carries fractional seconds, unlike the whole-second form the
    // store writes; the test expects the whole log refused on loading.
    const QByteArray fractional =
        R"([{"folderPath":"\/old","data":{"color":{"hue":1,"saturation":2,"lightness":3},"intensity":1,)"
        R"("iconStyle":{"type":"vibrant"}},"timestamp":"2025-03-01T09:30:00.250Z"}])";
    put(HistoryLogFile::name, fractional);
    ColorizationHistoryStore store;
    store.loadChronologicalLog();
    EXPECT_TRUE(store.chronologicalLogLoaded());
    EXPECT_TRUE(store.chronologicalLog().isEmpty());
    // One error for the load, and the log still counts as loaded, with nothing in it.
    EXPECT_EQ(log.count("Error loading chronological log: "), 1);
    const QStringList copies = corruptCopies(HistoryLogFile::name);
    ASSERT_EQ(copies.size(), 1);
    // The copy is named after the file, then '.corrupt-', then a UTC stamp of eight digits, 'T',
    // six digits and 'Z'.
    EXPECT_TRUE(QRegularExpression(R"(^history_log\.json\.corrupt-\d{8}T\d{6}Z$)").match(copies[0]).hasMatch());
    // The notice names the full path of the copy, so the user can find the old text.
    EXPECT_EQ(log.count("Moved unreadable history_log.json aside to " + file(copies[0])), 1);
    // The copy holds the refused text unchanged.
    EXPECT_EQ(contents(copies[0]), fractional);

    // After the move a record starts a fresh log, and memory and file agree on its single entry.
    store.record("/new", styleWithHue(5));
    EXPECT_EQ(logOnDisk(), store.chronologicalLog());
    EXPECT_EQ(store.chronologicalLog().size(), 1);
}

TEST_F(ColorizationHistoryStoreTest, UnreadableLogBeforeLoadingIsPreservedAndTheEntryKept)
{
    put(HistoryLogFile::name, "not json");
    ColorizationHistoryStore store;
    // Record without loading still has to read the existing log to append to it; finding it
    // unreadable, it moves it aside and writes a log of just the new entry.
    store.record("/a/x", styleWithHue(10));
    EXPECT_EQ(log.count("Error appending to chronological log: "), 1);
    EXPECT_EQ(log.count("Moved unreadable history_log.json aside to "), 1);
    EXPECT_EQ(contents(corruptCopies(HistoryLogFile::name).value(0)), "not json");
    EXPECT_EQ(logOnDisk().size(), 1);
    // The style still reaches the styles file, so a later store sees it.
    EXPECT_EQ(ColorizationHistoryStore().folderStyles().value("/a/x"), styleWithHue(10));
}

TEST_F(ColorizationHistoryStoreTest, UnreadableStylesAreMovedAsideAndTheStoreStartsEmpty)
{
    // A style missing required members makes the whole styles file unreadable on construction.
    put(FolderStylesFile::name, R"({"/a":{"color":{"hue":1}}})");
    ColorizationHistoryStore store;
    EXPECT_TRUE(store.folderStyles().isEmpty());
    EXPECT_EQ(log.count("Error loading folder styles: "), 1);
    EXPECT_EQ(log.count("Moved unreadable folder_styles.json aside to "), 1);
    // The record writes a new styles file holding only '/b', after the refused text was kept
    // aside.
    store.record("/b", styleWithHue(1));
    EXPECT_EQ(contents(corruptCopies(FolderStylesFile::name).value(0)), R"({"/a":{"color":{"hue":1}}})");
    EXPECT_EQ(ColorizationHistoryStore().folderStyles().keys(), QStringList{"/b"});
}

TEST_F(ColorizationHistoryStoreTest, FilesNestedTooDeepAreMovedAsideByteForByte)
{
    // Arrays nested a hundred thousand levels deep; the test expects the log treated as unreadable
    // and moved aside unchanged.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    // Each '{' becomes '{"x":', so the styles nest objects a hundred thousand deep around the
    // value 1.
    const QByteArray deepStyles =
        "{\"/a\":" + QByteArray(100000, '{').replace("{", "{\"x\":") + "1" + QByteArray(100000, '}') + "}";
    put(FolderStylesFile::name, deepStyles);
    put(HistoryLogFile::name, deep);
    ColorizationHistoryStore store;
    EXPECT_TRUE(store.folderStyles().isEmpty());
    store.loadChronologicalLog();
    EXPECT_TRUE(store.chronologicalLog().isEmpty());
    EXPECT_EQ(log.count("Error loading folder styles: "), 1);
    EXPECT_EQ(log.count("Error loading chronological log: "), 1);
    EXPECT_EQ(contents(corruptCopies(FolderStylesFile::name).value(0)), deepStyles);
    EXPECT_EQ(contents(corruptCopies(HistoryLogFile::name).value(0)), deep);
}

TEST_F(ColorizationHistoryStoreTest, DeepLogBeforeLoadingIsMovedAsideOnAppending)
{
    // Only opening brackets: both deep and unterminated.
    const QByteArray deep = QByteArray(100000, '[');
    put(HistoryLogFile::name, deep);
    ColorizationHistoryStore store;
    // The first append finds the log unreadable, moves it aside and writes a log of one entry.
    store.record("/a", styleWithHue(1));
    EXPECT_EQ(contents(corruptCopies(HistoryLogFile::name).value(0)), deep);
    EXPECT_EQ(logOnDisk().size(), 1);
}

TEST_F(ColorizationHistoryStoreTest, AnEntryBeyondYear9999InUtcMakesTheLogUnreadableAsItIs)
{
    // The local time falls in the final hour of the last day the four-digit year form can hold; at
    // offset -01:00 the UTC instant is 00:30 of the following day, past that form, so the test
    // expects the log refused.
    const QByteArray beyond =
        R"([{"folderPath":"\/old","data":{"color":{"hue":1,"saturation":2,"lightness":3},"intensity":1,)"
        R"("iconStyle":{"type":"vibrant"}},"timestamp":"9999-12-31T23:30:00-01:00"}])";
    put(HistoryLogFile::name, beyond);
    ColorizationHistoryStore store;
    store.loadChronologicalLog();
    EXPECT_TRUE(store.chronologicalLog().isEmpty());
    EXPECT_EQ(contents(corruptCopies(HistoryLogFile::name).value(0)), beyond);
    // Two later records go to the new log; a single copy shows the second append found the new log
    // readable and moved nothing more aside.
    store.record("/new", styleWithHue(2));
    store.record("/newer", styleWithHue(3));
    EXPECT_EQ(logOnDisk().size(), 2) << "the appends after it keep the new log";
    EXPECT_EQ(corruptCopies(HistoryLogFile::name).size(), 1);
}

TEST_F(ColorizationHistoryStoreTest, NonFiniteStyleIsRefusedWhole)
{
    ColorizationHistoryStore store;
    store.loadChronologicalLog();
    // An infinite hue is refused before anything changes: no log entry, no style, no file, and one
    // message naming the folder.
    store.record("/a", styleWithHue(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(log.count("Error recording history for /a: the style holds a non-finite number."), 1);
    EXPECT_TRUE(store.chronologicalLog().isEmpty());
    EXPECT_TRUE(store.folderStyles().isEmpty());
    EXPECT_TRUE(QDir(directory()).entryList(QDir::Files).isEmpty());
    // The refusal leaves no state behind, so the next record writes normally.
    store.record("/b", styleWithHue(1));
    EXPECT_EQ(logOnDisk().size(), 1) << "a refused style never blocks the next save";
}

TEST_F(ColorizationHistoryStoreTest, StyleTooLargeForTheAttributeLivesInTheHistory)
{
    // A real folder inside a temporary directory, since user extended attributes need a file
    // system that supports them; otherwise the test is skipped.
    QTemporaryDir folders;
    const QString folder = folders.filePath("Holiday pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    if (!test::userAttributesSupported(folder))
        GTEST_SKIP() << "the file system of " << folder.toStdString() << " refuses user attributes";
    ColorizationData custom = styleWithHue(40);
    // A custom icon carrying 20 * 1024 = 20480 bytes of image data, more than the attribute write
    // accepts, as the next check shows.
    custom.icon = Icon{{}, {}, {}, Icon::customName, QByteArray(20 * 1024, '\x42')};

    EXPECT_FALSE(ExtendedAttributesManager{}.writeSettings(custom, folder)); // beyond the attribute's space
    // Record still succeeds, so the style lives in the store's files even though no attribute
    // holds it.
    ColorizationHistoryStore().record(folder, custom);

    EXPECT_EQ(ExtendedAttributesManager{}.readSettings(folder), std::nullopt);
    ColorizationHistoryStore reloaded;
    EXPECT_EQ(reloaded.folderStyles().value(folder), custom);
    reloaded.loadChronologicalLog();
    // Both the styles file and the log hold the full custom style, image bytes included.
    EXPECT_EQ(reloaded.chronologicalLog().value(0).data, custom);
}

TEST_F(ColorizationHistoryStoreTest, AppendWaitsForAnotherProcessWriting)
{
    ColorizationHistoryStore store;
    store.record("/first", styleWithHue(1));
    // The pipe lets the child tell the parent it holds the lock before the parent records.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) { // another instance: appends slowly while holding the lock
        // The child takes the lock file in the storage directory, waiting up to five seconds, then
        // reports it is ready.
        FileLock lock = FileLock::take(directory() + "/.history.lock", std::chrono::seconds(5));
        ::write(ready[1], "1", 1);
        // Reads the log, sleeps 300 ms while holding the lock, then writes with its own entry
        // added; a parent that appended during the sleep would be overwritten and its entry lost.
        auto entries = *HistoryLogFile::decode(contents(HistoryLogFile::name));
        ::usleep(300 * 1000);
        entries.append(HistoryLogEntry{"/other", styleWithHue(2), historyTimestampNow()});
        QFile f(file(HistoryLogFile::name));
        const bool written = f.open(QIODevice::WriteOnly) && f.write(*HistoryLogFile::encode(entries)) > 0;
        f.close();
        ::_exit(written && lock.held() ? 0 : 1); // the lock goes with the process
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // The parent's append has to wait for the lock, so it reads the log only after the child's
    // write and adds after it.
    store.record("/mine", styleWithHue(3));
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QStringList paths;
    for (const HistoryLogEntry& entry : logOnDisk())
        paths.append(entry.folderPath);
    // The parent's two entries surround the child's, in the order the writes happened.
    EXPECT_EQ(paths, (QStringList{"/first", "/other", "/mine"}));
}

TEST_F(ColorizationHistoryStoreTest, RemovingAStyleIsWrittenAsARecordIs)
{
    ColorizationHistoryStore store;
    store.record("/a", styleWithHue(1));
    store.record("/b", styleWithHue(2));
    QSignalSpy stylesChanged(&store, &ColorizationHistoryStore::folderStylesChanged);
    // Outside a batch a removal rewrites the styles file at once, leaving only '/b'.
    store.removeFolderStyle("/a");
    EXPECT_EQ(contents(FolderStylesFile::name), '{' + json::quoted("/b") + ':' + *json::encode(styleWithHue(2)) + '}');
    // Removing a folder with no style changes nothing and emits no signal, so the count stays at
    // one.
    store.removeFolderStyle("/never");
    EXPECT_EQ(stylesChanged.count(), 1);
    store.beginBatch();
    // Inside a batch the memory changes at once but the file waits for endBatch.
    store.removeFolderStyle("/b");
    EXPECT_EQ(store.folderStyles().keys(), QStringList());
    EXPECT_EQ(ColorizationHistoryStore().folderStyles().keys(), QStringList{"/b"}) << "not before the batch ends";
    store.endBatch();
    EXPECT_EQ(contents(FolderStylesFile::name), "{}");
    // Removals never touch the log: it still holds the two records.
    EXPECT_EQ(logOnDisk().size(), 2) << "a removal is no entry of the log";
}

TEST_F(ColorizationHistoryStoreTest, TheLogLoadsOffTheCallingThreadAndIsPublishedOnce)
{
    // Starts from an empty directory so the log holds only the two entries written next.
    QDir(directory()).removeRecursively();
    {
        ColorizationHistoryStore writer;
        writer.record("/a", styleWithHue(10));
        writer.record("/b", styleWithHue(20));
    }
    // Clears the writer's messages so only the background load's are seen.
    log.clear();
    ColorizationHistoryStore store;
    QSignalSpy published(&store, &ColorizationHistoryStore::chronologicalLogChanged);
    store.loadChronologicalLogInBackground();
    EXPECT_FALSE(store.chronologicalLogLoaded()); // nothing was read on this thread
    EXPECT_TRUE(store.isLoadingChronologicalLog());
    // A second request while a load runs starts nothing new; the signal count below stays one.
    store.loadChronologicalLogInBackground(); // a second request joins the first
    ASSERT_TRUE(published.wait(5000));
    EXPECT_TRUE(store.chronologicalLogLoaded());
    EXPECT_FALSE(store.isLoadingChronologicalLog());
    EXPECT_EQ(store.chronologicalLog(), logOnDisk());
    EXPECT_EQ(store.chronologicalLog().size(), 2);
    // Once loaded, a further request neither loads again nor emits the signal again.
    store.loadChronologicalLogInBackground(); // loaded: nothing more
    EXPECT_FALSE(store.isLoadingChronologicalLog());
    EXPECT_EQ(published.count(), 1);
}

TEST_F(ColorizationHistoryStoreTest, AnEntryRecordedWhileTheLogLoadsInTheBackgroundIsKept)
{
    QDir(directory()).removeRecursively();
    {
        ColorizationHistoryStore writer;
        writer.record("/a", styleWithHue(10));
    }
    ColorizationHistoryStore store;
    store.loadChronologicalLogInBackground();
    // A record made before the background load finishes must still appear in the published log, in
    // order, and match the file.
    store.record("/b", styleWithHue(20)); // while the file may be being read
    QSignalSpy published(&store, &ColorizationHistoryStore::chronologicalLogChanged);
    // Waits on the loaded state rather than a signal, with a five-second limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return store.chronologicalLogLoaded(); }, 5000));
    EXPECT_EQ(store.chronologicalLog().size(), 2);
    EXPECT_EQ(store.chronologicalLog(), logOnDisk());
    store.record("/c", styleWithHue(30));
    EXPECT_EQ(store.chronologicalLog().size(), 3);
    EXPECT_EQ(store.chronologicalLog(), logOnDisk());
}

TEST_F(ColorizationHistoryStoreTest, AnUnreadableLogLoadedInTheBackgroundIsMovedAside)
{
    QDir(directory()).removeRecursively();
    // A truncated array: the off-thread load treats it as the foreground load does, moving it
    // aside and logging the error.
    put(HistoryLogFile::name, "[{ not json");
    ColorizationHistoryStore store;
    store.loadChronologicalLogInBackground();
    EXPECT_TRUE(QTest::qWaitFor([&] { return store.chronologicalLogLoaded(); }, 5000));
    EXPECT_TRUE(store.chronologicalLog().isEmpty());
    EXPECT_EQ(corruptCopies(HistoryLogFile::name).size(), 1);
    EXPECT_TRUE(log.contains("Error loading chronological log: "));
}

namespace {

// Folder paths in log order, for checking order without comparing styles or timestamps.
QStringList pathsOf(const QList<HistoryLogEntry>& entries)
{
    QStringList paths;
    for (const HistoryLogEntry& entry : entries)
        paths.append(entry.folderPath);
    return paths;
}

} // namespace

TEST_F(ColorizationHistoryStoreTest, BatchWritesBothFilesOnceWhenItEnds)
{
    // An earlier store writes one entry, so there are existing files the batch must leave
    // unchanged while it runs.
    ColorizationHistoryStore earlier;
    earlier.record("/a/first", styleWithHue(1));
    const QByteArray styledBefore = contents(FolderStylesFile::name);

    ColorizationHistoryStore store;
    store.beginBatch();
    // Batches nest: only the outer endBatch ends the batch.
    store.beginBatch(); // batches nest
    store.record("/a/z", styleWithHue(10));
    store.record("/a/b", styleWithHue(20));
    store.endBatch();
    // After the inner end this record is still inside the outer batch, and replaces the style of
    // '/a/z' in memory only.
    store.record("/a/z", styleWithHue(30));
    EXPECT_EQ(pathsOf(logOnDisk()), QStringList{"/a/first"}) << "nothing written while a batch runs";
    EXPECT_EQ(contents(FolderStylesFile::name), styledBefore);
    EXPECT_EQ(store.folderStyles().value("/a/z"), styleWithHue(30));

    store.endBatch();
    // The log keeps all four entries in record order, including both for '/a/z'.
    EXPECT_EQ(pathsOf(logOnDisk()), (QStringList{"/a/first", "/a/z", "/a/b", "/a/z"}));
    // The styles file: members in path order, each in the style's own compact form.
    QByteArrayList expected;
    // Styles are sorted by path, '/a/b', '/a/first', '/a/z', and '/a/z' carries the later hue, 30.
    for (const auto& [path, hue] : {std::pair{"/a/b", 20}, {"/a/first", 1}, {"/a/z", 30}})
        expected.append(json::quoted(QString::fromLatin1(path)) + ':' + *json::encode(styleWithHue(hue)));
    EXPECT_EQ(contents(FolderStylesFile::name), '{' + expected.join(',') + '}');
    EXPECT_EQ(ColorizationHistoryStore().folderStyles(), store.folderStyles());
    EXPECT_TRUE(store.written());
}

TEST_F(ColorizationHistoryStoreTest, BatchEndedInTheBackgroundKeepsTheOrderOfEveryLaterWrite)
{
    ColorizationHistoryStore store;
    {
        // The scoped batch ends when the block closes; the comment below says the writer thread
        // then writes it.
        const ColorizationHistoryStore::ScopedBatch batch(store);
        store.record("/bg/1", styleWithHue(1));
        store.record("/bg/2", styleWithHue(2));
    }                                        // written by the writer thread
    store.record("/after", styleWithHue(3)); // waits for that write, then appends
    EXPECT_EQ(pathsOf(logOnDisk()), (QStringList{"/bg/1", "/bg/2", "/after"}));
    EXPECT_EQ(ColorizationHistoryStore().folderStyles(), store.folderStyles());

    // With the log loaded, a batch ended in the background writes the whole log; waitForWrites
    // makes the checks below see the finished file.
    store.loadChronologicalLog();
    store.beginBatch();
    store.record("/bg/3", styleWithHue(4));
    store.endBatch(ColorizationHistoryStore::Write::inBackground);
    store.waitForWrites();
    EXPECT_EQ(logOnDisk(), store.chronologicalLog()) << "a loaded log is written whole";
    EXPECT_EQ(ColorizationHistoryStore().folderStyles().value("/bg/3"), styleWithHue(4));
    EXPECT_TRUE(store.written());
}

TEST_F(ColorizationHistoryStoreTest, ABackgroundWriteThatFailsIsLoggedAndLaterWritesStillHappen)
{
    ColorizationHistoryStore store;
    QSignalSpy written(&store, &ColorizationHistoryStore::recordsWritten);
    store.record("/first", styleWithHue(1));
    EXPECT_EQ(store.writtenRecordCount(), 1u);
    // recordsWritten comes from the writer thread as a queued call, so posted events must be
    // delivered before the spy counts it.
    QCoreApplication::sendPostedEvents(&store); // the signal comes from the writer thread
    EXPECT_EQ(written.count(), 1);
    {
        // Write protection on the storage directory makes the batch's write fail; the test cannot
        // go on without it.
        const test::WriteProtection refused(store.storageDirectory());
        ASSERT_TRUE(refused.active());
        {
            const ColorizationHistoryStore::ScopedBatch batch(store);
            store.record("/refused", styleWithHue(2));
        }
        store.waitForWrites();
    }
    // One error for the styles file; the store reports the failure through written().
    EXPECT_EQ(log.count("Error saving folder styles: "), 1);
    EXPECT_FALSE(store.written());
    EXPECT_EQ(store.recordCount(), 2u);
    EXPECT_EQ(store.writtenRecordCount(), 1u) << "a failed write holds the count back";
    QCoreApplication::sendPostedEvents(&store);
    // No signal for the failed write.
    EXPECT_EQ(written.count(), 1);
    // With the directory writable again, the next record writes the refused entry as well,
    // bringing the written count from one to three.
    store.record("/later", styleWithHue(3));
    EXPECT_EQ(pathsOf(logOnDisk()), (QStringList{"/first", "/refused", "/later"})) << "kept and written again";
    EXPECT_TRUE(ColorizationHistoryStore().folderStyles().contains("/refused"));
    EXPECT_TRUE(store.written());
    EXPECT_EQ(store.writtenRecordCount(), 3u);
}

TEST_F(ColorizationHistoryStoreTest, AGuardOutlivingItsStoreEndsNothing)
{
    auto store = std::make_unique<ColorizationHistoryStore>();
    // The guard outlives the store: destroying the store while the batch is open drops what the
    // batch held, and the guard's later end does nothing.
    const ColorizationHistoryStore::ScopedBatch batch(*store);
    store->record("/kept", styleWithHue(1));
    store.reset(); // the batch is still open: what it held is lost, as when the program is killed
    EXPECT_FALSE(ColorizationHistoryStore().folderStyles().contains("/kept"));
}

TEST_F(ColorizationHistoryStoreTest, BatchKilledMidwayLosesAtMostTheLastInterval)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) { // styles a long batch and is killed before it ends
        // A manual clock in the child lets the test step past the batch's write interval without
        // waiting.
        test::ManualClock clock;
        ColorizationHistoryStore store(nullptr, clock);
        store.beginBatch();
        store.record("/batch/one", styleWithHue(1));
        // Half the interval now and another half after the second record make a full interval
        // since the first record, so a write of the first two falls due.
        clock.advance(ColorizationHistoryStore::batchWriteInterval / 2);
        store.record("/batch/two", styleWithHue(2));
        clock.advance(ColorizationHistoryStore::batchWriteInterval / 2); // the interval since the first record
        store.waitForWrites();
        store.record("/batch/three", styleWithHue(3));
        // One millisecond short of another full interval, so '/batch/three' is not yet due for
        // writing.
        clock.advance(ColorizationHistoryStore::batchWriteInterval - std::chrono::milliseconds(1));
        // Ensures any write that fell due has finished before the kill.
        store.waitForWrites();
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // SIGKILL runs no destructors and no pending batch end, as when the program itself is killed.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(pathsOf(logOnDisk()), (QStringList{"/batch/one", "/batch/two"}));
    // Both files hold the two records written at the interval, and neither holds the third.
    EXPECT_EQ(ColorizationHistoryStore().folderStyles().keys(), (QStringList{"/batch/one", "/batch/two"}));
}

// What a killed run styled is recorded once in each file, however far its own write went: a kill between the
// log's append and the styles' write leaves the log holding an entry the styles lack.
TEST_F(ColorizationHistoryStoreTest, RecordingWhatAKilledRunStyledCompletesBothFilesOnce)
{
    // Three entries as a killed run may leave them: in the log only, in both files, and in
    // neither.
    const HistoryLogEntry logged{"/killed/logged", styleWithHue(1), historyTimestampNow()};
    const HistoryLogEntry both{"/killed/both", styleWithHue(2), historyTimestampNow()};
    const HistoryLogEntry neither{"/killed/neither", styleWithHue(3), historyTimestampNow()};
    {
        ColorizationHistoryStore before;
        // Writes 'both' to both files in the ordinary way.
        before.record(both);
    }
    // The log now also holds 'logged', whose style was never written, as after a kill between the
    // two writes.
    put(HistoryLogFile::name, *HistoryLogFile::encode({both, logged}));

    ColorizationHistoryStore store;
    // Only 'neither' is missing from the log, so one entry is appended and 1 returned; 'logged' is
    // not logged twice, yet its style is completed.
    EXPECT_EQ(store.recordUnlogged({logged, both, neither}), 1);
    store.waitForWrites();
    // The log keeps its own order and adds only the missing entry at the end.
    EXPECT_EQ(logOnDisk(), (QList<HistoryLogEntry>{both, logged, neither}));
    const QMap<QString, ColorizationData> expected{
        {"/killed/both", styleWithHue(2)}, {"/killed/logged", styleWithHue(1)}, {"/killed/neither", styleWithHue(3)}};
    EXPECT_EQ(store.folderStyles(), expected);
    EXPECT_EQ(ColorizationHistoryStore().folderStyles(), expected);
}

TEST_F(ColorizationHistoryStoreTest, BatchKeepsWhatOthersWroteAndWhatTheLogLoadsMidway)
{
    ColorizationHistoryStore store;
    store.beginBatch();
    store.record("/mine/1", styleWithHue(1));
    // flush writes what the batch holds so far while the batch stays open.
    store.flush();
    ColorizationHistoryStore other; // another process, as far as the files go
    other.record("/other", styleWithHue(2));
    store.record("/mine/2", styleWithHue(3));
    store.flush();
    EXPECT_EQ(pathsOf(logOnDisk()), (QStringList{"/mine/1", "/other", "/mine/2"}));

    store.record("/mine/3", styleWithHue(4));
    store.loadChronologicalLog(); // the view opens: it reads the file, which then holds every entry
    EXPECT_EQ(pathsOf(store.chronologicalLog()), (QStringList{"/mine/1", "/other", "/mine/2", "/mine/3"}));
    store.record("/mine/4", styleWithHue(5));
    // '/mine/4' is still pending, so the file holds four entries until the batch ends.
    EXPECT_EQ(logOnDisk().size(), 4);
    store.endBatch();
    EXPECT_EQ(logOnDisk(), store.chronologicalLog());
    EXPECT_EQ(logOnDisk().size(), 5);
    // Styles from both stores, sorted by path, reach the file once the batch ends.
    EXPECT_EQ(ColorizationHistoryStore().folderStyles().keys(),
              (QStringList{"/mine/1", "/mine/2", "/mine/3", "/mine/4", "/other"}));
}

// A disk without room for the history's new text: both files stay as they were, byte for byte, the failure
// is said once for each and answered by `written()`, and the next write, once there is room, writes every
// entry and style kept meanwhile; the same with the log loaded.
TEST_F(ColorizationHistoryStoreTest, AFullDiskLeavesTheHistoryWholeAndWhatItHeldIsWrittenOnceThereIsRoom)
{
    // Limits the free space of the storage directory for this test.
    test::FullDisk disk(directory());
    ColorizationHistoryStore store;
    const auto recordBatch = [&store](int from, int count) {
        store.beginBatch();
        for (int n = from; n < from + count; ++n)
            store.record(QStringLiteral("/full/%1").arg(n, 2, 10, QChar(u'0')), styleWithHue(n));
        store.endBatch();
    };
    recordBatch(0, 20);
    const QByteArray oldLog = contents(HistoryLogFile::name);
    const QByteArray oldStyles = contents(FolderStylesFile::name);
    log.clear();
    disk.fill(4096); // less than either file's new text, which stays in one buffer
    recordBatch(20, 20);
    EXPECT_EQ(contents(HistoryLogFile::name), oldLog);
    EXPECT_EQ(contents(FolderStylesFile::name), oldStyles);
    // One error for each file, carrying the disk's own reason text.
    EXPECT_EQ(log.count("Error appending to chronological log: " + disk.reason()), 1);
    EXPECT_EQ(log.count("Error saving folder styles: " + disk.reason()), 1);
    const Result<void> written = store.written();
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), disk.reason());
    // All 40 styles stay in memory though only the first 20 reached disk.
    EXPECT_EQ(store.folderStyles().size(), 40) << "kept in memory";
    EXPECT_EQ(store.writtenRecordCount(), 20u) << "the failed write's records are not on disk";

    disk.empty();
    // Once there is room, one record writes everything kept: 20 + 20 + 1 = 41 entries, with
    // '/full/20' at index 20 right after the first batch.
    store.record("/full/after", styleWithHue(99));
    EXPECT_TRUE(store.written());
    EXPECT_EQ(store.writtenRecordCount(), 41u) << "the rewrite holds them";
    EXPECT_EQ(logOnDisk().size(), 41);
    EXPECT_EQ(logOnDisk().value(20).folderPath, "/full/20");
    EXPECT_EQ(ColorizationHistoryStore().folderStyles(), store.folderStyles());
    EXPECT_EQ(store.folderStyles().size(), 41);

    // The same cycle with the log loaded: the failed record stays out of the file until room
    // returns.
    store.loadChronologicalLog();
    disk.fill(4096);
    store.record("/full/loaded", styleWithHue(1));
    EXPECT_FALSE(store.written());
    EXPECT_EQ(logOnDisk().size(), 41);
    disk.empty();
    store.record("/full/last", styleWithHue(2));
    EXPECT_TRUE(store.written());
    EXPECT_EQ(logOnDisk(), store.chronologicalLog());
    // Entries from index 41 on are exactly the two later records, in order.
    EXPECT_EQ(pathsOf(logOnDisk().mid(41)), (QStringList{"/full/loaded", "/full/last"}));
    EXPECT_EQ(ColorizationHistoryStore().folderStyles(), store.folderStyles());
}

// The window holds the log loaded while another process appends: the window's next write keeps that
// entry (and the other's style), and loading again shows it.
TEST_F(ColorizationHistoryStoreTest, ALoadedLogKeepsWhatAnotherProcessAppendedSinceItWasRead)
{
    ColorizationHistoryStore window;
    window.record("/first", styleWithHue(1));
    window.loadChronologicalLog();
    // A second store writes between the window's writes, as another process would.
    ColorizationHistoryStore().record("/other", styleWithHue(2)); // another process, as far as the files go
    window.record("/mine", styleWithHue(3));
    EXPECT_EQ(pathsOf(logOnDisk()), (QStringList{"/first", "/other", "/mine"}));
    // The styles file holds all three folders, sorted by path.
    EXPECT_EQ(ColorizationHistoryStore().folderStyles().keys(), (QStringList{"/first", "/mine", "/other"}));
    // The window's own styles take in the other's style on its write.
    EXPECT_EQ(window.folderStyles().keys(), (QStringList{"/first", "/mine", "/other"}));
    window.record("/mine/2", styleWithHue(4));
    EXPECT_EQ(pathsOf(logOnDisk()), (QStringList{"/first", "/other", "/mine", "/mine/2"}));
    // Loading again reads the file, which the window's appends kept in step.
    window.loadChronologicalLog();
    EXPECT_EQ(window.chronologicalLog(), logOnDisk());
    window.record("/mine/3", styleWithHue(5));
    EXPECT_EQ(window.chronologicalLog(), logOnDisk());
}

// Two processes read the history, then record a style and remove the other's style of the round before at
// the same time, round after round: every style recorded stays, every style removed stays away, whichever
// writes last, and the log holds every entry.
TEST_F(ColorizationHistoryStoreTest, TwoProcessesWritingAtOnceKeepEachOthersStylesAndRemovals)
{
    constexpr int rounds = 5;
    // Folder name for one side and round; for example side 1 in round 2 gives '/side1/2'.
    const auto folder = [](int side, int round) { return QStringLiteral("/side%1/%2").arg(side).arg(round); };
    for (int round = 0; round < rounds; ++round) {
        int ready[2];
        int go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        pid_t children[2];
        for (int side = 0; side < 2; ++side) {
            children[side] = ::fork();
            ASSERT_GE(children[side], 0);
            if (children[side] == 0) {
                ColorizationHistoryStore store; // reads the styles file now
                char byte = 0;
                // Each child reports ready after reading, then waits for the go byte, so both
                // write from the same state read before either wrote.
                if (::write(ready[1], "r", 1) != 1 || ::read(go[0], &byte, 1) != 1)
                    ::_exit(2);
                store.beginBatch();
                store.record(folder(side, round), styleWithHue(round));
                // From round 1 on, each side removes the other side's folder of the round before;
                // in round 2, side 0 removes '/side1/1'.
                if (round > 0)
                    store.removeFolderStyle(folder(1 - side, round - 1));
                store.endBatch();
                ::_exit(store.written() ? 0 : 1);
            }
        }
        char bytes[2];
        // One byte from each child: both have read the history before either is let go.
        ASSERT_EQ(::read(ready[0], bytes, 1) + ::read(ready[0], bytes + 1, 1), 2) << "both read the history";
        // Two bytes, one for each child.
        ASSERT_EQ(::write(go[1], "gg", 2), 2);
        for (const pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // Closes both ends of both pipes each round, since new pipes are made for the next.
        for (int* pipe : {ready, go}) {
            ::close(pipe[0]);
            ::close(pipe[1]);
        }
        // Only this round's two folders remain: each side removed the other's folder of the round
        // before.
        QStringList expected{folder(0, round), folder(1, round)};
        EXPECT_EQ(ColorizationHistoryStore().folderStyles().keys(), expected) << "round " << round;
    }
    // Two entries per round over five rounds make ten, none lost to the concurrent writes.
    EXPECT_EQ(logOnDisk().size(), 2 * rounds);
}

TEST_F(ColorizationHistoryStoreTest, BatchMovesAnUnreadableLogAsideOnce)
{
    // A log cut off in the middle of its first entry.
    put(HistoryLogFile::name, "[{\"folderPath\":");
    ColorizationHistoryStore store;
    store.beginBatch();
    store.record("/x", styleWithHue(1));
    // The flush meets the unreadable log first and moves it aside; ending the batch must not move
    // aside the log the flush just wrote.
    store.flush();
    store.record("/y", styleWithHue(2));
    store.endBatch();
    EXPECT_EQ(pathsOf(logOnDisk()), (QStringList{"/x", "/y"}));
    EXPECT_EQ(corruptCopies(HistoryLogFile::name).size(), 1);
    // One error in all, from the flush.
    EXPECT_EQ(log.count("Error appending to chronological log: "), 1);
}

TEST_F(ColorizationHistoryStoreTest, BatchRefusesALogWithABadEntryAndAppendsToTheNextOne)
{
    // Valid JSON, but the entry carries no data.
    put(HistoryLogFile::name, R"([{"folderPath":"\/old","timestamp":"2025-03-01T09:30:00Z"}])");
    ColorizationHistoryStore store;
    store.beginBatch();
    store.record("/new", styleWithHue(1));
    store.endBatch();
    EXPECT_EQ(pathsOf(logOnDisk()), QStringList{"/new"});
    // The refused log is kept aside once, and a new log holds only '/new'.
    EXPECT_EQ(corruptCopies(HistoryLogFile::name).size(), 1) << "the entry without data is kept aside";

    // Another store appends between the batches; the next batch appends after that entry rather
    // than overwriting it.
    ColorizationHistoryStore().record("/second", styleWithHue(2));
    store.beginBatch();
    store.record("/third", styleWithHue(3));
    store.endBatch();
    EXPECT_EQ(pathsOf(logOnDisk()), (QStringList{"/new", "/second", "/third"}));
}

namespace {

// A log of `count` entries for "/archive/NNNNN" and the styles file of the same folders, as another run
// of the program would have left them.
QList<HistoryLogEntry> longHistory(int count)
{
    QList<HistoryLogEntry> entries;
    for (int n = 0; n < count; ++n)
        entries.append(
            {QStringLiteral("/archive/%1").arg(n, 5, 10, QChar(u'0')), styleWithHue(n % 360), historyTimestampNow()});
    return entries;
}

// Builds the styles text in the same compact form as the store; the entries already come in path
// order, so the text matches what the store writes.
QByteArray stylesText(const QList<HistoryLogEntry>& entries)
{
    QByteArray text("{");
    for (const HistoryLogEntry& entry : entries)
        text += (text.size() > 1 ? "," : "") + json::quoted(entry.folderPath) + ':' + *json::encode(entry.data);
    return text + '}';
}

// The entries plus the exact bytes of both files as written.
struct ColorizationHistoryStoreTest::LongHistory {
    QList<HistoryLogEntry> entries;
    QByteArray log;
    QByteArray styles;
};

// Writes both files of a long history and returns their exact bytes for later comparison.
ColorizationHistoryStoreTest::LongHistory ColorizationHistoryStoreTest::putLongHistory(int count)
{
    LongHistory history{longHistory(count), {}, {}};
    history.log = *HistoryLogFile::encode(history.entries);
    history.styles = stylesText(history.entries);
    put(HistoryLogFile::name, history.log);
    put(FolderStylesFile::name, history.styles);
    return history;
}

} // namespace

TEST_F(ColorizationHistoryStoreTest, ABatchKeepsALongHistoryByteForByteEvenWhenNoEventsRun)
{
    // Ten thousand entries and their styles, written directly.
    const auto [old, oldLog, oldStyles] = putLongHistory(10000);
    ColorizationHistoryStore store;
    store.beginBatch(); // the caller runs no event loop until the batch ends
    store.record("/zeta/one", styleWithHue(1));
    store.record("/zeta/two", styleWithHue(2));
    store.endBatch();

    const QByteArray newLog = contents(HistoryLogFile::name);
    // The old log minus its closing ']' and then a comma starts the new file, so the old entries'
    // text was kept and only the new ones appended.
    EXPECT_TRUE(newLog.startsWith(oldLog.chopped(1) + ',')) << "the old entries are copied, not encoded again";
    const QList<HistoryLogEntry> entries = logOnDisk();
    // 10000 old entries plus 2 new make 10002.
    ASSERT_EQ(entries.size(), 10002);
    EXPECT_EQ(pathsOf(entries.mid(10000)), (QStringList{"/zeta/one", "/zeta/two"}));
    EXPECT_EQ(entries[10001].data, styleWithHue(2));
    // Every '/zeta/...' path sorts after every '/archive/...' path, so the new members follow the
    // old text directly.
    EXPECT_EQ(contents(FolderStylesFile::name), oldStyles.chopped(1) + ',' + json::quoted("/zeta/one") + ':' +
                                                    *json::encode(styleWithHue(1)) + ',' + json::quoted("/zeta/two") +
                                                    ':' + *json::encode(styleWithHue(2)) + '}');
    EXPECT_TRUE(corruptCopies(HistoryLogFile::name).isEmpty());
}

// A batch writes the start of long files while it runs; whatever changed that start meanwhile, the files it
// leaves are the ones a write of the whole text would have left, and nothing else is left beside them.
TEST_F(ColorizationHistoryStoreTest, ABatchOverLongFilesWritesWhatChangedUnderItAndLeavesNoOtherFile)
{
    const QList<HistoryLogEntry> old = putLongHistory(2000).entries;
    ColorizationHistoryStore store;
    // '/archive/01000b' sorts right after '/archive/01000', in the middle of the old styles text.
    store.record("/archive/01000b", styleWithHue(7)); // the styles' text is now in three pieces

    store.beginBatch();
    store.waitForWrites();                                        // the log as read is written ahead
    ColorizationHistoryStore().record("/other", styleWithHue(2)); // another process: a new log file
    store.record("/zeta/1", styleWithHue(1));                     // the styles before it are written ahead
    store.flush();
    store.record("/zeta/2", styleWithHue(3));
    store.record("/archive/00500b", styleWithHue(4)); // before the start written ahead
    store.endBatch();

    const QList<HistoryLogEntry> entries = logOnDisk();
    // 2000 old entries plus 5 new make 2005.
    ASSERT_EQ(entries.size(), 2005);
    EXPECT_EQ(entries.first(2000), old);
    EXPECT_EQ(pathsOf(entries.mid(2000)),
              (QStringList{"/archive/01000b", "/other", "/zeta/1", "/zeta/2", "/archive/00500b"}));
    EXPECT_EQ(ColorizationHistoryStore().folderStyles(), store.folderStyles());
    // 2000 archive folders plus '/archive/01000b', '/other', '/zeta/1', '/zeta/2' and
    // '/archive/00500b' make 2005.
    EXPECT_EQ(store.folderStyles().size(), 2005) << "the other process's style is kept";
    EXPECT_EQ(store.folderStyles().value("/other"), styleWithHue(2));
    EXPECT_EQ(store.folderStyles().value("/archive/00500b"), styleWithHue(4));
    EXPECT_EQ(store.folderStyles().value("/zeta/2"), styleWithHue(3));
    // Counting hidden files too, only the two history files remain, with nothing else beside them.
    EXPECT_EQ(QDir(directory()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{FolderStylesFile::name, HistoryLogFile::name}));
    EXPECT_TRUE(store.written());
}

TEST_F(ColorizationHistoryStoreTest, ABatchWhoseEndIsRefusedLeavesLongFilesAsTheyWereAndSavesTheStylesLater)
{
    const LongHistory old = putLongHistory(2000);
    ColorizationHistoryStore store;
    store.beginBatch();
    store.record("/zeta/1", styleWithHue(1));
    store.waitForWrites(); // both files are written ahead
    {
        // The batch's end runs while the directory is write-protected, so both writes fail.
        const test::WriteProtection refused(directory());
        if (!refused.active())
            GTEST_SKIP() << "cannot write-protect a directory on this machine";
        store.endBatch();
    }
    // Both long files keep their old bytes exactly, though parts were written ahead during the
    // batch.
    EXPECT_EQ(contents(HistoryLogFile::name), old.log);
    EXPECT_EQ(contents(FolderStylesFile::name), old.styles);
    EXPECT_EQ(log.count("Error appending to chronological log: "), 1);
    EXPECT_EQ(log.count("Error saving folder styles: "), 1);

    // With the directory writable again, the next record saves all styles in memory: 2000 + 2 =
    // 2002.
    store.record("/zeta/2", styleWithHue(2));
    EXPECT_EQ(ColorizationHistoryStore().folderStyles(), store.folderStyles());
    EXPECT_EQ(store.folderStyles().size(), 2002);
    EXPECT_EQ(QDir(directory()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{FolderStylesFile::name, HistoryLogFile::name}));
}

TEST_F(ColorizationHistoryStoreTest, ABatchRefusesALongLogWithOneBadEntryEvenWhenNoEventsRun)
{
    QByteArray oldLog = *HistoryLogFile::encode(longHistory(10000));
    // Entry 5000 loses its style: valid JSON, but no log entry.
    const qsizetype at = oldLog.indexOf("\"data\":", oldLog.indexOf("\\/archive\\/05000"));
    ASSERT_GT(at, 0);
    // Replaces the seven-byte '"data":' with '"gone":', also seven bytes, so every other byte of
    // the log stays where it was.
    oldLog.replace(at, 7, "\"gone\":");
    put(HistoryLogFile::name, oldLog);
    ColorizationHistoryStore store;
    store.beginBatch();
    store.record("/new", styleWithHue(1));
    store.endBatch();
    // The log with one bad entry among ten thousand is kept aside whole, and a new log holds only
    // '/new'.
    EXPECT_EQ(pathsOf(logOnDisk()), QStringList{"/new"});
    ASSERT_EQ(corruptCopies(HistoryLogFile::name).size(), 1);
    EXPECT_EQ(contents(corruptCopies(HistoryLogFile::name)[0]), oldLog);
    EXPECT_EQ(log.count("Error appending to chronological log: "), 1);
}

TEST_F(ColorizationHistoryStoreTest, OneAppendKeepsTheLogAsWrittenAndStillRefusesABadEntry)
{
    // Adds spacing the encoder never writes: a space and '[ ' in front, ' , ' between entries, and
    // ' \n' after the final ']'.
    const QByteArray oldLog = " [ " + HistoryLogFile::encode(longHistory(3))->mid(1).replace("},{", "} , {") + " \n";
    put(HistoryLogFile::name, oldLog);
    ColorizationHistoryStore().record("/new", styleWithHue(1));
    const QByteArray newLog = contents(HistoryLogFile::name);
    // The trimmed old text minus ']' and then a comma starts the new file, so the spacing inside
    // is kept.
    EXPECT_TRUE(newLog.startsWith(oldLog.trimmed().chopped(1) + ',')) << "the entries read are not encoded again";
    EXPECT_EQ(pathsOf(logOnDisk()), (QStringList{"/archive/00000", "/archive/00001", "/archive/00002", "/new"}));

    // Appends an entry with no data to the now valid log.
    const QByteArray bad = newLog.chopped(1) + R"(,{"folderPath":"\/b","timestamp":"2025-03-01T09:30:00Z"}])";
    put(HistoryLogFile::name, bad);
    ColorizationHistoryStore().record("/after", styleWithHue(2));
    // A single append still checks every entry: the log is kept aside and a new one holds only
    // '/after'.
    EXPECT_EQ(pathsOf(logOnDisk()), QStringList{"/after"});
    EXPECT_EQ(contents(corruptCopies(HistoryLogFile::name).value(0)), bad);
}

namespace {

// A style as another writer spaced it, with a member this version does not know.
const QByteArray spacedStyle = R"({ "color" : {"hue":1,"saturation":2,"lightness":3}, "intensity" : 1, )"
                               R"("iconStyle":{"type":"inverted"}, "later" : [1, 2] })";

} // namespace

// A styles file another writer wrote is read whole; the next write writes every style in this program's form.
TEST_F(ColorizationHistoryStoreTest, StylesWrittenByAnotherWriterAreKeptInThisProgramsForm)
{
    // The file names '/c' twice; the store keeps one style per path, so two keys remain.
    put(FolderStylesFile::name,
        R"({"\/b" : )" + spacedStyle + R"(, "\/c":)" + spacedStyle + R"(, "\/c":)" + spacedStyle + "}");
    ColorizationHistoryStore store;
    ASSERT_EQ(store.folderStyles().keys(), (QStringList{"/b", "/c"}));
    // The compact form of '/b''s decoded style, which the rewrite has to use in place of the
    // spaced text.
    const QByteArray inverted = *json::encode(store.folderStyles().value("/b"));
    EXPECT_EQ(store.folderStyles().value("/b").iconStyle, IconStyle::inverted());
    store.beginBatch();
    store.record("/a", styleWithHue(40));
    store.record("/c", styleWithHue(50));
    store.endBatch();
    // Every member is written in the compact form, in path order, with '/c' taking the newer
    // style.
    EXPECT_EQ(contents(FolderStylesFile::name), "{" + json::quoted("/a") + ':' + *json::encode(styleWithHue(40)) + ',' +
                                                    json::quoted("/b") + ':' + inverted + ',' + json::quoted("/c") +
                                                    ':' + *json::encode(styleWithHue(50)) + '}');
    EXPECT_EQ(ColorizationHistoryStore().folderStyles(), store.folderStyles());
}

TEST_F(ColorizationHistoryStoreTest, AnUnreadableStylesFileThatCannotBeMovedAsideIsNeverOverwritten)
{
    put(FolderStylesFile::name, "garbage");
    // Held in an optional so the store is built inside the protected scope yet still used after
    // it.
    std::optional<ColorizationHistoryStore> store;
    {
        test::WriteProtection protection(directory());
        if (!protection.active())
            GTEST_SKIP() << "cannot write-protect a directory on this machine";
        // Construction finds the garbage but cannot move it aside in a protected directory.
        store.emplace();
        store->record("/a", styleWithHue(1));
        EXPECT_FALSE(store->written());
        // The unreadable file stays as it was, and nothing is moved aside.
        EXPECT_EQ(contents(FolderStylesFile::name), "garbage");
        EXPECT_TRUE(corruptCopies(FolderStylesFile::name).isEmpty());
    }
    // With write access back, the next record moves the garbage aside and writes both styles, '/a'
    // kept from memory.
    store->record("/b", styleWithHue(2));
    EXPECT_TRUE(store->written());
    EXPECT_EQ(contents(corruptCopies(FolderStylesFile::name).value(0)), "garbage");
    EXPECT_EQ(ColorizationHistoryStore().folderStyles().keys(), (QStringList{"/a", "/b"}));
    EXPECT_EQ(pathsOf(logOnDisk()), (QStringList{"/a", "/b"}));
}

TEST_F(ColorizationHistoryStoreTest, ABatchEndingWithBothFilesUnreadableMovesEachAsideOnceAndWritesBoth)
{
    put(HistoryLogFile::name, "not json");
    put(FolderStylesFile::name, "garbage");
    std::optional<ColorizationHistoryStore> store;
    {
        test::WriteProtection protection(directory());
        if (!protection.active())
            GTEST_SKIP() << "cannot write-protect a directory on this machine";
        store.emplace(); // the styles cannot be moved aside yet: kept, never overwritten
        store->beginBatch();
        store->record("/a", styleWithHue(1));
        EXPECT_TRUE(corruptCopies(FolderStylesFile::name).isEmpty());
    }
    // The batch continues after the protection ends; its end moves each unreadable file aside
    // once.
    store->record("/b", styleWithHue(2));
    store->endBatch();
    EXPECT_EQ(contents(corruptCopies(FolderStylesFile::name).value(0)), "garbage");
    EXPECT_EQ(contents(corruptCopies(HistoryLogFile::name).value(0)), "not json");
    // Exactly one copy of each file.
    EXPECT_EQ(corruptCopies(FolderStylesFile::name).size(), 1);
    EXPECT_EQ(corruptCopies(HistoryLogFile::name).size(), 1);
    EXPECT_EQ(pathsOf(logOnDisk()), (QStringList{"/a", "/b"}));
    EXPECT_EQ(ColorizationHistoryStore().folderStyles(), store->folderStyles());
    EXPECT_EQ(store->folderStyles().keys(), (QStringList{"/a", "/b"}));
}

TEST_F(ColorizationHistoryStoreTest, AStyleThatDoesNotDecodeMakesTheStylesFileUnreadableWithTheDecodesError)
{
    // A valid member placed before each invalid one, so the failure comes from the second member.
    const QByteArray valid = *json::encode(styleWithHue(3));
    const QByteArray color = R"({"hue":1,"saturation":2,"lightness":3})";
    // Each style fails to decode on a different member: an unknown icon style type, a bad url, bad
    // image data, an icon with only an emoji, a numeric emoji, a text icon size, an incomplete
    // icon color, a null intensity.
    const QList<QByteArray> invalid{
        R"({"color":)" + color + R"(,"intensity":1,"iconStyle":{"type":"sparkly"}})",
        R"({"color":)" + color +
            R"(,"intensity":1,"icon":{"name":"x","url":"ht tp:\/\/"},"iconStyle":{"type":"original"}})",
        R"({"color":)" + color +
            R"(,"intensity":1,"icon":{"name":"x","imageData":"abc"},"iconStyle":{"type":"original"}})",
        R"({"color":)" + color + R"(,"intensity":1,"icon":{"emoji":"x"},"iconStyle":{"type":"original"}})",
        R"({"color":)" + color + R"(,"intensity":1,"icon":{"name":"x","emoji":3},"iconStyle":{"type":"original"}})",
        R"({"color":)" + color + R"(,"intensity":1,"iconSize":"big","iconStyle":{"type":"original"}})",
        R"({"color":)" + color + R"(,"intensity":1,"iconStyle":{"type":"color","color":{"hue":1}}})",
        R"({"color":)" + color + R"(,"intensity":null,"iconStyle":{"type":"original"}})",
    };
    for (const QByteArray& style : invalid) {
        // A fresh directory for each case, so only one copy is ever listed.
        QDir(directory()).removeRecursively();
        const QByteArray file = R"({"\/a":)" + valid + R"(,"\/b":)" + style + "}";
        put(FolderStylesFile::name, file);
        // The expected message is the decoder's own error for that style alone.
        const QString error = json::decode(style).error();
        ASSERT_FALSE(error.isEmpty()) << style.constData();
        log.clear();
        ColorizationHistoryStore store;
        EXPECT_TRUE(store.folderStyles().isEmpty());
        // The store's message carries the style decoder's error unchanged, once, and the file is
        // moved aside byte for byte.
        EXPECT_EQ(log.count("Error loading folder styles: " + error), 1) << style.constData();
        EXPECT_EQ(contents(corruptCopies(FolderStylesFile::name).value(0)), file);
    }
}

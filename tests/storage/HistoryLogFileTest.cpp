/*
 * Tests the file that holds the chronological log as a JSON array of entries. HistoryLogFile works
 * through a HistoryFiles for one temporary directory. decode and check judge the same texts alike,
 * and encode writes entries back in the program's own form. append adds entries after the bytes
 * the file already holds; it first sets an unreadable file aside and fails when that cannot be
 * done. A LogCapture in the fixture counts the error lines that appends emit.
 */
#include "storage/HistoryLogFile.h"

#include "support/FileSystem.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>

using namespace pigmo;

namespace {

// The style is fixed (saturation 100, lightness 50, intensity 0.6, no icon, size 170, vibrant) and
// the time is now; an infinite hue gives an entry that cannot be encoded.
HistoryLogEntry entryFor(const QString& folder, double hue)
{
    return {folder, ColorizationData{HSL{hue, 100, 50}, 0.6, std::nullopt, 170, IconStyle::vibrant()},
            historyTimestampNow()};
}

// A one-entry array whose timestamp alone varies.
QByteArray logWith(const char* timestamp)
{
    return QByteArray(R"([{"folderPath":"\/a","data":{"color":{"hue":1,"saturation":2,"lightness":3},)"
                      R"("intensity":1,"iconStyle":{"type":"vibrant"}},"timestamp":")") +
           timestamp + "\"}]";
}

class HistoryLogFileTest : public ::testing::Test {
protected:
    QByteArray contents() const
    {
        QFile file(files.filePath(HistoryLogFile::name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Set-aside copies are found by the ".corrupt-" suffix after the log's own name.
    QStringList setAside() const
    {
        return QDir(home.path()).entryList({HistoryLogFile::name + ".corrupt-*"}, QDir::Files);
    }

    QTemporaryDir home;
    HistoryFiles files{home.path()};
    // Members are built in declaration order, so home exists before files uses its path and files
    // before log is given it.
    HistoryLogFile log{files};
    test::LogCapture lines;
};

TEST_F(HistoryLogFileTest, CheckingALogFailsExactlyWhenDecodingItDoes)
{
    const QByteArray good = logWith("2025-03-01T09:30:00Z");
    // Worked: good is "[{...}]"; dropping its final "]", adding "," and then good without its "["
    // gives "[{...},{...}]", two entries.
    const QByteArray twoGood = good.chopped(1) + ',' + good.mid(1);
    // Good logs, an empty array, then bad ones: not JSON, an object, a number element, a
    // fractional second, an entry without data, 300 nested brackets, a numeric folderPath, null
    // data, an array for color, a misspelt iconStyle and a renamed timestamp.
    const QList<QByteArray> logs{good,
                                 twoGood,
                                 "[]",
                                 "not json",
                                 "{}",
                                 "[1]",
                                 logWith("2025-03-01T09:30:00.5Z"),
                                 twoGood.chopped(1) + R"(,{"folderPath":"\/b","timestamp":"2025-03-01T09:30:00Z"}])",
                                 QByteArray(300, '[') + QByteArray(300, ']'),
                                 R"([{"folderPath":3,"data":{},"timestamp":"2025-03-01T09:30:00Z"}])",
                                 R"([{"folderPath":"\/b","data":null,"timestamp":"2025-03-01T09:30:00Z"}])",
                                 R"([{"folderPath":"\/b","data":{"color":[]},"timestamp":"2025-03-01T09:30:00Z"}])",
                                 QByteArray(good).replace("iconStyle", "iconStile"),
                                 QByteArray(good).replace("timestamp", "time")};
    for (const QByteArray& text : logs) {
        const auto decoded = HistoryLogFile::decode(text);
        const auto checked = HistoryLogFile::check(text);
        // check and decode must agree on every text, and on a failure must give the same message.
        EXPECT_EQ(checked.hasValue(), decoded.hasValue()) << text.left(80).toStdString();
        if (!decoded) {
            EXPECT_EQ(checked.error(), decoded.error());
        }
    }
    EXPECT_EQ(HistoryLogFile::decode(twoGood)->size(), 2);
    EXPECT_TRUE(HistoryLogFile::decode("[]"));
    EXPECT_FALSE(HistoryLogFile::decode("{}"));
    EXPECT_FALSE(HistoryLogFile::decode(logWith("2025-03-01T09:30:00.000Z"))) << "one fractional second spoils it";
    EXPECT_FALSE(HistoryLogFile::check(logs.last())) << "nested too deep";
}

TEST_F(HistoryLogFileTest, WritesAStoredLogBackInTheFormThisProgramWrites)
{
    // A stored two-entry log from the test data, read back and written again.
    QFile file(QStringLiteral(PIGMO_TEST_DATA_DIR "/fuzz/history_log/two-entries.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto entries = HistoryLogFile::decode(file.readAll());
    ASSERT_TRUE(entries) << entries.error().toStdString();
    const auto written = HistoryLogFile::encode(*entries);
    ASSERT_TRUE(written);
    // Members come out in a fixed order, whole numbers as 195.0, slashes as \/; the second entry
    // keeps its optional icon and iconSize and a color icon style with its own HSL.
    EXPECT_EQ(
        written->toStdString(),
        R"json([{"folderPath":"\/home\/ana\/Projects","data":{"color":{"hue":195.0,"saturation":100.0,"lightness":45.0},"intensity":0.65,"iconStyle":{"type":"vibrant"}},"timestamp":"2025-03-01T09:30:00Z"},{"folderPath":"\/home\/ana\/Music","data":{"color":{"hue":12.5,"saturation":80.0,"lightness":40.0},"intensity":0.6,"icon":{"url":"file:\/\/\/opt\/pigmo2\/lucide\/folder.svg","systemName":"folder.open","emoji":"📁","name":"folder","imageData":"iVBORw0KGgo="},"iconSize":170.0,"iconStyle":{"type":"color","color":{"hue":1.0,"saturation":2.0,"lightness":3.0}}},"timestamp":"2025-03-02T09:30:00Z"}])json");
    // One non-finite hue makes the whole encode fail.
    EXPECT_FALSE(HistoryLogFile::encode({entryFor("/x", std::numeric_limits<double>::infinity())}));
}

// Appending keeps the entries the file holds as they are written (another writer's spacing included) and
// starts the file when there is none; an entry that cannot be encoded is left out, the others written.
TEST_F(HistoryLogFileTest, AppendingKeepsWhatTheFileHoldsByteForByte)
{
    // With no file yet, read succeeds with no entries.
    EXPECT_TRUE(log.read()->isEmpty()) << "no file: no entries";
    const HistoryLogEntry a = entryFor("/a", 1);
    ASSERT_TRUE(log.append({a}));
    // The file is rewritten with spaces inside the brackets and a trailing newline, as another
    // writer might leave it.
    const QByteArray spaced = " [ " + contents().mid(1).chopped(1) + " ] \n";
    ASSERT_TRUE(files.write(HistoryLogFile::name, spaced));

    // The infinite-hue entry cannot be encoded: it is left out and logged, and the append still
    // succeeds with the other one.
    ASSERT_TRUE(log.append({entryFor("/b", 2), entryFor("/bad", std::numeric_limits<double>::infinity())}));
    // Worked: spaced.trimmed() is "[ {...} ]" and chopped(1) drops the "]", leaving "[ {...} ";
    // the file must begin with exactly those bytes and then a comma.
    EXPECT_TRUE(contents().startsWith(spaced.trimmed().chopped(1) + ',')) << contents().toStdString();
    const auto entries = log.read();
    ASSERT_TRUE(entries) << entries.error().toStdString();
    ASSERT_EQ(entries->size(), 2);
    EXPECT_EQ(entries->at(0), a);
    EXPECT_EQ(entries->at(1).folderPath, "/b");
    EXPECT_EQ(lines.count("Error appending to chronological log: an entry could not be encoded."), 1);
    // A file that reads is never set aside.
    EXPECT_TRUE(setAside().isEmpty());
}

// A log that cannot be read (one entry without its style) is set aside byte for byte and a new one started;
// with nothing to append, only that.
TEST_F(HistoryLogFileTest, AnUnreadableLogIsSetAsideBeforeAnythingIsWritten)
{
    // The entry has no data, so the whole log is unreadable.
    const QByteArray bad = R"([{"folderPath":"\/old","timestamp":"2025-03-01T09:30:00Z"}])";
    ASSERT_TRUE(files.write(HistoryLogFile::name, bad));
    EXPECT_FALSE(log.read());
    // Appending nothing still sets the unreadable file aside, and with no entries no new file is
    // begun.
    ASSERT_TRUE(log.append({}));
    ASSERT_EQ(setAside().size(), 1);
    EXPECT_FALSE(files.exists(HistoryLogFile::name)) << "nothing to begin a new log with";

    ASSERT_TRUE(files.write(HistoryLogFile::name, bad));
    // With an entry to append, the unreadable file goes aside and a new log holds only that entry.
    ASSERT_TRUE(log.append({entryFor("/new", 3)}));
    EXPECT_EQ(setAside().size(), 2);
    EXPECT_EQ(log.read()->size(), 1);
    // Both copies must hold the bad bytes unchanged.
    for (const QString& name : setAside()) {
        QFile file(home.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bad);
    }
}

TEST_F(HistoryLogFileTest, AnUnreadableLogThatCannotBeSetAsideIsNeverWrittenOver)
{
    ASSERT_TRUE(files.write(HistoryLogFile::name, QByteArray("not json")));
    const test::WriteProtection refused(home.path());
    if (!refused.active())
        GTEST_SKIP() << "cannot write-protect a directory on this machine";
    // The unreadable file cannot be moved out of a write-protected directory, so the append fails
    // with the keptAsItIs message for the log's name and the file's bytes stay.
    const Result<void> appended = log.append({entryFor("/a", 1)});
    ASSERT_FALSE(appended);
    EXPECT_EQ(appended.error(), HistoryFiles::keptAsItIs(HistoryLogFile::name));
    EXPECT_EQ(contents(), "not json");
}

} // namespace

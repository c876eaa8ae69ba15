/*
 * Tests for WindowlessSmartRun, which turns each folder's outcome into one standard-output line
 * and runs a whole styling pass through paint. paint hands every folder to a FolderStyling in one
 * call, prints each outcome as it arrives, saves the history when the run ends and returns
 * allStyled, someFailed or noneFound. The fake stylings Answering and Interrupted answer through
 * QTimer on later event-loop turns, so paint has to keep the loop running until every folder is
 * answered. The later tests use a real FolderStyler over test::CoreServices and temporary
 * directories, then check the extended attributes, the stored icons and the history log on disk.
 */
#include "app/WindowlessSmartRun.h"

#include "platform/FolderIconStore.h"
#include "services/FolderStyler.h"
#include "storage/ColorizationHistoryStore.h"
#include "storage/ExtendedAttributesManager.h"
#include "support/CoreServices.h"
#include "support/FullDisk.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

using namespace pigmo;
using test::LogCapture;

namespace {

// Builds a successful result with fixed colour values. A null icon is printed as "no glyph". A
// non-empty missing text means the folder was styled but is not shown everywhere, which makes the
// run count as someFailed.
Result<WindowlessSmartRun::Styled> withGlyph(std::optional<Icon> icon, QString missing = {})
{
    return WindowlessSmartRun::Styled{
        ColorizationData{HSL{200, 60, 50}, 0.6, std::move(icon), 170.0, IconStyle::vibrant()}, std::move(missing)};
}

// The reason is printed after "not styled: " on the folder's line.
Result<WindowlessSmartRun::Styled> notStyled(const QString& reason)
{
    return Result<WindowlessSmartRun::Styled>::failure(reason);
}

// The name is set as well, but line prints the emoji, so an emoji takes precedence over the name.
Icon emoji(const QString& character)
{
    Icon icon;
    icon.emoji = character;
    icon.name = QStringLiteral("musical note");
    return icon;
}

// An icon with a file URL and a name: line prints the name, e.g. "receipt".
Icon lucide(const QString& name)
{
    Icon icon;
    icon.url = QUrl::fromLocalFile(QStringLiteral("/icons/") + name + QStringLiteral(".svg"));
    icon.name = name;
    return icon;
}

// One folder's answer in these tests: the style applied, or why not; nothing when the run was asked to end
// before the folder was styled.
using Answer = std::optional<Result<WindowlessSmartRun::Styled>>;

// A null answer becomes the programEnding error, which line prints as "the program was asked to
// end". A failed result carries over its error; a success carries over its style and missing text.
FolderStyling::Outcome outcomeOf(const QString& path, const Answer& answer)
{
    FolderStyling::Outcome outcome;
    outcome.folder = Folder::unchecked(path);
    outcome.operation = FolderStyling::Operation::styleByName;
    if (!answer) {
        outcome.error = FolderStyling::programEnding;
    } else if (!*answer) {
        outcome.error = answer->error();
    } else {
        outcome.style = (*answer)->style;
        outcome.missing = (*answer)->missing;
    }
    return outcome;
}

// A styling that answers each folder on a later turn of the event loop, one at a time, as the folder styler
// does, and remembers what it was asked.
class Answering : public FolderStyling {
public:
    using Answers = std::function<Answer(const QString& path)>;
    explicit Answering(Answers answer)
        : answer_(std::move(answer))
    {
    }

    // Records each batch so a test can check that paint calls styleByName once per run. The name
    // argument and the timeout are ignored.
    void styleByName(const QList<Folder>& folders, const QString&, Completion completion,
                     std::chrono::milliseconds) override
    {
        QStringList paths;
        for (const Folder& folder : folders)
            paths.append(folder.path());
        batches.append(paths);
        next(paths, 0, completion);
    }
    void finish() override {}

    QList<QStringList> batches;

private:
    // Each folder's answer is scheduled with a zero-delay timer, and the next folder's timer is
    // only started inside that callback. Outcomes therefore arrive one per event-loop turn and in
    // list order, which lets the answer callback see how many lines were printed before it. The
    // chain stops when index reaches the list size.
    void next(const QStringList& folders, qsizetype index, const Completion& finished)
    {
        if (index == folders.size())
            return;
        QTimer::singleShot(0, [this, folders, index, finished] {
            finished(outcomeOf(folders[index], answer_(folders[index])));
            next(folders, index + 1, finished);
        });
    }

    Answers answer_;
};

// A styling in which a termination signal arrives while the first folder is written, and the second takes
// long to write: stopping lets the second finish and refuses the rest. Without a stop, every folder is
// styled after five seconds.
class Interrupted : public FolderStyling {
public:
    // The signal is raised synchronously before any folder is answered, and folder 0 is then
    // answered within this call. The other folders wait five seconds unless paint calls finish
    // first.
    void styleByName(const QList<Folder>& folders, const QString&, Completion completion,
                     std::chrono::milliseconds) override
    {
        folders_ = folders;
        finished_ = completion;
        std::raise(SIGTERM);
        answer(0, withGlyph(lucide(QStringLiteral("first"))));
        // If finish already ran, folders_ is empty by the time this timer fires, so the loop in
        // answerTheRest does nothing.
        QTimer::singleShot(std::chrono::seconds(5), [this] { answerTheRest(false); });
    }
    // The test expects exactly one call, so paint must call finish once after the signal.
    void finish() override
    {
        ++stops;
        answerTheRest(true);
    }

    int stops = 0;

private:
    void answer(qsizetype index, const Answer& answer) { finished_(outcomeOf(folders_[index].path(), answer)); }
    // With four folders and stopped true: index 1 ("Two") is still answered as written, while
    // indexes 2 and 3 get a null answer and are refused. Clearing the list makes any later call a
    // no-op.
    void answerTheRest(bool stopped)
    {
        for (qsizetype i = 1; i < folders_.size(); ++i) {
            if (stopped && i > 1)
                answer(i, std::nullopt);
            else
                answer(i, withGlyph(lucide(QStringLiteral("written"))));
        }
        folders_.clear();
    }

    QList<Folder> folders_;
    Completion finished_;
};

QByteArray asLogged(const QString& path)
{
    // For example, "/a/b" becomes "\/a\/b", so contains and count can match the bytes in the file.
    return path.toUtf8().replace("/", "\\/"); // as the history log writes it
}

// An empty array when the file cannot be opened, so a before/after comparison still works when no
// log exists.
QByteArray historyLog(const ColorizationHistoryStore& history)
{
    QFile file(history.storageDirectory() + QStringLiteral("/") + HistoryLogFile::name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder's PNG files in the icon store (the store is shared by the tests of a run; the names start with
// a hash of the folder's path).
QStringList storedIcons(const QString& folder)
{
    // The part of the store's file name before the first '-' is used as the prefix, and every file
    // starting with it is listed.
    const QString prefix = FolderIconStore::fileName(folder, {}).section(u'-', 0, 0) + u'-';
    return QDir(FolderIconStore::defaultDirectory()).entryList({prefix + u'*'}, QDir::Files);
}

} // namespace

// Each line has the form "<path>: <glyph>", with "no glyph" or "not styled: <reason>" in place of
// the glyph, and any missing text in parentheses at the end.
TEST(WindowlessSmartRunTest, OneLinePerFolderWithItsGlyphOrWhyNot)
{
    const QString music = QStringLiteral("/home/u/Music");
    EXPECT_EQ(WindowlessSmartRun::line(music, withGlyph(emoji(QStringLiteral("🎵")))), music + QStringLiteral(": 🎵"));
    EXPECT_EQ(WindowlessSmartRun::line(music, withGlyph(lucide(QStringLiteral("receipt")))),
              music + QStringLiteral(": receipt"));
    EXPECT_EQ(WindowlessSmartRun::line(music, withGlyph(std::nullopt)), music + QStringLiteral(": no glyph"));
    EXPECT_EQ(
        WindowlessSmartRun::line(music, notStyled(QStringLiteral("its icon could not be set: Permission denied"))),
        music + QStringLiteral(": not styled: its icon could not be set: Permission denied"));
    EXPECT_EQ(
        WindowlessSmartRun::line(music, withGlyph(lucide(QStringLiteral("receipt")),
                                                  QStringLiteral("not shown by GNOME file managers: no session bus"))),
        music + QStringLiteral(": receipt (not shown by GNOME file managers: no session bus)"));
}

TEST(WindowlessSmartRunTest, StylesInOneBatchAndAnswersEachFolderInOrderAsItEnds)
{
    // false turns off the diagnostic lines, so only the per-folder lines and system-log messages
    // are captured.
    LogCapture log(false);
    ColorizationHistoryStore history;
    qsizetype answeredBefore = 0;
    Answering answering([&](const QString& path) -> Answer {
        // Each folder's line is out before the next folder's outcome arrives.
        EXPECT_EQ(log.lines(log::Channel::standardOutput).size(), answeredBefore++);
        if (path.endsWith(QStringLiteral("broken")))
            return notStyled(QStringLiteral("its icon could not be drawn"));
        // The glyph is the last path component in lower case, e.g. "/a/Receipt" gives "receipt".
        return withGlyph(lucide(path.section(u'/', -1).toLower()));
    });

    EXPECT_EQ(WindowlessSmartRun::paint({"/a/Invoices", "/a/Receipt"}, answering, history),
              WindowlessSmartRun::allStyled);
    EXPECT_EQ(log.lines(log::Channel::standardOutput), (QStringList{"/a/Invoices: invoices", "/a/Receipt: receipt"}));
    EXPECT_TRUE(log.lines(log::Channel::systemLog).isEmpty());

    log.clear();
    answeredBefore = 0;
    // One failed folder makes the status someFailed, yet the folders after it are still answered
    // and printed.
    EXPECT_EQ(WindowlessSmartRun::paint({"/a/Invoices", "/a/broken", "/a/Music"}, answering, history),
              WindowlessSmartRun::someFailed);
    EXPECT_EQ(log.lines(log::Channel::standardOutput),
              (QStringList{"/a/Invoices: invoices", "/a/broken: not styled: its icon could not be drawn",
                           "/a/Music: music"}));
    EXPECT_EQ(answering.batches,
              (QList<QStringList>{{"/a/Invoices", "/a/Receipt"}, {"/a/Invoices", "/a/broken", "/a/Music"}}))
        << "one batch per run";

    // Styled, but not shown everywhere: the line says what is missing, and the run does not count as all styled.
    const QString noBus = QStringLiteral("not shown by GNOME file managers: no session bus");
    Answering partly(
        [&](const QString& path) -> Answer { return withGlyph(lucide(path.section(u'/', -1).toLower()), noBus); });
    log.clear();
    EXPECT_EQ(WindowlessSmartRun::paint({"/a/Music"}, partly, history), WindowlessSmartRun::someFailed);
    EXPECT_EQ(log.lines(log::Channel::standardOutput), QStringList{"/a/Music: music (" + noBus + ")"});

    log.clear();
    // With no folders, the styling is never called and a message goes to the system log.
    EXPECT_EQ(WindowlessSmartRun::paint({}, answering, history), WindowlessSmartRun::noneFound);
    EXPECT_EQ(log.lines(log::Channel::systemLog), QStringList{"No folders found."});
    EXPECT_EQ(answering.batches.size(), 2) << "nothing to style";
}

// A disk without room for the history: every folder still gets its line, the failure is said on standard
// error and the run ends with status 2; the history on disk stays as it was.
TEST(WindowlessSmartRunTest, AHistoryThatCannotBeWrittenIsSaidAndTheRunEndsWithStatusTwo)
{
    // Fills the disk under the generic data location where the history store keeps its files.
    test::FullDisk disk(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/io.velmar.pigmo2"));
    LogCapture log(false);
    ColorizationHistoryStore history;
    // Records into the history during styling, so the save at the end of the run has new entries
    // to write.
    Answering answering([&history](const QString& path) -> Answer {
        const Result<WindowlessSmartRun::Styled> styled = withGlyph(lucide(QStringLiteral("folder")));
        history.record(path, styled->style); // as the folder styler does
        return styled;
    });
    // Twenty folders with a distinct parent per run, so the second run adds entries the first did
    // not have.
    const auto folders = [](const QString& parent) {
        QStringList paths;
        for (int n = 0; n < 20; ++n)
            paths.append(QStringLiteral("/%1/Folder %2").arg(parent).arg(n));
        return paths;
    };
    // The first run, on a disk with room, writes the history that serves as the baseline.
    ASSERT_EQ(WindowlessSmartRun::paint(folders(QStringLiteral("before")), answering, history),
              WindowlessSmartRun::allStyled);
    const QByteArray before = historyLog(history);
    log.clear();

    disk.fill(4096);
    EXPECT_EQ(WindowlessSmartRun::paint(folders(QStringLiteral("full")), answering, history),
              WindowlessSmartRun::someFailed);
    // All twenty folders still get their line even though the history save fails.
    EXPECT_EQ(log.lines(log::Channel::standardOutput).size(), 20);
    EXPECT_EQ(
        log.lines(log::Channel::systemLog),
        (QStringList{"Error appending to chronological log: " + disk.reason(),
                     "Error saving folder styles: " + disk.reason(),
                     "The history could not be written: the folders styled above are recorded at the next start."}));
    // The failed save leaves the log on disk byte for byte as it was.
    EXPECT_EQ(historyLog(history), before);
}

TEST(WindowlessSmartRunTest, ATerminationSignalLetsTheFolderBeingWrittenFinishAndStopsTheRest)
{
    LogCapture log(false);
    ColorizationHistoryStore history;
    // SIGTERM is raised inside styleByName, so paint must be handling the signal by then for the
    // run to end normally.
    Interrupted interrupted;
    EXPECT_EQ(WindowlessSmartRun::paint({"/a/One", "/a/Two", "/a/Three", "/a/Four"}, interrupted, history),
              WindowlessSmartRun::someFailed);
    EXPECT_EQ(interrupted.stops, 1);
    EXPECT_EQ(log.lines(log::Channel::standardOutput),
              (QStringList{"/a/One: first", "/a/Two: written", "/a/Three: not styled: the program was asked to end",
                           "/a/Four: not styled: the program was asked to end"}));
}

TEST(WindowlessSmartRunTest, AFolderThatFailsInMidBatchIsRefusedWithItsReasonAndTheOthersGoOn)
{
    QTemporaryDir dir;
    const QString invoices = dir.filePath(QStringLiteral("Invoices"));
    // This directory is never created, so setting its icon fails with "No such file or directory".
    const QString gone = dir.filePath(QStringLiteral("Music"));
    const QString photos = dir.filePath(QStringLiteral("Photos"));
    ASSERT_TRUE(QDir().mkdir(invoices));
    ASSERT_TRUE(QDir().mkdir(photos));
    LogCapture log(false);
    test::CoreServices services;
    // The real styler with its own history, attributes and icon stores.
    FolderStyler styler(services.executors, services.history, services.attributes, services.smartIcons,
                        services.folderIcons);
    EXPECT_EQ(WindowlessSmartRun::paint({invoices, gone, photos}, styler, services.history),
              WindowlessSmartRun::someFailed);
    const QStringList lines = log.lines(log::Channel::standardOutput);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(invoices + QStringLiteral(": ")));
    EXPECT_NE(lines[0], invoices + QStringLiteral(": no glyph")) << "the keyword index knows invoices";
    EXPECT_EQ(lines[1], gone + QStringLiteral(": not styled: its icon could not be set: No such file or directory"));
    EXPECT_TRUE(lines[2].startsWith(photos + QStringLiteral(": ")));
    EXPECT_FALSE(lines[2].contains(QStringLiteral("not styled")));
    EXPECT_TRUE(log.contains(QStringLiteral("[Smart] ❌ Failed to set icon on ") + gone)) << "warned, always";
    EXPECT_FALSE(log.contains(QStringLiteral("Applied smart icon"))) << "diagnostic lines are off";
    const QMap<QString, ColorizationData>& styles = services.history.folderStyles();
    EXPECT_TRUE(styles.contains(invoices) && styles.contains(photos)) << "the styler records what it styled";
    EXPECT_FALSE(styles.contains(gone)) << "a failure is not recorded";
    // Having settings on Photos shows the batch went on after Music failed.
    EXPECT_TRUE(services.attributes.readSettings(photos)) << "styled after the failure";
    EXPECT_EQ(storedIcons(invoices).size(), 1);
    EXPECT_EQ(storedIcons(photos).size(), 1);
    // A folder whose icon could not be set leaves no drawn icon in the store.
    EXPECT_TRUE(storedIcons(gone).isEmpty()) << "no icon is left behind for a folder not styled";
}

TEST(WindowlessSmartRunTest, TheFoldersOfARunAreOneBatch)
{
    QTemporaryDir dir;
    for (const char* name : {"Invoices", "Music", "Photos"})
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(name)));
    // With the diagnostic lines on, the sibling-count message below can be captured.
    LogCapture log; // with the diagnostic lines, which count the siblings
    test::CoreServices services;
    FolderStyler styler(services.executors, services.history, services.attributes, services.smartIcons,
                        services.folderIcons);
    QList<bool> recordedSoFar;
    // Checks, at each folder's outcome, whether the history log on disk already mentions the
    // temporary directory. Because every folder path starts with that directory, any written entry
    // would match.
    QObject::connect(&styler, &FolderStyler::folderFinished, [&](const FolderStyler::Outcome&) {
        recordedSoFar.append(historyLog(services.history).contains(asLogged(dir.path())));
    });
    EXPECT_EQ(WindowlessSmartRun::paint({dir.filePath("Invoices"), dir.filePath("Music"), dir.filePath("Photos")},
                                        styler, services.history),
              WindowlessSmartRun::allStyled);
    // Three false values mean no entry reached the disk before the run ended.
    EXPECT_EQ(recordedSoFar, (QList<bool>{false, false, false})) << "the history is written when the run ends";
    // One entry for each of the three folders, each matched through the shared directory prefix.
    EXPECT_EQ(historyLog(services.history).count(asLogged(dir.path())), 3);
    EXPECT_TRUE(log.contains(QString::fromUtf8("[Smart] 📊 2/2 siblings have colorization data")))
        << "each folder styled counts for the next";
}

TEST(WindowlessSmartRunTest, ATerminationSignalEndsTheStylerAndWhatItStyledReachesTheDisk)
{
    QTemporaryDir dir;
    QStringList folders;
    for (const char* name : {"Invoices", "Music", "Photos", "Receipts"}) {
        folders.append(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(QDir().mkdir(folders.last()));
    }
    LogCapture log(false);
    test::CoreServices services;
    // The first folder waits for a keyword index still being built, so the others are still queued behind it
    // when the signal comes.
    services.smartIcons.setBuildDelayForTesting(std::chrono::milliseconds(1500));
    services.smartIcons.rebuildIndex();
    FolderStyler styler(services.executors, services.history, services.attributes, services.smartIcons,
                        services.folderIcons);
    QTimer::singleShot(std::chrono::milliseconds(100), [] { std::raise(SIGTERM); });
    EXPECT_EQ(WindowlessSmartRun::paint(folders, styler, services.history), WindowlessSmartRun::someFailed);
    const QStringList lines = log.lines(log::Channel::standardOutput);
    ASSERT_EQ(lines.size(), folders.size());
    // Every folder after the first is refused: it has no attribute settings and no stored icon.
    for (qsizetype i = 1; i < folders.size(); ++i) {
        EXPECT_EQ(lines[i], folders[i] + QStringLiteral(": not styled: the program was asked to end"));
        EXPECT_FALSE(services.attributes.readSettings(folders[i])) << "left alone";
        EXPECT_TRUE(storedIcons(folders[i]).isEmpty()) << "no icon drawn ahead is left behind";
    }
    // The first was being written, unless the signal came before it started: finished either way.
    const bool firstStyled = !lines[0].contains(QStringLiteral("not styled"));
    EXPECT_EQ(services.attributes.readSettings(folders[0]).has_value(), firstStyled);
    EXPECT_EQ(storedIcons(folders[0]).size(), firstStyled ? 1 : 0);
    EXPECT_EQ(historyLog(services.history).contains(asLogged(folders[0])), firstStyled) << "its history is on disk";
    // A refused folder is never written to the history.
    EXPECT_FALSE(historyLog(services.history).contains(asLogged(folders[1])));
}

/*
 * Tests a service that watches directory trees for folders made under an untitled name, holds each
 * as pending, and hands it to a styler once it is renamed, under its new name, or once a rename
 * time-out passes on a manual clock. The fixture makes a temporary tree in a scratch directory,
 * next to a `skipped` directory used as the skipped prefix. Its recording styler notes each path
 * at once and reports completion later through the event loop. Tests change the real file system,
 * then wait with `QTest::qWaitFor` on the pending count, the watched paths or the styled list, and
 * move the clock by hand to reach time-outs.
 */
#include "services/FolderWatcherService.h"
#include "base/Folder.h"
#include "services/FolderStyler.h"
#include "smart/SmartIconService.h"
#include "storage/ColorizationHistoryStore.h"
#include "storage/ExtendedAttributesManager.h"
#include "storage/Preferences.h"
#include "support/CoreServices.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

using namespace pigmo;
using namespace std::chrono_literals;

namespace {

class FolderWatcherServiceTest : public ::testing::Test {
protected:
    // `tree` is the first member declared, so this runs before any other member is set up;
    // `QTemporaryDir` replaces the trailing `XXXXXX` with a unique suffix.
    static QString scratchTemplate()
    {
        QDir().mkpath(PIGMO_TEST_SCRATCH_DIR "/skipped"); // before the member trees are made in it
        return QStringLiteral(PIGMO_TEST_SCRATCH_DIR "/watched-XXXXXX");
    }
    void SetUp() override
    {
        // Every test uses `root`, so a tree that could not be made stops the test here rather than
        // failing later in odd ways.
        ASSERT_TRUE(tree.isValid());
        root = tree.path();
    }

    // Styling answers later, through the event loop, as the folder styler does.
    class Recording : public FolderStyling {
    public:
        explicit Recording(FolderWatcherServiceTest& test)
            : test_(test)
        {
        }
        // Appends each folder to `styled` at once, so a check right after `clock.advance` sees it.
        // It answers in a zero-delay timer, so `recorded` and the completion only follow once the
        // event loop runs. The name and the time limit are ignored.
        void styleByName(const QList<Folder>& folders, const QString&, Completion completion,
                         std::chrono::milliseconds) override
        {
            for (const Folder& folder : folders) {
                test_.styled.append(folder.path());
                QTimer::singleShot(0, [this, folder, completion] {
                    test_.recorded.append(folder.path());
                    Outcome outcome;
                    outcome.folder = folder;
                    outcome.operation = Operation::styleByName;
                    completion(outcome);
                });
            }
        }
        void finish() override {}

    private:
        FolderWatcherServiceTest& test_;
    };

    // The access predicate reads `fullDiskAccess` on each call, so a test that changes the field
    // after building the watcher changes what the watcher sees.
    FolderWatcherService::Dependencies dependencies()
    {
        return {[this] { return fullDiskAccess; }, &recording, {skippedRoot}, std::nullopt, &clock};
    }

    // A running watcher over the temporary tree.
    std::unique_ptr<FolderWatcherService> startedWatcher(std::chrono::milliseconds renameTimeout = 30s)
    {
        // Set before construction, so the new watcher reads `root` as its only directory.
        Preferences::setValue(prefs::folderWatcherDirectories, QStringList{root});
        auto watcher = std::make_unique<FolderWatcherService>(dependencies());
        watcher->setRenameTimeout(renameTimeout);
        watcher->setEnabled(true);
        EXPECT_TRUE(watcher->isRunning());
        return watcher;
    }

    QStringList styledPaths() const { return styled; }

    // Makes an untitled folder in `parent` and waits until the watcher holds it pending: the events of
    // everything done in the watched trees before have been handled by then.
    static void handledUpToNow(FolderWatcherService& watcher, const QString& parent)
    {
        // The marker stays pending afterwards, so callers that check the count later add one for
        // it.
        const int before = watcher.pendingCount();
        ASSERT_TRUE(QDir(parent).mkdir("untitled folder (marker)"));
        // Relies on events being handled in the order they happened: once the marker is pending,
        // every earlier change has been seen.
        ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.pendingCount() == before + 1; }, 5000));
    }

    QTemporaryDir tree{scratchTemplate()};
    QString root;
    const QString skippedRoot = QStringLiteral(PIGMO_TEST_SCRATCH_DIR "/skipped");
    bool fullDiskAccess = true;
    // Paths passed to `styleByName`, in call order.
    QStringList styled;
    // Paths whose completion has been delivered; comparing its size with `styled` shows each
    // folder was completed once.
    QStringList recorded;
    Recording recording{*this};
    test::ManualClock clock;
};

TEST_F(FolderWatcherServiceTest, UntitledFolderRenamedIsStyledOnceUnderItsNewName)
{
    // A time-out of 1500 ms with a real rename inside it: only the rename can cause styling,
    // unless the clock is moved.
    auto watcher = startedWatcher(1500ms);
    QSignalSpy colorized(watcher.get(), &FolderWatcherService::folderColorized);
    ASSERT_TRUE(QDir(root).mkdir("untitled folder"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->pendingCount() == 1; }, 3000));
    ASSERT_TRUE(QDir(root).rename("untitled folder", "Invoices"));
    ASSERT_TRUE(colorized.wait(10000));

    // The rename took the folder off the pending list, so the time-out later finds nothing.
    EXPECT_EQ(watcher->pendingCount(), 0);
    clock.advance(1500ms); // past the rename time-out: the old entry never fires
    // Lets any stray completion timer run, so a second styling would show up in the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(styledPaths(), QStringList{root + "/Invoices"});
    EXPECT_EQ(recorded, QStringList{root + "/Invoices"});
    EXPECT_EQ(colorized.count(), 1);
}

TEST_F(FolderWatcherServiceTest, RenamedFolderGetsIconAttributeAndHistoryForReal)
{
    // Uses real services and the real `FolderStyler` instead of the recording one, so the folder
    // ends up with an actual attribute and history entry.
    test::CoreServices services;
    services.smartIcons.setBuildDelayForTesting(500ms); // the index is still being built at first
    services.smartIcons.buildIndexIfNeeded();
    Preferences::setValue(prefs::folderWatcherDirectories, QStringList{root});
    FolderStyler styler(services.executors, services.history, services.attributes, services.smartIcons,
                        services.folderIcons);
    // Only the first three dependencies are given; the others keep their defaults, the real clock
    // among them.
    FolderWatcherService watcher({[] { return true; }, &styler, {skippedRoot}});
    watcher.setEnabled(true);
    QSignalSpy colorized(&watcher, &FolderWatcherService::folderColorized);
    ASSERT_TRUE(QDir(root).mkdir("untitled folder"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.pendingCount() == 1; }, 3000));
    ASSERT_TRUE(QDir(root).rename("untitled folder", "Invoices"));
    ASSERT_TRUE(colorized.wait(15000));
    // The second argument of the first `folderColorized` emission must be true.
    ASSERT_TRUE(colorized.first().at(1).toBool());

    const QString path = root + "/Invoices";
    const std::optional<ColorizationData> stored = ExtendedAttributesManager{}.readSettings(path);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->icon.has_value()); // the glyph waited for the index
    // The history entry for the new path must equal what was written to the folder's attributes.
    EXPECT_EQ(services.history.folderStyles().value(path), *stored);
}

TEST_F(FolderWatcherServiceTest, FolderCreatedUnderAnyOtherNameIsLeftAlone)
{
    auto watcher = startedWatcher(300ms);
    ASSERT_TRUE(QDir(root).mkdir("Projects"));
    // Neither a plain name nor an untitled name with a leading dot becomes pending.
    ASSERT_TRUE(QDir(root).mkdir(".untitled folder"));
    handledUpToNow(*watcher, root);
    EXPECT_EQ(watcher->pendingCount(), 1) << "the marker alone";
    EXPECT_TRUE(styledPaths().isEmpty());
}

TEST_F(FolderWatcherServiceTest, UntitledFolderLeftAloneIsStyledAfterTheTimeOut)
{
    auto watcher = startedWatcher(400ms);
    QSignalSpy colorized(watcher.get(), &FolderWatcherService::folderColorized);
    ASSERT_TRUE(QDir(root).mkpath("nested/deeper"));
    // New subfolders only get a watch as their creation events are handled, so the test waits for
    // all three before making the untitled folder deep inside.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->watchedDirectoryCount() == 3; }, 10000)); // root, nested, deeper
    ASSERT_TRUE(QDir(root).mkdir("nested/deeper/Neuer Ordner"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->pendingCount() == 1; }, 3000));
    // One millisecond short of the 400 ms time-out: styling must not start.
    clock.advance(399ms);
    EXPECT_TRUE(styledPaths().isEmpty()) << "not before the time-out";
    clock.advance(1ms);
    // The time-out fires inside `advance`, and `styleByName` records the path at once, so no event
    // loop pass is needed here.
    EXPECT_EQ(styledPaths(), QStringList{root + "/nested/deeper/Neuer Ordner"});
    // The completion comes through the recording styler's timer, so the test waits for the event
    // loop.
    EXPECT_TRUE(colorized.wait(10000));
    EXPECT_EQ(watcher->pendingCount(), 0);
}

// Folders made and renamed while the event loop is blocked, so that their events arrive in one read and the
// rename comes before a watch could be added to the new folder: one made untitled and named, one made hidden
// and shown, and one made under the name of a watched folder just moved out of the tree. Once the loop runs,
// each is watched under its name with what was made in it meanwhile, the untitled one is styled, and an
// untitled folder made in any of them later is styled too.
TEST_F(FolderWatcherServiceTest, FoldersMadeAndRenamedWhileTheLoopIsBlockedAreWatchedUnderTheirNewNames)
{
    // A 60 s time-out that the clock never reaches, so any styling here comes from a rename.
    auto watcher = startedWatcher(60s);
    QDir dir(root);
    ASSERT_TRUE(dir.mkdir("Archive"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->watchedPaths().contains(root + "/Archive"); }, 3000));
    // Inside the skipped prefix and named after the tree's unique suffix, so moving `Archive`
    // there takes it out of the watched tree.
    const QString movedOut = skippedRoot + "/Archive-" + QFileInfo(root).fileName();

    ASSERT_TRUE(dir.mkdir("untitled folder"));
    ASSERT_TRUE(dir.rename("untitled folder", "Projects"));
    ASSERT_TRUE(dir.mkpath(".drafts/2024"));
    ASSERT_TRUE(dir.rename(".drafts", "Drafts"));
    ASSERT_TRUE(dir.mkdir("Projects/Plans"));
    ASSERT_TRUE(dir.rename("Archive", movedOut));
    // A new folder takes the name of the watched one just moved out; the watcher must treat it as
    // a different folder.
    ASSERT_TRUE(dir.mkdir("Archive"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return styledPaths().contains(root + "/Projects"); }, 10000));
    for (const char* watched : {"/Projects", "/Projects/Plans", "/Drafts", "/Drafts/2024", "/Archive"})
        EXPECT_TRUE(QTest::qWaitFor([&] { return watcher->watchedPaths().contains(root + watched); }, 3000)) << watched;
    // Six: the root plus the five paths checked above.
    EXPECT_EQ(watcher->watchedDirectoryCount(), 6) << "the folder moved out is not watched any more";
    QDir(movedOut).removeRecursively();
    for (const QString& parent : {root + "/Projects", root + "/Drafts/2024", root + "/Archive"}) {
        ASSERT_TRUE(QDir(parent).mkdir("untitled folder"));
        // One at a time: each `Inner` is styled on rename and leaves the pending list, so the
        // count goes back to zero before the next parent.
        ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->pendingCount() == 1; }, 3000)) << parent.toStdString();
        ASSERT_TRUE(QDir(parent).rename("untitled folder", "Inner"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return styledPaths().contains(parent + "/Inner"); }, 10000))
            << parent.toStdString();
    }
    // `Projects` plus one `Inner` in each of the three parents.
    EXPECT_EQ(styledPaths().size(), 4);
}

TEST_F(FolderWatcherServiceTest, DeletedUntitledFolderIsNotStyledAtTheTimeOut)
{
    auto watcher = startedWatcher(300ms);
    ASSERT_TRUE(QDir(root).mkdir("untitled folder 3"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->pendingCount() == 1; }, 3000));
    // Removed while pending: the time-out below must find it gone and drop it instead of styling
    // it.
    ASSERT_TRUE(QDir(root).rmdir("untitled folder 3"));
    clock.advance(300ms);
    EXPECT_TRUE(styledPaths().isEmpty());
    EXPECT_EQ(watcher->pendingCount(), 0);
}

TEST_F(FolderWatcherServiceTest, RenameIsPairedWithThePendingFolderItself)
{
    auto watcher = startedWatcher(30s);
    ASSERT_TRUE(QDir(root).mkdir("untitled folder"));
    ASSERT_TRUE(QDir(root).mkdir("untitled folder 2"));
    ASSERT_TRUE(QDir(root).mkdir("Archive"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->pendingCount() == 2; }, 3000));

    // A rename within the same parent, but not of a pending folder, must not be paired with either
    // untitled folder.
    ASSERT_TRUE(QDir(root).rename("Archive", "Old Archive")); // another folder of the same parent
    handledUpToNow(*watcher, root);
    EXPECT_EQ(watcher->pendingCount(), 3) << "both untitled folders and the marker still wait";
    EXPECT_TRUE(styledPaths().isEmpty());

    QSignalSpy colorized(watcher.get(), &FolderWatcherService::folderColorized);
    ASSERT_TRUE(QDir(root).rename("untitled folder 2", "Music"));
    ASSERT_TRUE(colorized.wait(10000));
    EXPECT_EQ(styledPaths(), QStringList{root + "/Music"});
    // `untitled folder` and the marker remain.
    EXPECT_EQ(watcher->pendingCount(), 2);
}

TEST_F(FolderWatcherServiceTest, UntitledNamesCompareInLowerCase)
{
    // Accepted names differ from one another in case and in language, and one carries a trailing
    // number.
    for (const char* name : {"untitled folder 3", "Untitled Folder", "OHNE TITEL", "nouveau dossier", "НОВАЯ ПАПКА",
                             "新建文件夹", "New folder", "sin título"})
        EXPECT_TRUE(FolderWatcherService::isUntitledName(QString::fromUtf8(name))) << name;
    // Rejected names contain an untitled name inside a longer one, add a parenthesised suffix, or
    // give only part of one.
    for (const char* name : {"Projects", "my untitled folder", "New Folder (2)", "ohne"})
        EXPECT_FALSE(FolderWatcherService::isUntitledName(QString::fromUtf8(name))) << name;
}

TEST_F(FolderWatcherServiceTest, DirectoriesUnderSkippedPrefixesAreIgnored)
{
    // The tree itself lives wherever the build does (possibly under /tmp), so the skipped prefix is a test one.
    QTemporaryDir underTmp(skippedRoot + QStringLiteral("/pigmo-watch-XXXXXX"));
    Preferences::setValue(prefs::folderWatcherDirectories, QStringList{underTmp.path()});
    FolderWatcherService watcher(dependencies());
    watcher.setRenameTimeout(200ms);
    watcher.setEnabled(true);
    // Checked right after `setEnabled`, so the watcher already refuses the skipped tree at start.
    EXPECT_TRUE(watcher.watchedPaths().isEmpty()) << "no watch, so no event, under a skipped prefix";
    ASSERT_TRUE(QDir(underTmp.path()).mkdir("untitled folder"));
    // Even past the time-out nothing is pending, because no event ever arrived.
    clock.advance(200ms);
    EXPECT_EQ(watcher.pendingCount(), 0);
    EXPECT_TRUE(styledPaths().isEmpty());
}

TEST_F(FolderWatcherServiceTest, WatchingTheRootLeavesTheKernelsFoldersAndStopsAtTheLimit)
{
    FolderWatcherService::Dependencies bounded = dependencies();
    // Watches the whole file system with the real skipped prefixes, and stops at 64 watches to
    // keep the test small.
    bounded.skippedPrefixes = FolderWatcherService::defaultSkippedPrefixes();
    bounded.watchLimit = 64;
    Preferences::setValue(prefs::folderWatcherDirectories, QStringList{QStringLiteral("/")});
    FolderWatcherService watcher(bounded);
    QSignalSpy atLimit(&watcher, &FolderWatcherService::isAtWatchLimitChanged);
    watcher.setEnabled(true);
    ASSERT_TRUE(watcher.isRunning());
    EXPECT_EQ(watcher.watchedDirectoryCount(), 64);
    EXPECT_TRUE(watcher.isAtWatchLimit());
    // The at-limit signal fired exactly once while starting.
    ASSERT_EQ(atLimit.count(), 1);
    const QStringList watched = watcher.watchedPaths();
    EXPECT_TRUE(watched.contains(QStringLiteral("/")));
    EXPECT_TRUE(watched.contains(QStringLiteral("/usr"))); // the nearest directories first
    const QStringList kernels{QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev"),
                              QStringLiteral("/run")};
    for (const QString& path : watched) {
        // Each watched path must already be in clean form, and none may lie under a kernel
        // directory.
        EXPECT_EQ(QDir::cleanPath(path), path);
        EXPECT_FALSE(isWithinAny(path, kernels)) << path.toStdString();
    }

    // Changing the list restarts over a tree far below the limit, so the watcher leaves the
    // at-limit state and emits `false`.
    watcher.setWatchedDirectories({root}); // a small tree
    EXPECT_TRUE(watcher.isRunning());
    EXPECT_FALSE(watcher.isAtWatchLimit());
    ASSERT_EQ(atLimit.count(), 2);
    EXPECT_FALSE(atLimit.last().first().toBool());
}

// A kernel file system mounted where a watched tree passes (a chroot, a container's root) is not walked.
TEST_F(FolderWatcherServiceTest, PseudoFileSystemsMountedInsideAWatchedTreeAreNotWalked)
{
    const QString chroot = root + QStringLiteral("/chroot");
    for (const char* name : {"proc", "sys", "home/me"})
        ASSERT_TRUE(QDir(chroot).mkpath(QString::fromLatin1(name)));
    // Unmounts with `MNT_DETACH` when the test returns, including through `GTEST_SKIP` after the
    // first mount succeeded.
    struct Mounts {
        QStringList points;
        ~Mounts()
        {
            for (const QString& point : points)
                ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
        }
    } mounts;
    for (const auto& [type, place] : {std::pair{"proc", "/proc"}, std::pair{"sysfs", "/sys"}}) {
        const QString point = chroot + QLatin1String(place);
        // Mounting needs privileges; without them the test is skipped rather than failed.
        if (::mount(type, QFile::encodeName(point).constData(), type, 0, nullptr) != 0)
            GTEST_SKIP() << "cannot mount " << type << " here: " << std::strerror(errno);
        mounts.points.append(point);
    }
    auto watcher = startedWatcher();
    QStringList watched = watcher->watchedPaths();
    watched.sort();
    // The `proc` and `sys` mount points are missing: neither they nor anything below them is
    // watched.
    const QStringList expected{root, chroot, chroot + "/home", chroot + "/home/me"};
    // Sorted and joined, so the order of watching does not matter and a mismatch prints as
    // readable lines.
    EXPECT_EQ(watched.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    EXPECT_FALSE(watcher->isAtWatchLimit());
}

TEST_F(FolderWatcherServiceTest, StartNeedsAccessAndDirectoriesAndHappensOnce)
{
    // Switched on at an earlier run: construction, before access was checked, does not start.
    fullDiskAccess = false;
    // The stored preference turns the watcher on, yet constructing it must not start it.
    Preferences::setValue(prefs::folderWatcherEnabled, true);
    Preferences::setValue(prefs::folderWatcherDirectories, QStringList{root});
    FolderWatcherService watcher(dependencies());
    QSignalSpy running(&watcher, &FolderWatcherService::isRunningChanged);
    EXPECT_TRUE(watcher.isEnabled());
    EXPECT_FALSE(watcher.isRunning());

    watcher.setEnabled(true);
    EXPECT_FALSE(watcher.isRunning()) << "no access";
    EXPECT_EQ(running.count(), 0);

    fullDiskAccess = true;
    // The second `start` must do nothing: one `isRunningChanged` below.
    watcher.start();
    watcher.start();
    EXPECT_TRUE(watcher.isRunning());
    EXPECT_EQ(watcher.watchedPaths(), QStringList{root});
    EXPECT_EQ(running.count(), 1) << "started once";

    // An empty list stops the watcher and emits a second change; `stop` afterwards emits none.
    watcher.setWatchedDirectories({});
    EXPECT_FALSE(watcher.isRunning()) << "no directories to watch";
    EXPECT_EQ(running.count(), 2);
    watcher.stop();
    EXPECT_EQ(running.count(), 2) << "stopping what does not run changes nothing";
}

TEST_F(FolderWatcherServiceTest, AnEmptiedListGetsTheDefaultsBackAtTheNextStart)
{
    // Makes sure the home `Documents` directory exists, so the expected default list below
    // matches.
    QDir().mkpath(QDir::homePath() + "/Documents");
    const QStringList defaults{QDir::homePath(), QDir::homePath() + "/Documents"};
    {
        FolderWatcherService fresh(dependencies());
        EXPECT_EQ(fresh.watchedDirectories(), defaults);
        fresh.removeDirectory(QDir::homePath());
        fresh.removeDirectory(QDir::homePath() + "/Documents");
        EXPECT_TRUE(fresh.watchedDirectories().isEmpty()) << "emptied while it runs";
    }
    // Emptying the list is stored as an empty preference, not as the defaults.
    ASSERT_TRUE(Preferences::value(prefs::folderWatcherDirectories).isEmpty());
    // A new watcher fills an empty stored list with the defaults and writes them back.
    EXPECT_EQ(FolderWatcherService(dependencies()).watchedDirectories(), defaults);
    EXPECT_EQ(Preferences::value(prefs::folderWatcherDirectories), defaults);
}

TEST_F(FolderWatcherServiceTest, ChangingTheListDropsPendingFolders)
{
    auto watcher = startedWatcher(30s);
    ASSERT_TRUE(QDir(root).mkdir("untitled folder"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->pendingCount() == 1; }, 3000));
    // A directory already in the list changes nothing, so the pending folder stays.
    watcher->addDirectory(root); // already present: nothing happens
    EXPECT_EQ(watcher->pendingCount(), 1);
    // Removing a path that is not in the list still saves and restarts, and the restart drops the
    // pending folder, so the rename below is not styled.
    watcher->removeDirectory(root + "/absent"); // saves and restarts
    EXPECT_EQ(watcher->pendingCount(), 0);
    EXPECT_TRUE(watcher->isRunning());
    ASSERT_TRUE(QDir(root).rename("untitled folder", "Invoices"));
    handledUpToNow(*watcher, root);
    EXPECT_TRUE(styledPaths().isEmpty());
}

TEST_F(FolderWatcherServiceTest, BurstOfFiveHundredUntitledFoldersRenamedAreEachStyledOnce)
{
    constexpr int count = 500;
    auto watcher = startedWatcher(60s);
    QSignalSpy colorized(watcher.get(), &FolderWatcherService::folderColorized);
    QDir dir(root);
    for (int i = 1; i <= count; ++i)
        ASSERT_TRUE(dir.mkdir(QStringLiteral("untitled folder %1").arg(i)));
    // All 500 creation events must be handled before any rename, so each rename can pair with a
    // pending folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->pendingCount() == count; }, 10000)) << watcher->pendingCount();
    for (int i = 1; i <= count; ++i)
        ASSERT_TRUE(dir.rename(QStringLiteral("untitled folder %1").arg(i), QStringLiteral("Folder %1").arg(i)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return colorized.count() == count; }, 20000)) << colorized.count();
    handledUpToNow(*watcher, root);

    QStringList expected;
    for (int i = 1; i <= count; ++i)
        expected.append(root + QStringLiteral("/Folder %1").arg(i));
    QStringList styledSorted = styledPaths();
    // Styling order is not checked, only that each renamed path appears once.
    styledSorted.sort();
    expected.sort();
    EXPECT_EQ(styledSorted, expected);
    // Each of the 500 completions arrived once.
    EXPECT_EQ(recorded.size(), count);
    EXPECT_EQ(watcher->pendingCount(), 1) << "the marker alone";
}

} // namespace

/*
 * Tests ApplyJob, which runs the models of a ColorizationModelsGroup through a FolderStyler. It
 * reports each folder through folderApplied, the icons shown before it writes through iconsBefore,
 * and the folders that failed through finished and failures(). Each test makes folders in a
 * temporary directory under the home and sets colours on the group's models. It then starts a job,
 * waits for finished, and reads back the gvfs metadata, extended attributes and history store. The
 * fixture's styler shares the executors, history, attributes, smart icons and folder icons of
 * test::CoreServices, so what the job writes is seen through the same services the checks read.
 */
#include "services/ApplyJob.h"

#include "platform/FolderIcons.h"
#include "platform/GvfsMetadata.h"
#include "services/FolderStyler.h"
#include "smart/SmartIconService.h"
#include "storage/ColorizationHistoryStore.h"
#include "storage/ExtendedAttributesManager.h"
#include "support/CoreServices.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pigmo;
using namespace std::chrono_literals;

namespace {

// Folders of their own in the test's home (a real file system with user attributes and gvfs metadata),
// edited in a group that writes through a real folder styler.
class ApplyJobTest : public ::testing::Test {
protected:
    // Makes the subfolder first and dereferences what Folder::fromPath returns, so the directory
    // must exist before the Folder is built.
    Folder folder(const QString& name)
    {
        EXPECT_TRUE(QDir(dir.path()).mkpath(name));
        return *Folder::fromPath(dir.filePath(name));
    }
    // Runs a job over the group's models to its end; its failures.
    QList<Folder> apply(ColorizationModelsGroup& group, const QList<Folder>& shownBefore = {})
    {
        ApplyJob job(group.models(), &styler);
        QSignalSpy finished(&job, &ApplyJob::finished);
        job.start(shownBefore);
        // finished can already have been emitted before start returns, so the count is checked
        // first; a bare wait would then sit out the whole 30 s and fail.
        EXPECT_TRUE(finished.count() > 0 || finished.wait(30000));
        return job.failures();
    }
    QByteArray historyLog() const
    {
        QFile file(services.history.storageDirectory() + "/" + HistoryLogFile::name);
        // An unopened file gives an empty array. The log holds slashes escaped as \/, so turning
        // them back lets a folder path be searched for as it is written.
        return file.open(QIODevice::ReadOnly) ? file.readAll().replace("\\/", "/") : QByteArray();
    }

    // The XXXXXX becomes a unique suffix, and the directory is removed when the fixture is
    // destroyed.
    QTemporaryDir dir{QDir::homePath() + "/applied-XXXXXX"};
    test::LogCapture log;
    test::CoreServices services;
    // Declared last, so it is destroyed first, before the services it was built from.
    FolderStyler styler{services.executors, services.history, services.attributes, services.smartIcons,
                        services.folderIcons};
};

} // namespace

TEST_F(ApplyJobTest, AppliesEveryStyleInOrderAndWritesTheHistoryOnceAtTheEnd)
{
    const Folder a = folder("a"), gone = folder("gone"), b = folder("b");
    ColorizationModelsGroup group({a, gone, b}, false, services.colorization(&styler));
    group.models()[0]->setColor(HSL{300, 80, 50});
    group.models()[2]->setColor(HSL{40, 90, 55});
    // Removed after the group built its model, so the job still gets three models and must report
    // the middle one as failed.
    ASSERT_TRUE(QDir(gone.path()).removeRecursively()); // it cannot take an icon
    QList<std::pair<Folder, bool>> reports;
    bool writtenBeforeTheEnd = false;
    ApplyJob job(group.models(), &styler);
    QObject::connect(&job, &ApplyJob::folderApplied, [&](const Folder& folder, bool succeeded) {
        reports.append({folder, succeeded});
        // Read at each report: if a's path were already in the log before the job ended, the
        // history would have been written per folder rather than once.
        writtenBeforeTheEnd |= historyLog().contains(QFile::encodeName(a.path()));
    });
    QSignalSpy finished(&job, &ApplyJob::finished);
    job.start();
    ASSERT_TRUE(finished.wait(30000));

    EXPECT_EQ(reports, (QList<std::pair<Folder, bool>>{{a, true}, {gone, false}, {b, true}}));
    // finished carries the failures as its first argument, the same list failures() returns
    // afterwards.
    EXPECT_EQ(finished.first().first().value<QList<Folder>>(), QList<Folder>{gone});
    EXPECT_EQ(job.failures(), QList<Folder>{gone});
    EXPECT_TRUE(log.contains("Could not change the icon of: gone"));
    for (const Folder& styled : {a, b}) {
        // a is model 0 and b is model 2; gone, between them, has no style to check.
        const qsizetype index = styled == a ? 0 : 2;
        EXPECT_FALSE(GvfsMetadata::customIcon(styled.path()).isEmpty());
        EXPECT_EQ(services.attributes.readSettings(styled.path()), group.models()[index]->lastUsedData());
        EXPECT_TRUE(services.history.folderStyles().contains(styled.path()));
    }
    services.history.waitForWrites(); // the batch's one write is the writer thread's
    // Tested only after waitForWrites, since a write still pending on the writer thread would not
    // show in the log read inside the reports either.
    EXPECT_FALSE(writtenBeforeTheEnd) << "the history is written once, when the job ends";
    EXPECT_TRUE(historyLog().contains(QFile::encodeName(b.path())));
}

// A folder still being styled by the smart workflow shows its old style (and frames of the loading
// animation) until its proposal is ready: that proposal is what it takes.
TEST_F(ApplyJobTest, AFolderStillBeingStyledByTheSmartWorkflowTakesItsProposal)
{
    // With the index build held back, the recipes model stays in its loading state long enough for
    // the job to meet it there.
    services.smartIcons.setBuildDelayForTesting(1500ms); // the workflow waits for the index
    services.smartIcons.rebuildIndex();
    const Folder recipes = folder("Recipes");
    ColorizationModelsGroup group({recipes}, true, services.colorization(&styler));
    const ColorizationModelsGroup::Model model = group.models().first();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->smartLoadingState() == SmartLoadingState::loading; }, 5000));
    // The style shown while loading; the stored style must differ from it, which proves the job
    // took the proposal and not this.
    const ColorizationData before = *model->lastUsedData();

    EXPECT_TRUE(apply(group).isEmpty());
    EXPECT_NE(model->smartLoadingState(), SmartLoadingState::loading);
    const std::optional<ColorizationData> stored = services.attributes.readSettings(recipes.path());
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, *model->lastUsedData());
    EXPECT_NE(*stored, before);
    EXPECT_TRUE(stored->icon) << "the proposal's glyph";
}

// The icons the folders show before the job are read ahead of its first write.
TEST_F(ApplyJobTest, ReadsTheIconsShownBeforeAheadOfEveryWrite)
{
    const Folder a = folder("a"), b = folder("b");
    ColorizationModelsGroup group({a, b}, false, services.colorization(&styler));
    group.models()[0]->setColor(HSL{0, 90, 50});
    // A first run gives a a red icon (hue 0), which is what it shows when the second job starts.
    ASSERT_TRUE(apply(group).isEmpty());
    const QImage red = services.folderIcons.icon(a.path());
    ASSERT_FALSE(red.isNull());

    group.models()[0]->setColor(HSL{220, 90, 50});
    ApplyJob job(group.models(), &styler);
    QSignalSpy before(&job, &ApplyJob::iconsBefore);
    QSignalSpy finished(&job, &ApplyJob::finished);
    // Passing a as shown before makes the job emit iconsBefore once, holding a's red icon as read
    // before the blue one is written.
    job.start({a});
    ASSERT_TRUE(finished.wait(30000));
    ASSERT_EQ(before.count(), 1);
    EXPECT_EQ(before.first().first().value<QList<QImage>>(), QList<QImage>{red});
    EXPECT_NE(services.folderIcons.icon(a.path()), red) << "the new icon was set";
}

TEST_F(ApplyJobTest, WithoutAStylerEveryFolderKeepsItsIcon)
{
    const Folder a = folder("a");
    ColorizationModelsGroup group({a}, false, services.colorization());
    // With no styler nothing can be written, so 5 s is ample and every folder lands in the
    // failures.
    ApplyJob job(group.models(), nullptr);
    QSignalSpy finished(&job, &ApplyJob::finished);
    job.start({a});
    ASSERT_TRUE(finished.count() > 0 || finished.wait(5000));
    EXPECT_EQ(job.failures(), QList<Folder>{a});
    EXPECT_FALSE(services.attributes.readSettings(a.path()));
}

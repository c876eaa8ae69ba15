/*
 * Tests ColorizationViewModel. It covers how create picks a folder's starting style: its extended
 * attribute first, then the history, then the defaults. It also covers how each setter re-renders
 * the whole style, how setFolderIcon and resetFolderIcon go through a FolderStyler and report
 * through callbacks, and the timeline of the smart workflow's loading states. The second argument
 * to create asks for the smart workflow to start on its own for an unstyled folder.
 * services.colorization takes an optional styler and clock; the tests without a styler write
 * nothing, and a ManualClock lets the animation and success display be stepped to the millisecond.
 */
#include "services/ColorizationViewModel.h"
#include "services/FolderStyler.h"
#include "smart/SmartIconService.h"
#include "storage/ColorizationHistoryStore.h"
#include "storage/ExtendedAttributesManager.h"
#include "support/CoreServices.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace pigmo;
using namespace std::chrono_literals;

namespace {

// Styles compared in these tests differ only in hue. The size defaults to 120, unlike the model's
// default of 170, and passing nullopt gives a style recorded without a size.
ColorizationData style(double hue, std::optional<double> size = 120)
{
    return ColorizationData{HSL{hue, 60, 40}, 0.8, std::nullopt, size, IconStyle::inverted()};
}

// Folders of its own in a temporary directory of the test's home (a real file system with user attributes).
class ColorizationViewModelTest : public ::testing::Test {
protected:
    Folder folder(const QString& name)
    {
        // The Folder is built after mkpath, so the path exists when fromPath sees it.
        QDir(dir.path()).mkpath(name);
        return *Folder::fromPath(dir.filePath(name));
    }
    void waitForCompletion(bool& done)
    {
        // ASSERT_TRUE here returns only from this helper; the calling test goes on and its later
        // expectations fail as well.
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    }

    QTemporaryDir dir{QDir::homePath() + "/folders-XXXXXX"};
    test::LogCapture log;
    test::CoreServices services;
    // Used only where a test passes &styler to services.colorization; every other model has no
    // styler.
    FolderStyler styler{services.executors, services.history, services.attributes, services.smartIcons,
                        services.folderIcons};
};

TEST_F(ColorizationViewModelTest, AttributeStyleWinsOverTheHistory)
{
    const Folder url = folder("Both");
    // Hue 10 in the attribute and hue 200 in the history, so the loaded hue shows which source
    // won.
    services.attributes.writeSettings(style(10), url.path());
    services.history.record(url.path(), style(200));
    // Cleared after the writes, so only the messages logged by create are searched.
    log.clear();
    auto model = ColorizationViewModel::create(url, true, services.colorization());
    EXPECT_NEAR(model->color().hue, 10, 1e-9);
    EXPECT_EQ(model->iconStyle(), IconStyle::inverted());
    EXPECT_TRUE(log.contains("Loaded settings from extended attributes for " + url.path()));
    EXPECT_FALSE(log.contains("Loaded settings from history store"));
    QCoreApplication::processEvents();                              // where an unstyled folder's workflow starts
    EXPECT_EQ(model->smartLoadingState(), SmartLoadingState::idle); // a styled folder never runs it
}

TEST_F(ColorizationViewModelTest, HistoryStyleWithoutSizeKeepsTheDefaultSize)
{
    const Folder url = folder("History");
    // The history record has no size, so the model keeps its default of 170 while taking hue 200
    // from the record.
    services.history.record(url.path(), style(200, std::nullopt));
    auto model = ColorizationViewModel::create(url, false, services.colorization());
    EXPECT_NEAR(model->color().hue, 200, 1e-9);
    EXPECT_EQ(model->iconSize(), 170);
    EXPECT_TRUE(log.contains("Loaded settings from history store for " + url.path()));
}

TEST_F(ColorizationViewModelTest, UnstyledFolderShowsDefaultsAndRunsSmartOnlyWhenAsked)
{
    const Folder url = folder("Fresh");
    // Both models are for the same unstyled folder; only the second argument differs, and only
    // eager starts the workflow once events run.
    auto quiet = ColorizationViewModel::create(url, false, services.colorization());
    EXPECT_TRUE(log.contains("No settings found in attributes or history for " + url.path() + ". Using defaults."));
    EXPECT_EQ(quiet->lastUsedData(),
              (ColorizationData{HSL{195, 100, 50}, 0.6, std::nullopt, 170, IconStyle::vibrant()}));
    EXPECT_FALSE(quiet->image().isNull());
    auto eager = ColorizationViewModel::create(url, true, services.colorization());
    QCoreApplication::processEvents();
    EXPECT_EQ(quiet->smartLoadingState(), SmartLoadingState::idle);
    EXPECT_EQ(eager->smartLoadingState(), SmartLoadingState::loading);
    // A running workflow keeps its model alive; let it end so the model is released.
    services.smartIcons.buildIndexIfNeeded();
    ASSERT_TRUE(QTest::qWaitFor([&] { return eager->smartLoadingState() == SmartLoadingState::idle; }, 30000));
}

TEST_F(ColorizationViewModelTest, EachChangeRendersTheWholeCurrentStyle)
{
    auto model = ColorizationViewModel::create(folder("Live"), false, services.colorization());
    // Set before the spy exists, so the single counted render is the one setIntensity causes.
    model->setIconStyle(IconStyle::original());
    QSignalSpy rendered(model.get(), &ColorizationViewModel::imageChanged);
    model->setIntensity(0.25);
    EXPECT_EQ(rendered.count(), 1);
    // The rendered style keeps the earlier icon style change along with the new intensity, because
    // each change renders the whole current style.
    EXPECT_EQ(model->lastUsedData(),
              (ColorizationData{HSL{195, 100, 50}, 0.25, std::nullopt, 170, IconStyle::original()}));
    model->resetToDefaults();
    // resetToDefaults puts back intensity 0.6 and the vibrant style as well as the colour.
    EXPECT_EQ(model->lastUsedData(),
              (ColorizationData{HSL{195, 100, 50}, 0.6, std::nullopt, 170, IconStyle::vibrant()}));
}

TEST_F(ColorizationViewModelTest, SetIconWritesAttributeAndHistoryBeforeTheCompletion)
{
    const Folder url = folder("Invoices");
    auto model = ColorizationViewModel::create(url, false, services.colorization(&styler));
    const ColorizationData data = style(30);
    bool done = false, succeeded = false, recordedFirst = false;
    model->setFolderIcon(data, [&](const QString& error) {
        // Read inside the callback, so it is true only if the history already held the folder when
        // the completion ran.
        recordedFirst = services.history.folderStyles().contains(url.path());
        succeeded = error.isEmpty();
        done = true;
    });
    waitForCompletion(done);
    EXPECT_TRUE(succeeded);
    EXPECT_TRUE(recordedFirst);
    EXPECT_EQ(services.attributes.readSettings(url.path()), data);
    EXPECT_TRUE(log.contains("Successfully set folder icon on " + url.path()));
    EXPECT_TRUE(log.contains("setting icon for: " + url.path() + " on thread: "));
}

TEST_F(ColorizationViewModelTest, RefusedSetIconTouchesNothingAndReportsFalse)
{
    const Folder url = folder("Gone");
    auto model = ColorizationViewModel::create(url, false, services.colorization(&styler));
    // Removed after create, so the model loads normally but the styler must refuse the write.
    QDir(url.path()).removeRecursively();
    bool done = false, succeeded = true;
    model->setFolderIcon(style(30), [&](const QString& error) {
        succeeded = error.isEmpty();
        done = true;
    });
    waitForCompletion(done);
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(services.history.folderStyles().contains(url.path()));
    EXPECT_TRUE(log.contains("Failed to set folder icon on " + url.path()));
}

TEST_F(ColorizationViewModelTest, NonFiniteStyleIsRefusedBeforeTheFolderIsTouched)
{
    const Folder url = folder("Infinite");
    auto model = ColorizationViewModel::create(url, false, services.colorization(&styler));
    ColorizationData data = style(30);
    // One non-finite number is enough for the style to be refused.
    data.iconSize = std::numeric_limits<double>::infinity();
    bool done = false, succeeded = true;
    model->setFolderIcon(data, [&](const QString& error) {
        succeeded = error.isEmpty();
        done = true;
    });
    waitForCompletion(done);
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(log.contains("Refused to style " + url.path() + ": the style holds a non-finite number."));
    // No .directory appears, so the refusal came before any icon entry was written.
    EXPECT_FALSE(QFileInfo::exists(url.path() + "/.directory")) << "no icon set";
    EXPECT_FALSE(services.attributes.readSettings(url.path()));
    EXPECT_FALSE(services.history.folderStyles().contains(url.path()));
}

TEST_F(ColorizationViewModelTest, ResetShowsDefaultsAtOnceAndForgetsTheCurrentStyleOnly)
{
    const Folder url = folder("Reset");
    auto model = ColorizationViewModel::create(url, false, services.colorization(&styler));
    bool done = false;
    model->setFolderIcon(style(30), [&](const QString&) { done = true; });
    waitForCompletion(done);
    // Shows style 30 in the model, so the reset has a style to replace with the defaults.
    model->apply(style(30));

    done = false;
    bool succeeded = false;
    model->resetFolderIcon([&](bool ok) {
        succeeded = ok;
        done = true;
    });
    // Checked before waiting: the model shows the defaults as soon as the reset is asked for,
    // while the styler still works.
    EXPECT_EQ(model->color(), (HSL{195, 100, 50})); // before the removal ran
    waitForCompletion(done);
    EXPECT_TRUE(succeeded);
    EXPECT_FALSE(services.history.folderStyles().contains(url.path()));
    EXPECT_FALSE(services.attributes.readSettings(url.path()));
    services.history.loadChronologicalLog();
    // Reloaded from disk, the log still holds the one entry the earlier set wrote; the reset
    // forgets only the folder's current style.
    EXPECT_EQ(services.history.chronologicalLog().size(), 1);
    EXPECT_TRUE(log.contains("Folder icon reset successfully for " + url.path() + "!"));
}

TEST_F(ColorizationViewModelTest, FailedResetShowsTheStyleTheFolderStillHas)
{
    const Folder url = folder("Stuck");
    // The history gives the model hue 300 at creation; after the refused reset the model must show
    // that hue again rather than the defaults.
    services.history.record(url.path(), style(300));
    auto model = ColorizationViewModel::create(url, false, services.colorization(&styler));
    QDir(url.path()).removeRecursively(); // the removal will be refused
    bool done = false, succeeded = true;
    model->resetFolderIcon([&](bool ok) {
        succeeded = ok;
        done = true;
    });
    waitForCompletion(done);
    EXPECT_FALSE(succeeded);
    EXPECT_NEAR(model->color().hue, 300, 1e-9);
    EXPECT_TRUE(log.contains("Failed to reset folder icon on " + url.path()));
}

TEST_F(ColorizationViewModelTest, SmartWorkflowTimeline)
{
    services.smartIcons.buildIndexIfNeeded();
    // With the index ready, the proposal can come back as soon as the animation ends, so the clock
    // alone drives the timeline.
    ASSERT_TRUE(services.smartIcons.waitUntilReady(30s));
    test::ManualClock clock;
    auto model = ColorizationViewModel::create(folder("Music"), false, services.colorization(nullptr, clock));
    QSignalSpy states(model.get(), &ColorizationViewModel::smartLoadingStateChanged);
    QSignalSpy styled(model.get(), &ColorizationViewModel::styleChanged);
    const auto state = [&] { return model->smartLoadingState(); };
    model->runSmartWorkflow();
    // states counts one change: the second call neither restarts the animation nor emits again.
    model->runSmartWorkflow(); // a second press while loading does nothing
    EXPECT_EQ(states.count(), 1);
    EXPECT_EQ(state(), SmartLoadingState::loading);

    // Twelve frames of 80 ms, then the proposal is asked for (off this thread) and applied once it is back.
    clock.advance(ColorizationViewModel::frameInterval * ColorizationViewModel::loadingFrames - 1ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(state(), SmartLoadingState::loading);
    EXPECT_EQ(styled.count(), 0);
    clock.advance(1ms);
    // The proposal is made off this thread, so real time is waited for here rather than clock
    // time.
    ASSERT_TRUE(test::waitUntil([&] { return state() == SmartLoadingState::success; }));
    EXPECT_TRUE(model->icon().has_value());
    EXPECT_EQ(styled.count(), 1); // the whole proposal, rendered once

    // 700 ms of success, then idle.
    clock.advance(ColorizationViewModel::successDisplay - 1ms);
    EXPECT_EQ(state(), SmartLoadingState::success);
    clock.advance(1ms);
    EXPECT_EQ(state(), SmartLoadingState::idle);
    // Three changes in all: loading, success and idle.
    EXPECT_EQ(states.count(), 3);
}

TEST_F(ColorizationViewModelTest, SmartWorkflowStartedBeforeTheIndexIsReadyEndsWithAGlyph)
{
    // A fresh CoreServices has not built the index, so the workflow must wait for it.
    ASSERT_FALSE(services.smartIcons.isReady());
    test::ManualClock clock;
    auto model = ColorizationViewModel::create(folder("Recipes"), true, services.colorization(nullptr, clock));
    QCoreApplication::processEvents(); // the workflow starts
    // 2 s is well past the 960 ms animation, yet the model is still loading because the proposal
    // waits for the index.
    clock.advance(2s);
    EXPECT_EQ(model->smartLoadingState(), SmartLoadingState::loading); // animating past its 12 frames
    // The index is built in real time, so this waits up to 30 s for success.
    ASSERT_TRUE(test::waitUntil([&] { return model->smartLoadingState() == SmartLoadingState::success; }, 30000));
    EXPECT_TRUE(model->icon().has_value());
    clock.advance(ColorizationViewModel::successDisplay); // the workflow ends and lets go of its model
    EXPECT_EQ(model->smartLoadingState(), SmartLoadingState::idle);
}

} // namespace

TEST_F(ColorizationViewModelTest, AModelWithoutAStylerWritesNothing)
{
    const Folder url = folder("Scene");
    auto model = ColorizationViewModel::create(url, false, services.colorization());
    bool applied = true, removed = true;
    // Checked right after the calls with no waiting: without a styler, both callbacks report
    // failure before the call returns.
    model->setFolderIcon(style(30), [&](const QString& error) { applied = error.isEmpty(); });
    model->removeFolderIcon([&](bool ok) { removed = ok; });
    EXPECT_FALSE(applied);
    EXPECT_FALSE(removed);
    EXPECT_FALSE(services.attributes.readSettings(url.path()));
    EXPECT_FALSE(services.history.folderStyles().contains(url.path()));
}

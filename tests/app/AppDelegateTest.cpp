/*
 * Drives AppDelegate through whole launches and checks what the user would see: whether the
 * onboarding or the main view comes first and at what size, the order of the launch steps, hiding
 * and showing the window, and folders handed over through AppGroupStore and confirmed in a
 * directory panel after a delay. Further tests cover reopen and forwarded requests, the settings
 * alert, the interface language and the display modes. Each test builds its own AppServices and
 * delegate, prepares preferences or handed-over folders, then calls applicationDidFinishLaunching.
 * Timed steps run on a ManualClock advanced by hand, with processEvents or qWaitFor letting the
 * event loop deliver them.
 */
#include "app/AppDelegate.h"
#include "app/AppServices.h"
#include "app/MainWindow.h"
#include "app/StatusItem.h"
#include "platform/AppGroupStore.h"
#include "platform/SingleInstance.h"
#include "platform/TaskbarHint.h"
#include "services/DisplayModeManager.h"
#include "storage/Preferences.h"
#include "support/DirectoryPanelAnswer.h"
#include "support/ManualClock.h"
#include "ui/main/MainView.h"
#include "ui/onboarding/OnboardingButtons.h"
#include "ui/onboarding/OnboardingScreens.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/settings/SettingsView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pigmo;
using namespace std::chrono_literals;
using Step = AppDelegate::LaunchStep;

namespace {

class AppDelegateTest : public ::testing::Test {
protected:
    // Cleared before each test, so a scenario set by one test cannot skip the onboarding in the
    // next.
    void SetUp() override { qunsetenv("SCREENSHOT_SCENARIO"); }

    // Creates the folder under the temporary root and returns it as a Folder.
    Folder makeFolder(const QString& relative)
    {
        EXPECT_TRUE(QDir(root.path()).mkpath(relative));
        return *Folder::fromPath(root.filePath(relative));
    }
    // Tests that call this start straight at the main view; the others see the onboarding first.
    static void completeOnboarding() { Preferences::setValue(prefs::hasCompletedOnboarding, true); }

    // Removed with the fixture, so every test starts from an empty root.
    QTemporaryDir root;
};

} // namespace

TEST_F(AppDelegateTest, FirstStartShowsTheOnboardingThenTheMainViewAt900By560)
{
    AppServices services;
    AppDelegate delegate(services);
    delegate.applicationDidFinishLaunching({});
    MainWindow* window = delegate.mainWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pigmo"));
    // 780 by 480 while the onboarding shows; the same window later holds the main view at 900 by
    // 560.
    EXPECT_EQ(window->content()->size(), QSize(780, 480));
    auto* onboarding = qobject_cast<OnboardingView*>(window->content());
    ASSERT_TRUE(onboarding);
    ASSERT_TRUE(delegate.contentView()); // waits behind the onboarding
    MainView* waiting = delegate.contentView();

    // finish() must emit onboardingCompleted exactly once, store the preference and swap in the
    // main view built at launch.
    QSignalSpy completed(&delegate, &AppDelegate::onboardingCompleted);
    onboarding->finish();
    EXPECT_EQ(completed.count(), 1);
    EXPECT_TRUE(Preferences::value(prefs::hasCompletedOnboarding));
    EXPECT_EQ(window->content(), waiting);
    EXPECT_EQ(window->content()->size(), QSize(900, 560));
    EXPECT_TRUE(delegate.statusItem());
}

TEST_F(AppDelegateTest, LaunchRunsItsStepsInOrder)
{
    // A folder is handed over before launch, so the last step, pendingFoldersScheduled, is part of
    // the run.
    completeOnboarding();
    ASSERT_TRUE(AppGroupStore::setFolderURLs({makeFolder(QStringLiteral("one")).url().toString()}));
    AppServices services;
    AppDelegate delegate(services);
    QList<Step> steps;
    // Each finished step is recorded in emission order; the comparison below needs the exact
    // sequence, with none missing or extra.
    QObject::connect(&delegate, &AppDelegate::launchStepFinished, [&](Step s) { steps.append(s); });
    delegate.applicationDidFinishLaunching({});
    const QList<Step> expected{Step::activationPolicy,
                               Step::mainMenu,
                               Step::historyMigration,
                               Step::fullDiskAccessCheck,
                               Step::folderWatcher,
                               Step::keywordIndex,
                               Step::extensionFolders,
                               Step::statusItem,
                               Step::content,
                               Step::mainWindow,
                               Step::appearanceAndDisplayMode,
                               Step::activation,
                               Step::servicesProvider,
                               Step::pendingFoldersScheduled};
    EXPECT_EQ(steps, expected);
    // The program keeps running while its window is hidden.
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
}

TEST_F(AppDelegateTest, LaterStartsShowTheMainViewAndNoConfirmationIsScheduled)
{
    completeOnboarding();
    AppServices services;
    AppDelegate delegate(services);
    QList<Step> steps;
    QObject::connect(&delegate, &AppDelegate::launchStepFinished, [&](Step s) { steps.append(s); });
    delegate.applicationDidFinishLaunching({});
    EXPECT_EQ(delegate.mainWindow()->content(), delegate.contentView());
    EXPECT_TRUE(delegate.contentView()->isShowingDropZone());
    EXPECT_EQ(delegate.mainWindow()->content()->size(), QSize(900, 560));
    // With nothing handed over, no confirmation is scheduled.
    EXPECT_FALSE(steps.contains(Step::pendingFoldersScheduled));
}

TEST_F(AppDelegateTest, TheToolbarsSettingsButtonOpensTheSettingsPage)
{
    completeOnboarding();
    AppServices services;
    AppDelegate delegate(services);
    delegate.applicationDidFinishLaunching({});
    MainView* view = delegate.contentView();
    ASSERT_NE(view, nullptr);
    auto* settings = view->findChild<SettingsView*>();
    ASSERT_NE(settings, nullptr) << "the main view carries the settings page";
    // The page starts on the drop zone and switches to settings only when asked.
    EXPECT_EQ(view->page(), MainView::Page::dropZone);
    view->setSettingsOpened(true);
    EXPECT_EQ(view->page(), MainView::Page::settings);
    EXPECT_TRUE(settings->isVisibleTo(view));
}

TEST_F(AppDelegateTest, ScreenshotScenarioSkipsTheOnboardingAndWrongCaseDoesNot)
{
    // The exact value history skips the onboarding and loads three folders, although the
    // onboarding was never completed here.
    qputenv("SCREENSHOT_SCENARIO", "history");
    {
        // Scoped, so the first delegate and its services are gone before the second launch.
        AppServices services;
        AppDelegate delegate(services);
        delegate.applicationDidFinishLaunching({});
        ASSERT_EQ(delegate.mainWindow()->content(), delegate.contentView());
        EXPECT_EQ(delegate.contentView()->folders().size(), 3);
    }
    // A value differing only in case is not recognised, so the onboarding shows.
    qputenv("SCREENSHOT_SCENARIO", "History");
    AppServices services;
    AppDelegate delegate(services);
    delegate.applicationDidFinishLaunching({});
    EXPECT_TRUE(qobject_cast<OnboardingView*>(delegate.mainWindow()->content()));
}

TEST_F(AppDelegateTest, ClosingHidesTheWindowAndToggleBringsItBack)
{
    completeOnboarding();
    AppServices services;
    AppDelegate delegate(services);
    delegate.applicationDidFinishLaunching({});
    MainWindow* window = delegate.mainWindow();
    QWidget* content = window->content();
    // close() is refused and the window is hidden instead; toggleWindow then shows it with the
    // same content, and a second toggle hides it again.
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->isVisible());
    delegate.toggleWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->content(), content);
    delegate.toggleWindow();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(AppDelegateTest, HandedOverFoldersAreConfirmedAfterLaunchAndTheKeysRemoved)
{
    completeOnboarding();
    const Folder picked = makeFolder(QStringLiteral("picked"));
    const Folder other = makeFolder(QStringLiteral("other"));
    // A container is handed over besides the two folders; its subfolder inner joins them, after
    // the listed ones.
    const Folder container = makeFolder(QStringLiteral("box"));
    const Folder inner = makeFolder(QStringLiteral("box/inner"));
    ASSERT_TRUE(AppGroupStore::setFolderURLs({picked.url().toString(), other.url().toString()}));
    ASSERT_TRUE(AppGroupStore::setContainerURL(container.url().toString()));

    AppServices services;
    test::ManualClock clock;
    AppDelegate delegate(services, nullptr, clock);
    delegate.applicationDidFinishLaunching({});
    EXPECT_EQ(delegate.foldersFromExtension(), (QList<Folder>{picked, other, inner}));
    // The launch took the hand-over, so the store is empty afterwards.
    const Result<HandOver> left = AppGroupStore::take();
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->isEmpty());

    MainView* view = delegate.contentView();
    qRegisterMetaType<QFileDialog*>();
    QSignalSpy panels(view, &MainView::directoryPanelOpened);
    // Answers the next directory panel with picked alone, so only that folder ends up open.
    test::answerNextDirectoryPanel(view, {picked.path()});
    // The panel is scheduled 100 ms after launch: at 99 ms nothing has opened, and one more
    // millisecond opens it.
    clock.advance(99ms);
    // Lets the event loop run the timers that are due on the advanced clock.
    QCoreApplication::processEvents();
    EXPECT_EQ(panels.count(), 0); // not before 0.1 s
    clock.advance(1ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panels.count() == 1; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->folders().isEmpty(); }, 3000));
    EXPECT_EQ(view->folders(), QList<Folder>{picked});
    EXPECT_EQ(view->currentFolder(), picked);
    EXPECT_TRUE(delegate.foldersFromExtension().isEmpty());
}

TEST_F(AppDelegateTest, FoldersHandedOverDuringTheOnboardingWaitForItsEnd)
{
    const Folder early = makeFolder(QStringLiteral("early"));
    const Folder late = makeFolder(QStringLiteral("late"));
    ASSERT_TRUE(AppGroupStore::setFolderURLs({early.url().toString()}));
    AppServices services;
    test::ManualClock clock;
    AppDelegate delegate(services, nullptr, clock);
    delegate.applicationDidFinishLaunching({});
    auto* onboarding = qobject_cast<OnboardingView*>(delegate.mainWindow()->content());
    ASSERT_TRUE(onboarding);
    MainView* view = delegate.contentView();
    qRegisterMetaType<QFileDialog*>();
    QSignalSpy panels(view, &MainView::directoryPanelOpened);
    // Well past the delay, yet no panel opens while the onboarding is on screen.
    clock.advance(300ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(panels.count(), 0) << "no confirmation over the onboarding";
    EXPECT_EQ(delegate.foldersFromExtension(), QList<Folder>{early});

    // The file manager hands over more meanwhile, and starts the program again: the onboarding stays.
    ASSERT_TRUE(AppGroupStore::setFolderURLs({late.url().toString()}));
    // A reopen during the onboarding answers false and leaves the onboarding in place while it
    // queues late; paintDirs queues late a second time.
    EXPECT_FALSE(delegate.applicationShouldHandleReopen());
    delegate.paintDirs({late});
    QCoreApplication::processEvents();
    clock.advance(300ms);
    EXPECT_EQ(delegate.mainWindow()->content(), onboarding);

    QString panelStart;
    // Records the folder the panel opens in, expected to be the temporary root.
    test::answerNextDirectoryPanel(view, {late.path()},
                                   [&](QFileDialog* panel) { panelStart = panel->directory().absolutePath(); });
    onboarding->finish();
    EXPECT_EQ(delegate.mainWindow()->content(), view);
    EXPECT_EQ(delegate.foldersFromExtension(), (QList<Folder>{early, late, late}))
        << "the launch's, the reopen's and the open request's, waiting to be confirmed";
    // The panel opens 100 ms after the onboarding ends; answering with late leaves just that
    // folder open and empties both the queue and the store.
    clock.advance(100ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->folders().isEmpty(); }, 3000));
    EXPECT_EQ(panels.count(), 1);
    EXPECT_EQ(panelStart, QDir(root.path()).absolutePath());
    EXPECT_EQ(view->folders(), QList<Folder>{late});
    EXPECT_TRUE(delegate.foldersFromExtension().isEmpty());
    const Result<HandOver> left = AppGroupStore::take();
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->isEmpty());
}

TEST_F(AppDelegateTest, ReopenShowsHandedOverFoldersAtOnce)
{
    completeOnboarding();
    AppServices services;
    AppDelegate delegate(services);
    delegate.applicationDidFinishLaunching({});
    // Hidden first, so the reopen's showing of the window can be seen.
    delegate.mainWindow()->hide();

    const Folder a = makeFolder(QStringLiteral("a"));
    const Folder box = makeFolder(QStringLiteral("box"));
    const Folder b = makeFolder(QStringLiteral("box/b"));
    ASSERT_TRUE(AppGroupStore::setFolderURLs({a.url().toString()}));
    ASSERT_TRUE(AppGroupStore::setContainerURL(box.url().toString()));
    // On reopen the handed-over folders show at once, without a panel: a, then the container's
    // subfolder b.
    EXPECT_TRUE(delegate.applicationShouldHandleReopen());
    EXPECT_TRUE(delegate.mainWindow()->isVisible());
    EXPECT_EQ(delegate.mainWindow()->content(), delegate.contentView());
    EXPECT_EQ(delegate.contentView()->folders(), (QList<Folder>{a, b}));
    EXPECT_TRUE(delegate.foldersFromExtension().isEmpty());
}

TEST_F(AppDelegateTest, ReopenWithoutHandOverAnswersFalse)
{
    completeOnboarding();
    AppServices services;
    AppDelegate delegate(services);
    delegate.applicationDidFinishLaunching({});
    MainView* before = delegate.contentView();
    delegate.mainWindow()->hide();
    // With nothing handed over the answer is false and the same content view stays.
    EXPECT_FALSE(delegate.applicationShouldHandleReopen());
    EXPECT_EQ(delegate.contentView(), before);
    // No tray host here: a new start is the only way back, so the hidden window comes up.
    ASSERT_FALSE(delegate.statusItem()->isVisible());
    EXPECT_TRUE(delegate.mainWindow()->isVisible());
}

TEST_F(AppDelegateTest, LoginItemStartWithoutTrayStillShowsTheWindow)
{
    completeOnboarding();
    AppServices services;
    AppDelegate delegate(services);
    LaunchRequest request;
    // A login-item start with no tray host still shows the window.
    request.action = LaunchRequest::Action::autostart;
    delegate.applicationDidFinishLaunching(request);
    ASSERT_TRUE(delegate.statusItem());
    EXPECT_FALSE(StatusItem::isAvailable());
    EXPECT_TRUE(delegate.mainWindow()->isVisible());
}

// A file in the way of the settings (here a folder where the preferences file should be) is said in an alert
// once the window is up, with the file to remove; the program runs on.
TEST_F(AppDelegateTest, AFileInTheWayOfTheSettingsIsShownInAnAlertOnceTheWindowIsUp)
{
    const QString preferences = Preferences::filePath();
    // A folder made at the preferences file's path blocks the file from being written.
    ASSERT_TRUE(QDir().mkpath(preferences));
    AppServices services;
    AppDelegate delegate(services);
    delegate.applicationDidFinishLaunching({});
    // The alert appears after launch, so the test waits for it to be visible.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.settingsAlert() && delegate.settingsAlert()->isVisible(); }));
    const QMessageBox* alert = delegate.settingsAlert();
    EXPECT_EQ(alert->window()->parentWidget(), delegate.mainWindow());
    EXPECT_EQ(alert->text(), services.localization().string(QStringLiteral("settings_not_saved")));
    EXPECT_EQ(alert->informativeText(),
              services.localization().string(QStringLiteral("settings_kept_until_quit")).replace("%@", preferences));
    EXPECT_EQ(alert->detailedText(), preferences + QStringLiteral(" is a folder, not a regular file"));
    EXPECT_TRUE(delegate.mainWindow()->isVisible());
}

TEST_F(AppDelegateTest, OpenRequestsShowTheFoldersAndLaterOnesJoinTheOpenEditor)
{
    completeOnboarding();
    AppServices services;
    AppDelegate delegate(services);
    delegate.applicationDidFinishLaunching({});
    const Folder a = makeFolder(QStringLiteral("a"));
    LaunchRequest request;
    request.action = LaunchRequest::Action::open;
    request.folders = {a.path()};
    delegate.handleForwardedRequest(request);
    // The request is handled asynchronously; the test waits up to 2 s for a to be open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.contentView()->folders() == QList<Folder>{a}; }, 2000));
    EXPECT_EQ(delegate.mainWindow()->content(), delegate.contentView());
    // Centred with the new content's size, not with a size taken before the content was laid out.
    const QRect frame = delegate.mainWindow()->frameGeometry();
    EXPECT_EQ(delegate.mainWindow()->width(), 900);
    // The frame's centre lies within 2 pixels of the centre of the screen's available area.
    EXPECT_LE(std::abs(frame.center().x() - delegate.mainWindow()->screen()->availableGeometry().center().x()), 2);

    MainView* editing = delegate.contentView();
    const Folder b = makeFolder(QStringLiteral("b"));
    request.folders = {b.path()};
    delegate.handleForwardedRequest(request);
    // A second open request adds b to the same MainView instead of replacing it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editing->folders() == QList<Folder>{a, b}; }, 2000));
    EXPECT_EQ(delegate.contentView(), editing) << "the open editor keeps its folders and takes the new one";
}

// Through the channel's real socket: a later start hands the notification over from another thread while
// this one runs the event loop, as a second process would.
TEST_F(AppDelegateTest, TheTestNotificationArrivingOverTheChannelPlaysTheAnimationInTheRunningWindow)
{
    completeOnboarding();
    const QString socket = root.filePath(QStringLiteral("channel"));
    // The test claims the primary end of a socket inside the temporary root, and the delegate
    // takes its requests from it.
    SingleInstance channel(socket);
    ASSERT_EQ(channel.claim({}), SingleInstance::Role::primary);
    AppServices services;
    AppDelegate delegate(services);
    delegate.setRequestChannel(&channel);
    delegate.applicationDidFinishLaunching({});
    MainView* view = delegate.contentView();
    ASSERT_TRUE(view);
    view->setSettingsOpened(true);

    // Each hand-over runs on its own thread, like a second process, and returns the role it
    // received.
    const auto handOver = [&socket](const QString& name) {
        LaunchRequest request;
        request.action = LaunchRequest::Action::notify;
        request.notification = name;
        return std::async(std::launch::async, [socket, request] { return SingleInstance(socket).handOver(request); });
    };
    // The wait keeps this thread's event loop running, which is where the request is received and
    // acknowledged; it gives up after 5 s.
    const auto finished = [](std::future<SingleInstance::Role>& future) {
        return QTest::qWaitFor([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                               5000);
    };
    std::future<SingleInstance::Role> unknown = handOver(QStringLiteral("pigmoSomethingElse"));
    ASSERT_TRUE(finished(unknown));
    // Forwarded: acknowledged, which the program does on this thread in the same turn as it takes the request.
    EXPECT_EQ(unknown.get(), SingleInstance::Role::forwarded);
    EXPECT_TRUE(view->applyOverlay()->items().isEmpty()) << "an unknown notification plays nothing";
    EXPECT_TRUE(view->isSettingsOpened());

    // The known notification plays one item in the apply overlay and closes the settings page,
    // while the folder list stays empty.
    std::future<SingleInstance::Role> delivered = handOver(MainView::testApplyAnimationNotification);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->applyOverlay()->items().isEmpty(); }, 5000));
    EXPECT_EQ(view->applyOverlay()->items().size(), 1);
    EXPECT_FALSE(view->isSettingsOpened());
    EXPECT_TRUE(view->folders().isEmpty()) << "no folder is touched";
    ASSERT_TRUE(finished(delivered));
    EXPECT_EQ(delivered.get(), SingleInstance::Role::forwarded);
}

TEST_F(AppDelegateTest, TheTrayMenuSpeaksTheInterfaceLanguage)
{
    // The interface language is forced to French; the tray menu's single action and the
    // onboarding's welcome button both read in French.
    qputenv("TEST_LOCALE", "fr");
    AppServices services;
    AppDelegate delegate(services);
    delegate.applicationDidFinishLaunching({});
    ASSERT_EQ(delegate.statusItem()->menu()->actions().size(), 1);
    EXPECT_EQ(delegate.statusItem()->menu()->actions().first()->text(), QStringLiteral("Quitter"));
    EXPECT_TRUE(qobject_cast<OnboardingView*>(delegate.mainWindow()->content()));
    auto* onboarding = qobject_cast<OnboardingView*>(delegate.mainWindow()->content());
    auto* welcome = qobject_cast<OnboardingWelcomeScreen*>(onboarding->screen());
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->continueButton()->text(), QStringLiteral("Commencer"));
}

TEST_F(AppDelegateTest, TheDisplayModeTakesEffectAtOnceOnTheTrayAndTheTaskbarEntry)
{
    completeOnboarding();
    AppServices services;
    AppDelegate delegate(services);
    delegate.applicationDidFinishLaunching({});
    DisplayModeManager& displayMode = services.displayMode();
    MainWindow* window = delegate.mainWindow();

    // In menu bar mode the tray icon shows only where a tray host exists, and the taskbar entry
    // shows exactly when the icon does not.
    displayMode.setDisplayMode(AppDisplayMode::menuBar);
    EXPECT_EQ(delegate.statusItem()->isVisible(), StatusItem::isAvailable());
    // The tray icon or, without a tray host to show it, the taskbar entry leads back to the window.
    EXPECT_NE(window->isShownInTaskbar(), delegate.statusItem()->isVisible());

    // Dock mode: the taskbar entry only.
    displayMode.setDisplayMode(AppDisplayMode::dock);
    EXPECT_TRUE(window->isShownInTaskbar());
    EXPECT_FALSE(delegate.statusItem()->isVisible());

    // Both: the taskbar entry, plus the tray icon where a tray host exists.
    displayMode.setDisplayMode(AppDisplayMode::both);
    EXPECT_TRUE(window->isShownInTaskbar());
    EXPECT_EQ(delegate.statusItem()->isVisible(), StatusItem::isAvailable());
    // Without X11 (offscreen here, or Wayland) the window system is not asked: the entry stays.
    EXPECT_FALSE(TaskbarHint::isSupported());
    // Asking to skip the taskbar reports failure here.
    EXPECT_FALSE(TaskbarHint::setSkipTaskbar(*window->windowHandle(), true));
}

/*
 * Drives the onboarding view through its steps in a real shown window, against a temporary home
 * that holds a keyword index of three icons, folders on the desktop, in documents and at the home
 * root, and one folder that already carries colorization attributes. The fixture clears the resume
 * and completion preferences, points HOME at the temporary directory and builds the view's
 * services over it; start() shows a view and settle() waits out a step change. The tests check the
 * step stored for a resume by building a second view after each arrival, and cover the stored
 * watcher choice, both folder-access paths, suggestion grouping and applying, the progress dots'
 * accessibility, the direction of step changes and the languages screen.
 */
#include "ui/onboarding/OnboardingView.h"

#include "fulldiskaccess/FDAPermissionManager.h"
#include "platform/FolderIcons.h"
#include "platform/UserDirectories.h"
#include "services/FolderLanguagesManager.h"
#include "services/FolderStyler.h"
#include "services/FolderWatcherService.h"
#include "services/IconStylePreferenceManager.h"
#include "services/LocalizationManager.h"
#include "services/OnboardingSuggestionsModel.h"
#include "smart/SmartIconService.h"
#include "smart/SmartTestIndex.h"
#include "storage/BundleResources.h"
#include "storage/ColorizationHistoryStore.h"
#include "storage/ExtendedAttributesManager.h"
#include "storage/Preferences.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/LocalizedText.h"
#include "ui/onboarding/LoopingVideoView.h"
#include "ui/onboarding/OnboardingButtons.h"
#include "ui/onboarding/OnboardingPreferenceScreens.h"
#include "ui/onboarding/OnboardingScreens.h"
#include "ui/onboarding/OnboardingSuggestionsScreen.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVariantAnimation>

#include <tuple>

using namespace pigmo;
using pigmo::test::waitUntil;
using Step = OnboardingStep;

namespace {

// A home with a desktop, documents and folders of its own, the keyword index of three icons, and the
// onboarding's services over them.
class OnboardingViewTest : public testing::Test {
protected:
    // Removing the resume keys lets a new view start at the welcome unless a test stores a step
    // first; setting the watched directories to the temporary home keeps an enabled watcher inside
    // it.
    OnboardingViewTest()
    {
        Preferences::remove(prefs::onboardingResumeStep);
        Preferences::remove(prefs::onboardingResumeWatcherChoice);
        Preferences::remove(prefs::hasCompletedOnboarding);
        Preferences::remove(prefs::folderWatcherEnabled);
        Preferences::setValue(prefs::folderWatcherDirectories, QStringList{home.path()});
        // With FLATPAK_ID unset the permission check below reports access, as the full run's
        // switch being on shows; the no-access test sets it to get the other case.
        qunsetenv("FLATPAK_ID");
        // Saved so the destructor can put the real HOME back after the override below.
        realHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8()); // the short paths over the proposals start at "~"
        // Runs after FLATPAK_ID is cleared so hasFullDiskAccess reflects this environment and not
        // one left by an earlier test.
        fda.checkPermission();
        sources.catalogues.lucide = {test::bundledLucideIcon(QStringLiteral("receipt")),
                                     test::bundledLucideIcon(QStringLiteral("camera")),
                                     test::bundledLucideIcon(QStringLiteral("plane"))};
        sources.languages = {QStringLiteral("en")};
        // Each icon gets one keyword of weight 3 that matches a folder name made below, so
        // Invoices, Photos and Travel can each draw a proposal.
        sources.writeFile(QStringLiteral("lucide_keywords_en"),
                          R"({"receipt": {"invoices": 3}, "camera": {"photos": 3}, "plane": {"travel": 3}})");
        invoices = folder(QStringLiteral("Desktop/Invoices"));
        photos = folder(QStringLiteral("Documents/Photos"));
        travel = folder(QStringLiteral("Travel"));
        styled = folder(QStringLiteral("Documents/Styled"));
        // Styled gets colorization attributes before any scan; the full run expects it never to
        // appear among the proposals.
        ColorizationData data;
        data.color = HSL{200, 80, 50};
        attributes.writeSettings(data, styled);
    }

    // Restores the environment changed by the constructor and by the no-access test, so tests
    // later in the process see the real HOME and no FLATPAK_ID.
    ~OnboardingViewTest() override
    {
        qunsetenv("FLATPAK_ID");
        qputenv("HOME", realHome);
    }

    // Creates the folder and any missing parents under the temporary home; a failed mkpath is
    // recorded but the path is still returned.
    QString folder(const QString& relative) const
    {
        const QString path = home.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Built anew on each call, so the shown view and every restarted copy share the same watcher,
    // managers and permission manager; the access predicate asks fda each time it runs, and the
    // suggestions factory roots a new model at home, Desktop and Documents with two empty roots.
    OnboardingView::Services services()
    {
        return {watcher,
                iconStyle,
                languages,
                fda,
                localization,
                [this] { return fda.hasFullDiskAccess(); },
                [this] {
                    const QString root = home.path();
                    return std::make_unique<OnboardingSuggestionsModel>(
                        OnboardingSuggestionsModel::Services{icons, attributes, styler},
                        OnboardingSuggestionsModel::Roots::of(
                            {root, root + QStringLiteral("/Desktop"), root + QStringLiteral("/Documents"), {}, {}}));
                }};
    }

    // A view as a later start makes it, shown in a window.
    std::unique_ptr<OnboardingView> start()
    {
        // The completion callback only counts, which lets the full run prove that finishing twice
        // completes once.
        auto view = std::make_unique<OnboardingView>(services(), [this] { ++completions; });
        // The size fixes the suggestions screen's width, which the column-width check in the full
        // run derives from.
        view->resize(780, 480);
        view->show();
        // Waiting for exposure makes the widgets visible, which click() asserts before it clicks.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    // Puts the running step change at `milliseconds`, as if that much of it had played.
    static void playStepChangeTo(OnboardingView& view, int milliseconds)
    {
        // Only running animations are moved, so those of earlier, finished step changes keep their
        // state.
        for (auto* animation : view.findChildren<QVariantAnimation*>()) {
            if (animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(milliseconds);
        }
    }

    static void settle(OnboardingView& view)
    {
        // Fails the test after three seconds if the step change has not ended.
        EXPECT_TRUE(waitUntil([&] { return !view.isTransitioning(); }, 3000));
    }

    static void click(QWidget* widget)
    {
        // In a helper returning void, a failed ASSERT ends only this helper; the calling test goes
        // on.
        ASSERT_TRUE(widget);
        ASSERT_TRUE(widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    template <typename Screen>
    static Screen* screenOf(OnboardingView& view)
    {
        // qobject_cast yields null when the current screen is of another type, which the EXPECT
        // records as a failure.
        auto* screen = qobject_cast<Screen*>(view.screen());
        EXPECT_TRUE(screen);
        return screen;
    }

    static void pressReturn(OnboardingView& view)
    {
        // The key goes to the view itself, not to a focused child, and the step change it starts
        // is waited out.
        QTest::keyClick(&view, Qt::Key_Return);
        settle(view);
    }

    // A new view (a restart) resumes at `expected`.
    void expectResumeAt(Step expected)
    {
        // The copy is built only from the stored preferences and the shared services, is never
        // shown and completes into a no-op.
        OnboardingView restarted(services(), [] {});
        EXPECT_EQ(restarted.step(), expected);
    }

    QTemporaryDir home;
    QByteArray realHome;
    pigmo::test::TestSources sources;
    Executors executors;
    // The lambda hands the service the fixture's sources on demand, so it reads the keyword file
    // written in the constructor.
    SmartIconService icons{[this] { return sources.sources(); }};
    const ExtendedAttributesManager attributes{};
    ColorizationHistoryStore history;
    FolderIcons folderIcons;
    FolderStyler styler{executors, history, attributes, icons, folderIcons};
    // A real watcher over the home; it styles nothing in these tests.
    FolderWatcherService watcher{FolderWatcherService::Dependencies{[] { return true; }, nullptr, {}}};
    IconStylePreferenceManager iconStyle;
    int rebuilds = 0;
    // Counts rebuilds so the tests can check that clicks alone trigger none and leaving the screen
    // triggers one.
    FolderLanguagesManager languages{QStringLiteral("en"), [this] { ++rebuilds; }};
    FDAPermissionManager fda;
    LocalizationManager localization{QStringList{QStringLiteral("en")}};
    QString invoices, photos, travel, styled;
    int completions = 0;
};

} // namespace

TEST_F(OnboardingViewTest, AFullRunThroughAllElevenStepsResumingAfterEachRestart)
{
    // The index is built before the view so the later scan can match folder names to keywords.
    icons.buildIndexIfNeeded();
    auto view = start();
    EXPECT_EQ(view->step(), Step::welcome);
    // Welcome is stored as 0, the first of the eleven steps.
    EXPECT_EQ(Preferences::value(prefs::onboardingResumeStep), 0) << "stored as soon as it is on screen";
    EXPECT_FALSE(view->backButton()->isVisible());
    EXPECT_TRUE(view->progressDots()->isVisible());
    click(screenOf<OnboardingWelcomeScreen>(*view)->continueButton());
    settle(*view);

    // The tutorials: both chevrons, Return goes forward, the animations play.
    ASSERT_EQ(view->step(), Step::tutorialDrag);
    // Each arrival is checked through a restart, proving the step is stored on entering it, not on
    // leaving.
    expectResumeAt(Step::tutorialDrag);
    EXPECT_TRUE(view->backButton()->isVisible());
    EXPECT_TRUE(view->forwardButton()->isVisible());
    EXPECT_FALSE(view->continueButton()->isVisible());
    LoopingVideoView* video = screenOf<OnboardingTutorialScreen>(*view)->video();
    EXPECT_TRUE(video->isPlaying());
    EXPECT_NEAR(double(video->width()) / video->height(), OnboardingTutorialScreen::videoAspectRatio, 0.02);
    pressReturn(*view);
    ASSERT_EQ(view->step(), Step::tutorialRightClick);
    EXPECT_TRUE(screenOf<OnboardingTutorialScreen>(*view)->video()->isPlaying());
    click(view->backButton());
    settle(*view);
    EXPECT_EQ(view->step(), Step::tutorialDrag);
    EXPECT_EQ(view->flow().direction(), OnboardingFlow::Direction::backward);
    click(view->forwardButton());
    settle(*view);
    // Two forward clicks pass through tutorialRightClick to the style step.
    click(view->forwardButton());
    settle(*view);

    // The glyph library: one card selected, following the preference.
    ASSERT_EQ(view->step(), Step::style);
    expectResumeAt(Step::style);
    EXPECT_FALSE(view->forwardButton()->isVisible());
    EXPECT_TRUE(view->continueButton()->isVisible());
    auto* style = screenOf<OnboardingStyleScreen>(*view);
    click(style->card(IconLibrary::emoji));
    EXPECT_EQ(iconStyle.preferredLibrary(), IconLibrary::emoji);
    EXPECT_TRUE(style->card(IconLibrary::emoji)->isSelected());
    EXPECT_FALSE(style->card(IconLibrary::lucide)->isSelected());
    click(style->card(IconLibrary::lucide)); // the index of this home has no emoji
    EXPECT_EQ(iconStyle.preferredLibrary(), IconLibrary::lucide);
    pressReturn(*view);

    // The languages: a click adds, leaving commits once.
    ASSERT_EQ(view->step(), Step::languages);
    expectResumeAt(Step::languages);
    click(screenOf<OnboardingLanguagesScreen>(*view)->cell(QStringLiteral("fr")));
    EXPECT_TRUE(languages.selectedLanguages().contains(QStringLiteral("fr")));
    // Only the continue below commits the selection, which the count of one afterwards confirms.
    EXPECT_EQ(rebuilds, 0) << "not on each click";
    click(view->continueButton());
    settle(*view);
    EXPECT_EQ(rebuilds, 1);

    // The watcher: the choice is stored; a restart keeps it.
    ASSERT_EQ(view->step(), Step::watcher);
    expectResumeAt(Step::watcher);
    EXPECT_TRUE(screenOf<OnboardingWatcherScreen>(*view)->video()->isPlaying());
    click(screenOf<OnboardingWatcherScreen>(*view)->skipButton());
    settle(*view);
    EXPECT_EQ(view->step(), Step::fda);
    // Skipping stores a false watcher choice under the resume key.
    EXPECT_FALSE(Preferences::value(prefs::onboardingResumeWatcherChoice));
    {
        // Fakes a restart on the watcher step to show the stored false choice reaches the new
        // flow, then stores fda again, the step the live view had stored.
        Preferences::setValue(prefs::onboardingResumeStep, int(Step::watcher));
        OnboardingView restarted(services(), [] {});
        EXPECT_FALSE(restarted.flow().enableWatcherOnFinish());
        Preferences::setValue(prefs::onboardingResumeStep, int(Step::fda));
    }
    // Going back and continuing replaces the stored choice with true.
    click(view->backButton());
    settle(*view);
    click(screenOf<OnboardingWatcherScreen>(*view)->continueButton());
    settle(*view);
    EXPECT_TRUE(Preferences::value(prefs::onboardingResumeWatcherChoice));

    // Folder access is granted here: a restart goes past this step, applying the stored choice itself.
    ASSERT_EQ(view->step(), Step::fda);
    // With access a restart goes past fda to setupLoading; building that view applied the stored
    // true choice and enabled the watcher, so it is turned off to let the live view's continue do
    // it.
    expectResumeAt(Step::setupLoading);
    EXPECT_TRUE(watcher.isEnabled());
    watcher.setEnabled(false); // as it was before that restart
    // Continue applies the choice and the watcher runs.
    auto* access = screenOf<OnboardingFDAScreen>(*view);
    EXPECT_TRUE(access->accessSwitch()->isOn());
    EXPECT_FALSE(access->withoutAccessButton()->isVisible());
    EXPECT_FALSE(watcher.isEnabled());
    click(access->continueButton());
    settle(*view);
    EXPECT_TRUE(watcher.isEnabled());
    EXPECT_TRUE(Preferences::value(prefs::folderWatcherEnabled));
    EXPECT_TRUE(watcher.isRunning());

    // The setup screen scans, then waits out its labels.
    ASSERT_EQ(view->step(), Step::setupLoading);
    expectResumeAt(Step::setupLoading);
    EXPECT_FALSE(view->progressDots()->isVisible());
    EXPECT_FALSE(view->backButton()->isVisible());
    EXPECT_TRUE(view->suggestionsModel().hasStartedScan());
    EXPECT_EQ(screenOf<OnboardingFakeLoadingScreen>(*view)->label()->key(), QStringLiteral("onboarding_loading_setup"));
    // The loading screen moves on by itself once the scan is done and its labels have run, hence
    // the long wait.
    ASSERT_TRUE(waitUntil([&] { return view->step() == Step::suggestions; }, 12000));
    settle(*view);

    // The proposals, grouped by parent; a restart here scans again.
    expectResumeAt(Step::setupLoading);
    auto* suggestions = screenOf<OnboardingSuggestionsScreen>(*view);
    EXPECT_EQ(suggestions->groupHeaders(),
              (QStringList{QStringLiteral("~ › Desktop"), QStringLiteral("~ › Documents"), QStringLiteral("~")}));
    QStringList proposed;
    for (const auto& suggestion : view->suggestionsModel().suggestions())
        proposed.append(QDir(home.path()).relativeFilePath(suggestion.path));
    // Interleaved desktop, documents, home; the styled folder is no candidate.
    EXPECT_EQ(proposed, (QStringList{"Desktop/Invoices", "Documents/Photos", "Desktop", "Documents", "Travel"}));
    ASSERT_EQ(suggestions->cards().size(), 5);
    // Two margins of 32 and four gaps of 12 leave five equal columns; at a width of 780 that is
    // (780 - 64 - 48) / 5 = 133.6 per card.
    const double columnWidth = (suggestions->width() - 2 * 32 - 4 * 12) / 5.0;
    for (const auto* card : suggestions->cards())
        EXPECT_NEAR(card->width(), columnWidth, 1) << "groups of one and of three cards share the five columns";
    EXPECT_EQ(suggestions->applyButton()->text(), QStringLiteral("Apply (5)"));
    // A click deselects a card and drops the count in the apply button from 5 to 4; a second click
    // selects it again.
    click(suggestions->cards()[1]);
    EXPECT_EQ(suggestions->applyButton()->text(), QStringLiteral("Apply (4)"));
    EXPECT_FALSE(suggestions->cards()[1]->isSelected());
    click(suggestions->cards()[1]);
    EXPECT_EQ(suggestions->applyButton()->text(), QStringLiteral("Apply (5)"));
    ASSERT_TRUE(QDir(travel).removeRecursively()); // gone while the user chose: its icon cannot be set
    pressReturn(*view);

    // Applying: icons, attributes and history where the icon took; the refused folder is counted.
    ASSERT_EQ(view->step(), Step::applyLoading);
    // Applying runs without input and ends on the ready step.
    ASSERT_TRUE(waitUntil([&] { return view->step() == Step::ready; }, 12000));
    settle(*view);
    EXPECT_TRUE(attributes.readSettings(invoices));
    EXPECT_TRUE(attributes.readSettings(photos));
    EXPECT_FALSE(attributes.readSettings(travel));
    EXPECT_FALSE(folderIcons.icon(invoices).isNull());
    // The history is checked with a wait since the entry for a styled folder can arrive after the
    // ready step.
    ASSERT_TRUE(waitUntil([&] { return history.folderStyles().contains(photos); }));
    EXPECT_FALSE(history.folderStyles().contains(travel));
    auto* ready = screenOf<OnboardingReadyScreen>(*view);
    ASSERT_TRUE(ready->failureNote());
    // Only Travel, deleted before applying, is counted as refused.
    EXPECT_EQ(ready->failureNote()->text(), QStringLiteral("1 folder could not be styled."));
    expectResumeAt(Step::ready);

    // Finishing: the flag, no resume keys, one completion.
    click(ready->finishButton());
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(Preferences::value(prefs::hasCompletedOnboarding));
    EXPECT_FALSE(Preferences::contains(prefs::onboardingResumeStep));
    EXPECT_FALSE(Preferences::contains(prefs::onboardingResumeWatcherChoice));
    view->finish();
    EXPECT_EQ(completions, 1);
}

TEST_F(OnboardingViewTest, WithoutFolderAccessTheWayOnLeavesTheWatcherOff)
{
    // Setting FLATPAK_ID before a new check makes the manager report no access, as the next
    // assertion requires.
    qputenv("FLATPAK_ID", "io.velmar.Pigmo");
    fda.checkPermission();
    ASSERT_FALSE(fda.hasFullDiskAccess());
    // A resume stored past fda comes back to fda while access is missing.
    Preferences::setValue(prefs::onboardingResumeStep, int(Step::suggestions));
    auto view = start();
    ASSERT_EQ(view->step(), Step::fda) << "without access a resume past it comes back to it";
    auto* access = screenOf<OnboardingFDAScreen>(*view);
    EXPECT_FALSE(access->continueButton()->isEnabled());
    EXPECT_FALSE(access->accessSwitch()->isOn());
    // Return is ignored while continue is disabled.
    pressReturn(*view);
    EXPECT_EQ(view->step(), Step::fda) << "Return does nothing while continue is disabled";
    click(access->accessSwitch());
    EXPECT_TRUE(fda.isMonitoring()) << "switching on asks and watches for access";
    EXPECT_FALSE(access->accessSwitch()->isOn()) << "the switch shows the real state";
    // Stops the monitoring that switching on started, so it does not outlive the test.
    fda.stopMonitoring();
    // The way on without access goes to setupLoading and leaves the watcher neither enabled nor
    // running.
    click(access->withoutAccessButton());
    settle(*view);
    EXPECT_EQ(view->step(), Step::setupLoading);
    EXPECT_FALSE(watcher.isEnabled());
    EXPECT_FALSE(watcher.isRunning());
}

TEST_F(OnboardingViewTest, SkippingTheSuggestionsGoesStraightToTheEndAndAnEmptyHomeSaysSo)
{
    // With Desktop, Documents and Travel removed, the Styled folder inside Documents goes too and
    // the home holds nothing to propose.
    QDir(home.filePath(QStringLiteral("Desktop"))).removeRecursively();
    QDir(home.filePath(QStringLiteral("Documents"))).removeRecursively();
    QDir(travel).removeRecursively();
    icons.buildIndexIfNeeded();
    // A resume stored on applyLoading comes back to setupLoading, as asserted below.
    Preferences::setValue(prefs::onboardingResumeStep, int(Step::applyLoading));
    auto view = start();
    ASSERT_EQ(view->step(), Step::setupLoading);
    // The scan is started by hand and awaited, then next() moves on without waiting for the
    // loading screen to advance by itself.
    view->suggestionsModel().startScan();
    ASSERT_TRUE(waitUntil([&] { return view->suggestionsModel().isScanReady(); }));
    view->next();
    settle(*view);
    auto* suggestions = screenOf<OnboardingSuggestionsScreen>(*view);
    EXPECT_TRUE(suggestions->cards().isEmpty());
    EXPECT_EQ(suggestions->applyButton()->text(), QStringLiteral("Apply (0)"));
    EXPECT_FALSE(suggestions->applyButton()->isEnabled());
    // With nothing selected the apply button is disabled and Return leaves the step unchanged.
    pressReturn(*view);
    EXPECT_EQ(view->step(), Step::suggestions);
    // Skipping goes to ready without applying, so the ready screen shows no failure note.
    click(suggestions->skipButton());
    settle(*view);
    EXPECT_EQ(view->step(), Step::ready);
    EXPECT_FALSE(view->suggestionsModel().isApplying());
    EXPECT_FALSE(screenOf<OnboardingReadyScreen>(*view)->failureNote()) << "nothing failed";
}

TEST_F(OnboardingViewTest, UnknownResumeStepsStartAtTheWelcomeAndTheEdgesDoNotMove)
{
    // 11 is one past the last of the eleven steps and -1 one before the first; both fall back to
    // the welcome.
    for (const int stored : {11, -1}) {
        Preferences::setValue(prefs::onboardingResumeStep, stored);
        auto view = start();
        EXPECT_EQ(view->step(), Step::welcome);
        // Going back on the first step stays on it.
        view->goToPreviousStep();
        EXPECT_EQ(view->step(), Step::welcome);
    }
    Preferences::setValue(prefs::onboardingResumeStep, int(Step::ready));
    auto view = start();
    EXPECT_EQ(view->step(), Step::ready);
    // Going forward on the ready step stays on it.
    view->next();
    EXPECT_EQ(view->step(), Step::ready);
}

// The step dots read as a progress bar named by the step, in the current language, with the step as its value.
TEST_F(OnboardingViewTest, TheStepDotsAreAProgressBarNamedByTheStep)
{
    // Installs the control accessibility the dots need to present a value interface.
    ui::installAccessibleControls();
    auto view = start();
    const auto read = [&] {
        QAccessibleInterface* dots = QAccessible::queryAccessibleInterface(view->progressDots());
        EXPECT_TRUE(dots && dots->valueInterface());
        if (!dots || !dots->valueInterface())
            return std::tuple<QAccessible::Role, QString, double>{};
        QAccessibleValueInterface* value = dots->valueInterface();
        EXPECT_EQ(value->minimumValue().toDouble(), 0) << "the last step is 100 %, the first one step of seven";
        // Seven counted steps although the flow has eleven; the welcome reads 1 and the next step
        // 2.
        EXPECT_EQ(value->maximumValue().toDouble(), 7);
        return std::tuple{dots->role(), dots->text(QAccessible::Name), value->currentValue().toDouble()};
    };
    EXPECT_EQ(read(), std::tuple(QAccessible::ProgressBar, QStringLiteral("Step 1 of 7"), 1.0));
    view->next();
    settle(*view);
    EXPECT_EQ(read(), std::tuple(QAccessible::ProgressBar, QStringLiteral("Step 2 of 7"), 2.0));
    // Changing the language renames the dots at once, with no step change.
    localization.setCurrentLanguage(QStringLiteral("de"));
    EXPECT_EQ(read(), std::tuple(QAccessible::ProgressBar, QStringLiteral("Schritt 2 von 7"), 2.0));
}

TEST_F(OnboardingViewTest, AStepChangeFadesTheOldScreenThenSlidesTheNewOneIn)
{
    // Starting on tutorialDrag gives a step to go forward from and back to.
    Preferences::setValue(prefs::onboardingResumeStep, int(Step::tutorialDrag));
    auto view = start();
    view->next();
    // Right after next() the view's screen is already the incoming one, still sliding.
    QWidget* incoming = view->screen();
    EXPECT_TRUE(view->isTransitioning());
    // At half the slide-in delay the new screen still waits more than 25 pixels to the right.
    playStepChangeTo(*view, OnboardingView::slideInDelayMs / 2);
    EXPECT_GT(incoming->x(), 25) << "waits to the right while the old screen fades";
    settle(*view);
    EXPECT_EQ(incoming->x(), 0);
    view->goToPreviousStep();
    incoming = view->screen();
    // Going back and past the delay by 20 ms, the new screen still sits left of its place.
    playStepChangeTo(*view, OnboardingView::slideInDelayMs + 20);
    EXPECT_LT(incoming->x(), 0) << "going back it comes from the left";
    settle(*view);
    EXPECT_EQ(incoming->x(), 0);
}

TEST(OnboardingLanguagesScreenTest, FlagsAndTheLastLanguageStays)
{
    // The screen offers eleven languages.
    EXPECT_EQ(OnboardingLanguagesScreen::languages().size(), 11);
    // A known code maps to a fixed flag string; an unknown one gets a shared fallback string.
    EXPECT_EQ(OnboardingLanguagesScreen::flag(QStringLiteral("de")),
              QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"));
    EXPECT_EQ(OnboardingLanguagesScreen::flag(QStringLiteral("xx")), QString::fromUtf8("\xF0\x9F\x8C\x90"));
    int rebuilds = 0;
    FolderLanguagesManager manager(QStringLiteral("en"), [&] { ++rebuilds; });
    // The committed English selection is the starting state; the count is reset so only the
    // screen's effect is measured.
    manager.setSelectedLanguages({QStringLiteral("en")});
    manager.commitChanges();
    rebuilds = 0;
    LocalizationManager localization{QStringList{QStringLiteral("en")}};
    {
        OnboardingLanguagesScreen screen(localization, manager);
        // Toggling the only selected language leaves it selected, in the manager and on its cell.
        screen.toggle(QStringLiteral("en"));
        EXPECT_EQ(manager.selectedLanguages(), QSet<QString>{QStringLiteral("en")}) << "the last one stays";
        EXPECT_TRUE(screen.cell(QStringLiteral("en"))->isSelected());
    }
    // The screen is destroyed at the end of the block; with the selection unchanged it triggers no
    // rebuild.
    EXPECT_EQ(rebuilds, 0) << "leaving unchanged rebuilds nothing";
}

// The window as the program composes it, built through the same class `main` runs: the toolbar and exactly
// one page at every start, the pages opened from the toolbar's real buttons, the onboarding's end, folders
// handed over by a later start, their apply and the history that lists them; what the window takes from a
// drag, the questions it asks, the onboarding's suggestions, the interface language, the icons of the other
// folders and the start of the folder watcher. Every click lands where the control is drawn, on whatever
// widget is on top there, as a user's click does.

#include "app/WindowProgram.h"
#include "app/AppDelegate.h"
#include "app/AppServices.h"
#include "app/MainWindow.h"
#include "app/StatusItem.h"
#include "platform/AppGroupStore.h"
#include "platform/Appearance.h"
#include "platform/SingleInstance.h"
#include "services/FolderWatcherService.h"
#include "services/LocalizationManager.h"
#include "services/OnboardingFlow.h"
#include "storage/BundleResources.h"
#include "storage/Preferences.h"
#include "support/CoveredControls.h"
#include "support/FileSystem.h"
#include "support/FocusRings.h"
#include "support/LogCapture.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/ColorPickerPopup.h"
#include "ui/controls/ColorSwatch.h"
#include "ui/controls/CustomGradientSlider.h"
#include "ui/controls/HSLSlider.h"
#include "ui/controls/HexColorField.h"
#include "ui/controls/IntensityDotControl.h"
#include "ui/controls/LocalizedText.h"
#include "ui/controls/MainToolbar.h"
#include "ui/controls/SearchBar.h"
#include "ui/controls/TextButton.h"
#include "ui/editor/CellGrid.h"
#include "ui/editor/ColorTab.h"
#include "ui/editor/CustomIconView.h"
#include "ui/editor/DetailsTab.h"
#include "ui/editor/FolderColorizerView.h"
#include "ui/editor/FolderPreviewColumn.h"
#include "ui/editor/IconTab.h"
#include "ui/editor/PillButton.h"
#include "ui/history/HistoryModels.h"
#include "ui/history/HistoryView.h"
#include "ui/main/ApplySequencer.h"
#include "ui/main/BottomBar.h"
#include "ui/main/MainView.h"
#include "ui/onboarding/OnboardingButtons.h"
#include "ui/onboarding/OnboardingScreens.h"
#include "ui/onboarding/OnboardingSuggestionsScreen.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/settings/SettingsMenu.h"
#include "ui/settings/SettingsView.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <future>

using namespace pigmo;

namespace {

using Page = MainView::Page;

// Fixture for every test below. Each test object gets its own temporary root directory, removed
// with it, so the folders `makeFolder` creates never reach another test. The helpers act through
// the drawn window: clicks go to the widget on top at a control's place, and page checks look at
// visibility, not at the view's page enum alone. Preferences are stored outside the fixture, so
// every test sets the ones it relies on itself.
class WindowProgramTest : public ::testing::Test {
protected:
    // Every start begins in English with the folder watcher off, whatever an earlier test stored.
    void SetUp() override
    {
        // English first, because tests compare literal English texts such as "No folders found"
        // and the English menu line, and the language test leaves German stored.
        Preferences::setValue(prefs::appLanguage, QStringLiteral("en"));
        // The watcher test stores it as on; left that way, every later program would start
        // watching folders and write to the log that other tests capture.
        Preferences::setValue(prefs::folderWatcherEnabled, false);
    }
    // Resetting again after the test means the next test starts from English and the watcher off,
    // even if a test ends early on a failed assertion.
    void TearDown() override { SetUp(); }

    // Must run before a `WindowProgram` is built: the tests that expect the main view as the
    // window's first content call it, while the onboarding tests store false. SetUp does not reset
    // this flag, so each test sets it one way or the other.
    static void completeOnboarding() { Preferences::setValue(prefs::hasCompletedOnboarding, true); }

    // Folders handed over by a later start, as `pigmo2 --open A B` does; the main view once it shows them.
    static MainView* handOver(WindowProgram& program, const QStringList& folders)
    {
        // The request goes to the delegate directly, in this thread, without the instance socket
        // that the hand-over test drives through `SingleInstance`.
        program.delegate().handleForwardedRequest(LaunchRequest{LaunchRequest::Action::open, folders});
        // The view is fetched before the wait, and the wait only watches it, so the folders must
        // arrive in the view that was current when the request was made.
        MainView* view = program.delegate().contentView();
        // The folders arrive after the call returns, so the helper waits until the view holds as
        // many as were handed over. EXPECT rather than ASSERT because gtest's ASSERT only works in
        // functions returning void; on a timeout the view is still returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->folders().size() == folders.size(); }));
        return view;
    }

    QString makeFolder(const QString& name)
    {
        // `mkpath` also makes missing parents, so names with a slash such as "Work/Reports" or
        // "Empty/.hidden" work in one call.
        EXPECT_TRUE(QDir(root.path()).mkpath(name));
        // The absolute path under the root is returned even if the directory could not be made;
        // the expectation above has already recorded that failure.
        return QDir(root.path()).filePath(name);
    }

    // The pages of `view` that are shown, by name.
    static QStringList shownPages(const MainView& view)
    {
        // The names are added in a fixed order (settings, history, drop zone, editor), so the
        // expected string must follow that order, and two pages shown together read, for example,
        // "settings,drop zone".
        QStringList shown;
        // A page that was never created gives a null pointer from `findChild` and is skipped like
        // a hidden one.
        const auto add = [&](const QString& name, const QWidget* page) {
            if (page && page->isVisible())
                shown.append(name);
        };
        add(QStringLiteral("settings"), view.findChild<SettingsView*>());
        add(QStringLiteral("history"), view.findChild<HistoryView*>());
        add(QStringLiteral("drop zone"), view.dropZone());
        // The editor counts as shown when the view's preview column is visible.
        add(QStringLiteral("editor"), view.previewColumn());
        return shown;
    }

    // What a user sees of the main view: its window in front, the toolbar's buttons shown and on top, every
    // visible control reachable, and exactly the page `expected`.
    static void expectUsable(const MainView& view, const QString& expected)
    {
        // The toolbar and page checks below mean nothing on a hidden window, so a hidden window
        // stops the helper here.
        ASSERT_TRUE(view.window()->isVisible());
        const MainToolbar* toolbar = view.toolbar();
        // Each of the three toolbar buttons must be visible; the button's accessible name goes
        // into the failure message.
        for (const QWidget* button :
             {static_cast<QWidget*>(toolbar->homeButton()), static_cast<QWidget*>(toolbar->historyButton()),
              static_cast<QWidget*>(toolbar->settingsButton())})
            EXPECT_TRUE(button->isVisible()) << button->accessibleName().toStdString();
        // Compared against an empty string so that a failure prints every covered control, one per
        // line, rather than a bare count.
        EXPECT_EQ(test::coveredControls(view.window()).join(u'\n').toStdString(), "");
        // Exact comparison: a page missing, an extra page still visible, or the wrong page all
        // fail, and the message shows the whole list.
        EXPECT_EQ(shownPages(view).join(u',').toStdString(), expected.toStdString());
    }

    static void click(QWidget* control)
    {
        // `clickWhereDrawn` returns false when the click cannot reach the control, and the
        // control's accessible name says which one.
        ASSERT_TRUE(test::clickWhereDrawn(control)) << control->accessibleName().toStdString();
        // Lets the slots and layout changes the click queued run, so the next check sees their
        // result.
        QApplication::processEvents();
    }

    // Chooses an appearance in the settings page's menu as a user does (0: Light, 1: Dark), then goes back
    // home.
    static void chooseAppearance(MainView& view, int option)
    {
        // Opens the settings page from the toolbar, as a user has to before the theme row exists
        // on screen.
        click(view.toolbar()->settingsButton());
        auto* settings = view.findChild<SettingsView*>();
        // The settings view is looked up only after the click, because the page may not exist
        // before it is first opened.
        ASSERT_TRUE(settings);
        click(settings->themeRow()->menuButton());
        // The popup is asked for after the menu button is clicked; a null pointer means the click
        // did not open it.
        SettingsMenuPopup* menu = settings->themeRow()->menu();
        ASSERT_TRUE(menu);
        // `QList::value` gives a null pointer for an index outside the list, so only the indices
        // of existing options are meaningful here.
        click(menu->options().value(option));
        // Home shows whatever the home page holds: the drop zone, or the editor once folders are
        // loaded. The back-arrow and sibling-name checks after an appearance change rely on that.
        click(view.toolbar()->homeButton());
    }

    // A click at `point` of `widget`, delivered to whatever widget of its window is on top there.
    static void clickAt(QWidget* widget, QPoint point)
    {
        // The click is computed in the window's coordinates because `childAt` of the window finds
        // the topmost child at that point, which may be an overlay or a child of `widget` rather
        // than `widget` itself.
        QWidget* window = widget->window();
        const QPoint at = widget->mapTo(window, point);
        // A point outside every child, or outside the window, gives null and stops the helper.
        QWidget* hit = window->childAt(at);
        ASSERT_TRUE(hit);
        // The point is mapped back into the hit widget's own coordinates, since
        // `QTest::mouseClick` takes a position local to the widget it is sent to.
        QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(window, at));
        QApplication::processEvents();
    }

    // The menu bar as "title: entry, entry | title: ...", separators as "-".
    static QString menuTexts(const QMenuBar* bar)
    {
        // Each top-level action of the bar is expected to carry a menu; its title and entries make
        // one group, for example "Edit: Cut, Copy, Paste, -, Select All".
        QStringList menus;
        for (const QAction* menu : bar->actions()) {
            QStringList entries;
            for (const QAction* entry : menu->menu()->actions())
                entries.append(entry->isSeparator() ? QStringLiteral("-") : entry->text());
            menus.append(menu->text() + QStringLiteral(": ") + entries.join(QStringLiteral(", ")));
        }
        // Groups are joined with " | " in the bar's order, so reordered menus fail the comparison
        // as well as changed texts.
        return menus.join(QStringLiteral(" | "));
    }

    static QJsonObject stringTable(const QString& code)
    {
        // The path depends only on the language code: "en" reads `strings/en/General.json` from
        // the bundle's resources.
        QFile file(BundleResources::path(QStringLiteral("strings/%1/General.json").arg(code)));
        // If the file cannot be opened, `readAll` gives nothing, `fromJson` a null document and
        // `object()` an empty object, so the check that follows finds no English texts to look
        // for.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // Only the top-level keys of the JSON object count; each maps a key to that language's
        // text.
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // The texts of `top` and of every widget in it, shown or not (accessible names, tool tips, the texts of
    // labels, buttons and fields), that are still an English text of the string table whose German text
    // differs: left behind by a switch to German. One line each, naming the widget.
    static QStringList englishLeftInGerman(QWidget* top)
    {
        // Both tables are read from the bundle, not from the running localization manager, so the
        // check does not depend on what the program has loaded.
        const QJsonObject english = stringTable(QStringLiteral("en"));
        const QJsonObject german = stringTable(QStringLiteral("de"));
        QSet<QString> untranslated;
        for (auto entry = english.begin(); entry != english.end(); ++entry) {
            // Only English texts whose German value differs are looked for. A key missing from the
            // German table reads as an empty string and therefore counts; a text identical in both
            // languages cannot show a missed switch and is left out.
            if (german.value(entry.key()).toString() != entry.value().toString())
                untranslated.insert(entry.value().toString());
        }
        QStringList left;
        // `findChildren` searches recursively, so widgets inside pages, hidden ones and those of
        // pages not currently shown are all included.
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        // The top widget itself is checked too, for its own accessible name and tool tip.
        widgets.prepend(top);
        widgets.removeOne(ui::announcerOf(*top)); // what was said before the switch, as it was said
        for (const QWidget* widget : std::as_const(widgets)) {
            // Every widget contributes its accessible name and tool tip; labels, buttons and line
            // edits add their visible text or placeholder below.
            QStringList texts{widget->accessibleName(), widget->toolTip()};
            if (const auto* label = qobject_cast<const QLabel*>(widget))
                texts.append(label->text());
            if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
                texts.append(button->text());
            if (const auto* field = qobject_cast<const QLineEdit*>(widget))
                texts.append(field->placeholderText());
            for (const QString& text : std::as_const(texts)) {
                // A text counts only when it equals a whole English entry, so a German sentence
                // containing an English word is not reported.
                if (untranslated.contains(text))
                    left.append(QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(": ") + text);
            }
        }
        // A button usually reports the same text as its name and its label, so duplicates are
        // dropped to keep one line per leftover.
        left.removeDuplicates();
        return left;
    }

    // The editor of one folder, handed over by a later start, in the active window.
    MainView& editFolder(WindowProgram& program)
    {
        // The folder is made under the test's root and handed over as a later start would, which
        // leaves one folder in the editor.
        MainView* view = handOver(program, {makeFolder(QStringLiteral("Music"))});
        // The editor pane appears after the folder list has changed, so the helper waits for the
        // colorizer view itself to be visible.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->colorizerView() && view->colorizerView()->isVisible(); }));
        // An active window is needed for the keyboard checks that use this helper: Tab presses,
        // focus and typed text go to the active window only.
        EXPECT_TRUE(QTest::qWaitForWindowActive(view->window()));
        // A reference is returned; the expectations above record a timeout but cannot stop the
        // caller, as gtest's ASSERT only works in void functions.
        return *view;
    }

    // Moves `window` into the bottom right-hand corner of its screen's free area (a window wider than the
    // offscreen screen sticks out on the left); that free area.
    static QRect moveToBottomRightCorner(QWidget* window)
    {
        // The free area excludes the screen's panels; both the popups and the settings menus are
        // then checked against this same rectangle.
        const QRect available = window->screen()->availableGeometry();
        // `move` places the window's frame, so the frame's size is subtracted: with a free area
        // from 0,0 to 1023,767 and an 800×600 frame, x = 1023 + 1 − 800 = 224 and y = 767 + 1 −
        // 600 = 168.
        window->move(available.right() + 1 - window->frameGeometry().width(),
                     available.bottom() + 1 - window->frameGeometry().height());
        return available;
    }

    // Clicks the segment `index` of a tab bar where it is drawn.
    static void clickSegment(SegmentedPickerBase* bar, int index)
    {
        // The click goes to the segment's centre through `clickWhereDrawn`, so a segment covered
        // by another widget fails the assertion instead of being clicked.
        ASSERT_TRUE(test::clickWhereDrawn(bar, bar->segmentRect(index).center()));
        QApplication::processEvents();
    }

    // Presses Tab in `window` until the focus comes (back) to `control`, as a keyboard user reaches it.
    static bool tabTo(QWidget* window, QWidget* control)
    {
        // At most 200 presses, so a focus chain that never reaches `control` ends with false
        // instead of looping forever.
        for (int presses = 0; presses < 200; ++presses) {
            // Tab goes to the widget that has the focus, or to the window while nothing has it, as
            // a keyboard press would.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
            // Checked after every press, so the loop stops the first time the focus arrives and
            // the control then has keyboard (Tab) focus.
            if (QApplication::focusWidget() == control)
                return true;
        }
        return false;
    }

    // Created with the fixture and removed with it, so each test gets an empty directory for its
    // folders.
    QTemporaryDir root;
};

} // namespace

// A start after the onboarding shows the drop zone, and each toolbar button switches to its page
// and back.
TEST_F(WindowProgramTest, EveryLaterStartShowsTheToolbarAndItsButtonsSwitchThePages)
{
    completeOnboarding();
    // An empty argument list, as a start without options.
    WindowProgram program({});
    // Whatever `endedWith()` reports must be false or empty right after construction: the start
    // must not have ended the program before the window is checked.
    ASSERT_FALSE(program.endedWith());
    MainView* view = program.delegate().contentView();
    ASSERT_TRUE(view);
    // The main window's content must be the very view the delegate hands out, not a second one.
    ASSERT_EQ(program.delegate().mainWindow()->content(), view);
    expectUsable(*view, QStringLiteral("drop zone"));

    MainToolbar* toolbar = view->toolbar();
    click(toolbar->settingsButton());
    EXPECT_EQ(view->page(), Page::settings);
    expectUsable(*view, QStringLiteral("settings"));

    click(toolbar->historyButton());
    EXPECT_EQ(view->page(), Page::history);
    expectUsable(*view, QStringLiteral("history"));

    click(toolbar->homeButton());
    EXPECT_EQ(view->page(), Page::dropZone);
    expectUsable(*view, QStringLiteral("drop zone"));
}

// A first start shows the onboarding; its end must replace it with the main view in the same
// window.
TEST_F(WindowProgramTest, TheOnboardingsEndLeadsToAUsableMainView)
{
    // Stored explicitly, since SetUp leaves this flag as the previous test set it.
    Preferences::setValue(prefs::hasCompletedOnboarding, false);
    WindowProgram program({});
    MainWindow* window = program.delegate().mainWindow();
    auto* onboarding = qobject_cast<OnboardingView*>(window->content());
    ASSERT_TRUE(onboarding);
    // Jumps to the last screen; the switch animates, so the screen is only taken once the
    // transition has ended.
    onboarding->skipToReady();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !onboarding->isTransitioning(); }));
    auto* ready = qobject_cast<OnboardingReadyScreen*>(onboarding->screen());
    ASSERT_TRUE(ready);
    // The finish button is clicked where drawn, so it must be on top and reachable on the ready
    // screen.
    click(ready->finishButton());

    MainView* view = program.delegate().contentView();
    ASSERT_TRUE(view);
    // The content is compared with the delegate's view to prove the onboarding was replaced in
    // this window, not shown in another one.
    ASSERT_EQ(window->content(), view);
    expectUsable(*view, QStringLiteral("drop zone"));
    click(view->toolbar()->historyButton());
    expectUsable(*view, QStringLiteral("history"));
}

// The whole path of a second start: socket hand-over, editor, discard question, apply, history.
TEST_F(WindowProgramTest, FoldersOfALaterStartAreEditedAppliedAndListedInTheHistory)
{
    completeOnboarding();
    const QStringList folders{makeFolder(QStringLiteral("Music")), makeFolder(QStringLiteral("Invoices"))};
    WindowProgram program({});

    // A later start hands its folders over through the instance socket, as `pigmo2 --open A B` does.
    std::future<SingleInstance::Role> handOver = std::async(std::launch::async, [&] {
        return SingleInstance().handOver(LaunchRequest{LaunchRequest::Action::open, folders});
    });
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Waits for both: the later start has its answer, and the view already lists the two
        // folders.
        return handOver.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
               program.delegate().contentView() && program.delegate().contentView()->folders().size() == 2;
    }));
    // `forwarded` is the role of a start that found a running instance and passed its request on.
    EXPECT_EQ(handOver.get(), SingleInstance::Role::forwarded);
    MainView* view = program.delegate().contentView();
    expectUsable(*view, QStringLiteral("editor"));
    // The back button is only shown while folders are in the editor; the centring test checks it
    // hidden without them.
    EXPECT_TRUE(view->backButton()->isVisible());

    // Back asks before it drops the folders; the alert is answered "Cancel".
    click(view->backButton());
    ASSERT_TRUE(view->discardAlert());
    EXPECT_TRUE(view->discardAlert()->isVisible());
    // Rejecting the alert is the Cancel answer, so the count below proves both folders stay.
    view->discardAlert()->reject();
    EXPECT_EQ(view->folders().size(), 2);

    // The spy is made before the click so a quickly finished apply cannot emit before anyone
    // listens.
    QSignalSpy applied(view, &MainView::applyFinished);
    click(view->bottomBar()->applyButton());
    // Up to 15 seconds for styling both folders on disk.
    ASSERT_TRUE(applied.wait(15'000));
    EXPECT_TRUE(view->lastApplyFailures().isEmpty());
    // The checkmark holds the window for a moment, then the editor is the user's again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->applyOverlay()->isVisible(); }, 10'000));
    expectUsable(*view, QStringLiteral("editor"));

    click(view->toolbar()->historyButton());
    expectUsable(*view, QStringLiteral("history"));
    auto* history = view->findChild<HistoryView*>();
    ASSERT_TRUE(history);
    // The history is filled asynchronously; two rows, one for each folder the apply changed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->logModel()->rowCount() == 2; }));
}

// Web URLs offered by a drag are refused by the drop zone, the preview column and the editor pane;
// only browser image data and local folders are taken.
TEST_F(WindowProgramTest, WebLinksAreRefusedByEveryDropTargetOfTheWindow)
{
    completeOnboarding();
    const QString alpha = makeFolder(QStringLiteral("Alpha"));
    const QString beta = makeFolder(QStringLiteral("Beta"));
    WindowProgram program({});
    MainView* view = program.delegate().contentView();
    QMimeData web;
    // The uri-list format ends each line with CR LF; this one carries a single web address and no
    // local path.
    web.setData(QStringLiteral("text/uri-list"), QByteArrayLiteral("https://example.com/photos/\r\n"));
    // Capture starts before any drag, so the count at the end covers every drop below.
    test::LogCapture log;

    // The drop zone of a later start.
    QWidget* zone = test::widgetWhereDrawn(view->dropZone());
    ASSERT_TRUE(zone);
    EXPECT_FALSE(test::dragEnter(zone, web));
    // Neither the highlight nor the page may change on a refused drag.
    EXPECT_FALSE(view->fileAboutToBeDropped());
    EXPECT_FALSE(test::drop(zone, web));
    EXPECT_EQ(view->page(), Page::dropZone);

    // The editor's preview column: neither highlighted nor taking the drop.
    handOver(program, {alpha});
    FolderPreviewColumn* column = view->previewColumn();
    QWidget* onColumn = test::widgetWhereDrawn(column);
    // The drag must land on the column or one of its children; otherwise the checks would be
    // testing some other widget.
    ASSERT_TRUE(onColumn == column || column->isAncestorOf(onColumn));
    EXPECT_FALSE(test::dragEnter(onColumn, web));
    EXPECT_FALSE(column->isFileAboutToBeDropped());
    EXPECT_FALSE(test::drop(onColumn, web));

    // The editor pane, which takes pictures for the custom icon: a picture on the web is refused there too.
    FolderColorizerView* pane = nullptr;
    // Several colorizer views may exist; the last visible one found is taken as the pane on
    // screen.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (FolderColorizerView* each : view->findChildren<FolderColorizerView*>()) {
            if (each->isVisible())
                pane = each;
        }
        return pane != nullptr;
    }));
    QWidget* onPane = test::widgetWhereDrawn(pane);
    ASSERT_TRUE(pane->isAncestorOf(onPane));
    QMimeData webPicture;
    // Only a link, no image data: the custom icon must not be fetched from the web.
    webPicture.setUrls({QUrl(QStringLiteral("https://example.com/cover.png"))});
    EXPECT_FALSE(test::dragEnter(onPane, webPicture));
    EXPECT_FALSE(pane->isFileDragging());
    EXPECT_FALSE(test::drop(onPane, webPicture));
    // The refused picture must not add a folder either.
    EXPECT_EQ(view->folders().size(), 1);

    // A picture dragged from a browser brings its data along with its link: the data is taken.
    QMimeData fromBrowser;
    fromBrowser.setUrls({QUrl(QStringLiteral("https://example.com/cover.png"))});
    // A 48×48 magenta image stands for the picture data a browser adds to its link.
    QImage cover(48, 48, QImage::Format_ARGB32);
    cover.fill(Qt::magenta);
    fromBrowser.setImageData(cover);
    EXPECT_TRUE(test::dragEnter(onPane, fromBrowser));
    EXPECT_TRUE(pane->isFileDragging());
    EXPECT_TRUE(test::drop(onPane, fromBrowser));
    const ColorizationModelsGroup::Model edited = view->colorizers().currentModel();
    // The icon is set asynchronously; the model's icon must end up as the custom one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited->icon() && edited->icon()->name == Icon::customName; }));
    EXPECT_EQ(view->folders().size(), 1);

    // A drag that also carries a folder is taken by the column for the folder alone.
    QMimeData mixed;
    // One web address and one local folder: the column takes the drop because of the folder.
    mixed.setUrls({QUrl(QStringLiteral("https://example.com/photos/")), QUrl::fromLocalFile(beta)});
    EXPECT_TRUE(test::dragEnter(onColumn, mixed));
    EXPECT_TRUE(column->isFileAboutToBeDropped());
    EXPECT_TRUE(test::drop(onColumn, mixed));
    // The highlight ends once the drop is done.
    EXPECT_FALSE(column->isFileAboutToBeDropped());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->folders().size() == 2; }));
    // The web address must not be treated as a path and reported as one.
    EXPECT_EQ(log.count(QStringLiteral("Not a directory!!")), 0);
}

// Dialog texts must carry the question, since some desktops show no title bar.
TEST_F(WindowProgramTest, TheResetAllConfirmationAsksItsQuestionInItsText)
{
    completeOnboarding();
    WindowProgram program({});
    MainView* view = handOver(program, {makeFolder(QStringLiteral("Alpha"))});
    FolderPreviewColumn* column = view->previewColumn();
    // Reset is offered only with folders in the editor, hence the hand-over first.
    click(column->resetButton());
    QMessageBox* box = column->resetConfirmation();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    // Desktops that draw dialogs without a title bar show the text alone: the question must be in it.
    const LocalizationManager& texts = program.services().localization();
    // Both texts come from the program's own localization, so the check holds in any language.
    EXPECT_EQ(box->text().toStdString(), texts.string(QStringLiteral("reset_all_folders")).toStdString());
    EXPECT_EQ(box->informativeText().toStdString(),
              texts.string(QStringLiteral("reset_all_folders_message")).toStdString());
    // Escape cancels the box; the column then drops its pointer to it, which the wait below
    // observes.
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !column->resetConfirmation(); }));

    // So is the question of the back button.
    click(view->backButton());
    ASSERT_TRUE(view->discardAlert());
    // The discard alert's main text is its question too.
    EXPECT_EQ(view->discardAlert()->text(), texts.string(QStringLiteral("discard_changes")));
    view->discardAlert()->reject();
    // Rejecting keeps the one folder.
    EXPECT_EQ(view->folders().size(), 1);
}

// A hand-over while settings or history is open must switch to the editor, with the toolbar still
// usable.
TEST_F(WindowProgramTest, FoldersHandedOverWhileAPageIsOpenShowInTheEditor)
{
    completeOnboarding();
    WindowProgram program({});
    MainView* view = program.delegate().contentView();

    // `pigmo2 --open` while the settings are open.
    click(view->toolbar()->settingsButton());
    expectUsable(*view, QStringLiteral("settings"));
    // Settings are open when the request arrives; the editor must replace them.
    program.delegate().handleForwardedRequest(
        LaunchRequest{LaunchRequest::Action::open, {makeFolder(QStringLiteral("Music"))}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->folders().size() == 1; }));
    expectUsable(*view, QStringLiteral("editor"));

    // A file-manager entry while the history is open: it leaves the folder in the hand-over store and
    // starts the program again.
    click(view->toolbar()->historyButton());
    expectUsable(*view, QStringLiteral("history"));
    // A file-manager entry writes its folders into the shared store; reopen then reads them.
    ASSERT_TRUE(AppGroupStore::setFolderURLs({QUrl::fromLocalFile(makeFolder(QStringLiteral("Films"))).toString()}));
    // Here reopen is handled and the folder is already in the view when it returns: the count is
    // checked without waiting.
    EXPECT_TRUE(program.delegate().applicationShouldHandleReopen());
    ASSERT_EQ(view->folders().size(), 2);
    expectUsable(*view, QStringLiteral("editor"));
}

// A folder holding only a hidden subfolder is reported as holding none, at start, from the tray
// and from a forwarded request.
TEST_F(WindowProgramTest, AFolderHandedOverForItsFoldersThatHoldsNoneIsSaidToHoldNone)
{
    completeOnboarding();
    const QString empty = makeFolder(QStringLiteral("Empty"));
    // The only subfolder is hidden, so it must not count as a folder to open.
    makeFolder(QStringLiteral("Empty/.hidden"));
    const QString container = QUrl::fromLocalFile(empty).toString();

    // A new start from the entry.
    ASSERT_TRUE(AppGroupStore::setContainerURL(container));
    {
        WindowProgram program({});
        ASSERT_TRUE(QTest::qWaitFor([&] { return program.delegate().notice() != nullptr; }));
        QMessageBox* notice = program.delegate().notice();
        EXPECT_TRUE(notice->isVisible());
        // The notice belongs to the main window, so it shows above it.
        EXPECT_EQ(notice->parentWidget(), program.delegate().mainWindow());
        // English text because SetUp stored English.
        EXPECT_EQ(notice->text(), QStringLiteral("No folders found"));
        EXPECT_TRUE(notice->informativeText().contains(QStringLiteral("Empty")));
        // Nothing was opened, so the drop zone stays.
        EXPECT_EQ(program.delegate().contentView()->page(), Page::dropZone);
    }

    // The entry while the program runs in the tray, its window hidden.
    WindowProgram program({});
    // A hidden window stands for the program left running in the tray.
    program.delegate().mainWindow()->hide();
    ASSERT_TRUE(AppGroupStore::setContainerURL(container));
    // Unlike the store of folders in the earlier test, a container holding none makes reopen
    // return false, yet the notice shows and brings the window back.
    EXPECT_FALSE(program.delegate().applicationShouldHandleReopen());
    ASSERT_TRUE(program.delegate().notice());
    EXPECT_TRUE(program.delegate().notice()->isVisible());
    EXPECT_TRUE(program.delegate().mainWindow()->isVisible());

    // Dolphin's entry, `pigmo2 --open --subfolders Empty`, handed over by a later start.
    program.delegate().notice()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !program.delegate().notice(); }));
    // The command line is parsed as a later start would, and its request is forwarded.
    const CommandLineResult dolphin =
        CommandLine::parse({QStringLiteral("pigmo2"), QStringLiteral("--open"), QStringLiteral("--subfolders"), empty});
    // Parsing must yield a request; a missing one would make the forward below meaningless.
    ASSERT_TRUE(dolphin.request);
    program.delegate().handleForwardedRequest(*dolphin.request);
    ASSERT_TRUE(program.delegate().notice());
    EXPECT_TRUE(program.delegate().notice()->isVisible());
    EXPECT_TRUE(program.delegate().notice()->informativeText().contains(QStringLiteral("Empty")));
}

// Two waiting folders with different parents: a directory panel opens where the first one lies,
// and accepting it as opened leaves only the first folder in the editor.
TEST_F(WindowProgramTest, FoldersOfDifferentParentsWaitingAtLaunchAreConfirmedBesideTheFirst)
{
    completeOnboarding();
    const QString first = makeFolder(QStringLiteral("Work/Reports"));
    const QString second = makeFolder(QStringLiteral("Private/Photos"));
    ASSERT_TRUE(
        AppGroupStore::setFolderURLs({QUrl::fromLocalFile(first).toString(), QUrl::fromLocalFile(second).toString()}));
    WindowProgram program({});
    MainView* view = program.delegate().contentView();
    QString openedIn;
    // A single-shot connection reacts only to the first panel opened.
    QObject::connect(
        view, &MainView::directoryPanelOpened, view,
        [&](QFileDialog* panel) {
            // The directory is recorded before the panel is answered.
            openedIn = panel->directory().absolutePath();
            // The user takes the panel's default button as it opened.
            QTimer::singleShot(0, panel, [panel] { QMetaObject::invokeMethod(panel, "accept"); });
        },
        Qt::SingleShotConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->folders().isEmpty(); }));
    // The panel opened in the first folder's parent, here the root's "Work".
    EXPECT_EQ(openedIn, QFileInfo(first).absolutePath());
    // Only the first folder, as the panel's default answer.
    EXPECT_EQ(view->folders(), QList<Folder>{Folder::unchecked(first)});
    expectUsable(*view, QStringLiteral("editor"));
}

// A write-protected folder must fail to take its icon, and the cause must be given both in the
// editor and in a notice.
TEST_F(WindowProgramTest, AFolderThatRefusesItsIconIsShownWithTheCause)
{
    completeOnboarding();
    const QString locked = makeFolder(QStringLiteral("Locked"));
    // The protection is removed when `protection` goes out of scope; the test is skipped where
    // none can be applied.
    const test::WriteProtection protection(locked);
    if (!protection.active())
        GTEST_SKIP() << "cannot write-protect a folder here";
    // The system may refuse with either error, so both messages are accepted.
    const QStringList causes{QString::fromUtf8(std::strerror(EPERM)), QString::fromUtf8(std::strerror(EACCES))};
    const QString kept = QStringLiteral("These folders kept their icon: Locked (%1)");
    WindowProgram program({});

    // Applied in the editor: the failure badge names the cause.
    MainView* view = handOver(program, {locked});
    // The spy waits for the outcome being shown, not the apply's end, since the badge text is read
    // right after.
    QSignalSpy shown(&view->sequencer(), &ApplySequencer::outcomeShown);
    click(view->bottomBar()->applyButton());
    ASSERT_TRUE(shown.wait(15'000));
    ASSERT_EQ(view->lastApplyFailures().size(), 1);
    const QString badge = view->sequencer().failureBadge()->message();
    // One failure; the badge text matches one of the two causes.
    EXPECT_TRUE(badge == kept.arg(causes[0]) || badge == kept.arg(causes[1])) << badge.toStdString();

    // Styled by a later start's `--smart`, which ended long before: the window says it.
    program.delegate().mainWindow()->hide();
    // The `smart` action applies a style without opening the editor.
    program.delegate().handleForwardedRequest(LaunchRequest{LaunchRequest::Action::smart, {locked}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.delegate().notice() != nullptr; }, 15'000));
    const QString notice = program.delegate().notice()->text();
    EXPECT_TRUE(notice == kept.arg(causes[0]) || notice == kept.arg(causes[1])) << notice.toStdString();
    EXPECT_TRUE(program.delegate().notice()->isVisible());
    // The notice brings the window back with it.
    EXPECT_TRUE(program.delegate().mainWindow()->isVisible());
}

namespace {

// The relative luminance of an opaque colour (sRGB), and the contrast ratio of two.
double luminance(QColor color)
{
    // sRGB to linear: values up to 0.04045 are divided by 12.92, others raised to 2.4 — a channel
    // of 0.5 gives ((0.5 + 0.055) / 1.055)^2.4 ≈ 0.214.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    // Weights for red, green and blue add up to 1, so white gives 1 and black 0; alpha is ignored,
    // hence opaque colours only.
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double contrast(QColor a, QColor b)
{
    // The ratio does not depend on argument order and is at least 1.
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 terms keep black from dividing by zero: white against black gives (1 + 0.05) / (0 +
    // 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How well what `area` of `widget` shows stands out, as its window draws it: the strongest contrast of any
// of its pixels against the one at its top left corner (the background).
double contrastWithin(QWidget* widget, QRect area = {})
{
    // Pending repaints are run before the window is grabbed, so the picture shows the current
    // appearance.
    QApplication::processEvents();
    QWidget* window = widget->window();
    // The whole window is grabbed, so whatever covers the widget is in the picture as a user would
    // see it.
    const QImage drawn = window->grab().toImage();
    // An empty area means the whole widget; a given area is in the widget's coordinates and is
    // moved into the window's.
    const QRect shown = (area.isNull() ? widget->rect() : area).translated(widget->mapTo(window, QPoint(0, 0)));
    const QImage picture =
        drawn.copy(QRect(shown.topLeft() * drawn.devicePixelRatio(), shown.size() * drawn.devicePixelRatio()));
    // The top left pixel is taken as the background; everything else is compared with it.
    const QColor background = picture.pixelColor(0, 0);
    // Starting at 1 means a uniform area yields exactly 1, the ratio of a colour with itself.
    double strongest = 1.0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            strongest = std::max(strongest, contrast(picture.pixelColor(x, y), background));
    }
    // Only the single strongest pixel counts, so one clearly drawn stroke is enough.
    return strongest;
}

} // namespace

// The drop zone hint and the back arrow must stay readable after each change of appearance while
// running.
TEST_F(WindowProgramTest, TextsAndTheBackArrowTakeAnAppearanceChosenWhileTheProgramRuns)
{
    completeOnboarding();
    WindowProgram program({});
    MainView* view = program.delegate().contentView();
    // The hint is found by its string key, so the check does not depend on the text's language.
    LocalizedText* hint = nullptr;
    for (LocalizedText* text : view->dropZone()->findChildren<LocalizedText*>()) {
        if (text->key() == QStringLiteral("drag_drop_here"))
            hint = text;
    }
    ASSERT_TRUE(hint);
    // Light, Dark, then Light again: each switch is checked, not just the first.
    chooseAppearance(*view, 0);
    EXPECT_GE(contrastWithin(hint), 2.0);
    chooseAppearance(*view, 1);
    EXPECT_GE(contrastWithin(hint), 2.0) << "Light, then Dark";
    chooseAppearance(*view, 0);
    EXPECT_GE(contrastWithin(hint), 2.0) << "Dark, then Light";

    // The back arrow of the editor.
    handOver(program, {makeFolder(QStringLiteral("Music"))});
    ASSERT_TRUE(view->backButton()->isVisible());
    // The back arrow must reach 4.5, the hint only 2.
    EXPECT_GE(contrastWithin(view->backButton()), 4.5);
    chooseAppearance(*view, 1);
    EXPECT_GE(contrastWithin(view->backButton()), 4.5) << "on dark";
}

TEST_F(WindowProgramTest, TheNamesOfTheOtherFoldersCanBeReadInBothAppearances)
{
    completeOnboarding();
    const QString alpha = makeFolder(QStringLiteral("Alpha"));
    makeFolder(QStringLiteral("Wednesday Meetings"));
    WindowProgram program({});
    // Alpha is in the editor; the "Wednesday Meetings" folder beside it is the only other one,
    // hence a count of 1.
    MainView* view = handOver(program, {alpha});
    CellGrid* others = view->previewColumn()->siblingGrid();
    ASSERT_TRUE(QTest::qWaitFor([&] { return others->isVisible() && others->count() == 1; }));
    for (const int appearance : {0, 1}) {
        chooseAppearance(*view, appearance);
        ASSERT_TRUE(others->isVisible());
        // The cell's lowest part holds the name alone, below the icon.
        const QRectF cell = others->cellRect(0);
        // The bottom 16 pixels of the cell: a cell from y 0 to 96 gives a strip from 80 to 96.
        const QRect name = QRectF(cell.left(), cell.bottom() - 16, cell.width(), 16).toAlignedRect();
        // The name strip must reach 3 in both appearances.
        EXPECT_GE(contrastWithin(others, name), 3.0) << (appearance == 0 ? "light" : "dark");
    }
}

TEST_F(WindowProgramTest, TheToolbarStaysCentredWithAndWithoutTheBackButton)
{
    completeOnboarding();
    WindowProgram program({});
    MainView* view = program.delegate().contentView();
    // The horizontal distance between the toolbar's centre and the view's, both in view
    // coordinates.
    const auto offCentre = [&] {
        QApplication::processEvents();
        const MainToolbar* toolbar = view->toolbar();
        return toolbar->mapTo(view, toolbar->rect().center()).x() - view->rect().center().x();
    };
    ASSERT_FALSE(view->backButton()->isVisible());
    // One pixel of tolerance for the integer rounding of the two centres.
    EXPECT_LE(std::abs(offCentre()), 1);
    handOver(program, {makeFolder(QStringLiteral("Music"))});
    ASSERT_TRUE(view->backButton()->isVisible());
    // The back button appears beside the toolbar; the toolbar must not move off centre because of
    // it.
    EXPECT_LE(std::abs(offCentre()), 1);
}

// Each opening of the history starts on the chronological tab, whichever tab was last shown.
TEST_F(WindowProgramTest, TheHistoryOpensOnAllChangesEachTime)
{
    completeOnboarding();
    WindowProgram program({});
    MainView* view = program.delegate().contentView();
    click(view->toolbar()->historyButton());
    auto* history = view->findChild<HistoryView*>();
    ASSERT_TRUE(history);
    EXPECT_EQ(history->currentTab(), HistoryView::Tab::chronological);
    // Switches tabs by clicking the drawn tab button.
    click(history->tabButton(HistoryView::Tab::folderStyles));
    ASSERT_EQ(history->currentTab(), HistoryView::Tab::folderStyles);
    click(view->toolbar()->homeButton());
    click(view->toolbar()->historyButton());
    // After leaving and coming back, the tab is chronological again.
    EXPECT_EQ(history->currentTab(), HistoryView::Tab::chronological);
}

TEST_F(WindowProgramTest, TheTrayModeWithoutATrayHostKeepsTheTaskbarEntry)
{
    completeOnboarding();
    // Tray-only mode is stored before the start; the guard restores the combined mode afterwards,
    // since SetUp does not reset it.
    Preferences::setValue(prefs::appDisplayMode, QStringLiteral("menu_bar"));
    const auto bothAgain =
        qScopeGuard([] { Preferences::setValue(prefs::appDisplayMode, QStringLiteral("menu_bar_dock")); });
    WindowProgram program({});
    // Without a tray host the status item cannot be shown.
    ASSERT_FALSE(StatusItem::isAvailable()) << "no tray host in the test session";
    EXPECT_FALSE(program.delegate().statusItem()->isVisible());
    // The taskbar entry stays so the window can still be reached.
    EXPECT_TRUE(program.delegate().mainWindow()->isShownInTaskbar());
}

// A watcher choice made before quitting in the middle of the onboarding must survive until the
// onboarding ends.
TEST_F(WindowProgramTest, TheWatcherChoiceOfAnOnboardingLeftAtTheFolderAccessStepIsKept)
{
    Preferences::setValue(prefs::hasCompletedOnboarding, false);
    // The stored step resumes the onboarding at the watcher screen.
    Preferences::setValue(prefs::onboardingResumeStep, int(OnboardingStep::watcher));
    // Waits until the onboarding's screen transition ends, returning false on a timeout.
    const auto untilTheEnd = [](OnboardingView* onboarding) {
        return QTest::qWaitFor([onboarding] { return !onboarding->isTransitioning(); });
    };
    {
        WindowProgram program({});
        auto* onboarding = qobject_cast<OnboardingView*>(program.delegate().mainWindow()->content());
        ASSERT_TRUE(onboarding);
        ASSERT_TRUE(untilTheEnd(onboarding));
        auto* watcher = qobject_cast<OnboardingWatcherScreen*>(onboarding->screen());
        ASSERT_TRUE(watcher);
        click(watcher->continueButton()); // "Turn On"
        ASSERT_TRUE(untilTheEnd(onboarding));
        // Past the watcher screen means the choice was taken.
        ASSERT_FALSE(qobject_cast<OnboardingWatcherScreen*>(onboarding->screen()));
        // Quitting here stores where the onboarding was left.
        program.delegate().quitApp();
    }
    // Still not completed, so the same onboarding resumes.
    WindowProgram resumed({});
    auto* onboarding = qobject_cast<OnboardingView*>(resumed.delegate().mainWindow()->content());
    ASSERT_TRUE(onboarding);
    onboarding->skipToReady();
    ASSERT_TRUE(untilTheEnd(onboarding));
    auto* ready = qobject_cast<OnboardingReadyScreen*>(onboarding->screen());
    ASSERT_TRUE(ready);
    click(ready->finishButton());
    // The choice made before the quit is in force after the finish.
    EXPECT_TRUE(resumed.services().watcher().isEnabled());
    EXPECT_TRUE(Preferences::value(prefs::folderWatcherEnabled));
    // The watcher has folders to watch.
    EXPECT_FALSE(resumed.services().watcher().watchedDirectories().isEmpty());
}

// Unchecking a suggestion at the foot of the list must not rebuild it or move its scroll.
TEST_F(WindowProgramTest, LeavingOutASuggestionKeepsTheListWhereItWasScrolled)
{
    // Folders the scan proposes on the desktop and in the documents: it lists them by turns, the screen
    // shows them grouped by the folder that holds them.
    QStringList made;
    // Twelve folders in the real home, six on the desktop and six in the documents, enough for the
    // list to scroll.
    for (const char* relative : {"Desktop/Invoices", "Desktop/Screenshots", "Desktop/Projects", "Desktop/Recipes",
                                 "Desktop/Taxes", "Desktop/Photos", "Documents/Music", "Documents/Travel",
                                 "Documents/Games", "Documents/Books", "Documents/Code", "Documents/Podcasts"}) {
        made.append(QDir::home().filePath(QString::fromLatin1(relative)));
        ASSERT_TRUE(QDir().mkpath(made.last()));
    }
    // The guard removes these directories when the test ends, whatever its outcome.
    const auto removeMade = qScopeGuard([&] {
        for (const QString& path : std::as_const(made))
            QDir(path).removeRecursively();
    });
    Preferences::setValue(prefs::hasCompletedOnboarding, false);
    // Resuming at the loading step starts the scan of the home folder.
    Preferences::setValue(prefs::onboardingResumeStep, int(OnboardingStep::setupLoading));
    WindowProgram program({});
    auto* onboarding = qobject_cast<OnboardingView*>(program.delegate().mainWindow()->content());
    ASSERT_TRUE(onboarding);
    // The scan may take long, so up to 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return qobject_cast<OnboardingSuggestionsScreen*>(onboarding->screen()) && !onboarding->isTransitioning();
        },
        30'000));
    auto* screen = qobject_cast<OnboardingSuggestionsScreen*>(onboarding->screen());
    // At least ten cards are needed for the list to scroll.
    ASSERT_GE(screen->cards().size(), 10);
    const auto scrollBar = [&] { return screen->findChild<QScrollArea*>()->verticalScrollBar(); };
    ASSERT_GT(scrollBar()->maximum(), 0);
    scrollBar()->setValue(scrollBar()->maximum()); // as the wheel scrolls it
    // Read back, since the scroll bar clamps the value.
    const int scrolled = scrollBar()->value();
    QApplication::processEvents();

    // A card at the foot of the list, in view and on top where it is drawn.
    const QList<OnboardingSuggestionCard*> cards = screen->cards();
    // A QPointer turns to null if the card is deleted, which the check after the click catches.
    QPointer<OnboardingSuggestionCard> card;
    for (OnboardingSuggestionCard* each : cards) {
        const QRect shown = test::shownRect(each, each->window());
        QWidget* hit = each->window()->childAt(shown.center());
        // A card fully in view and on top at its centre; the last one found in the list is taken.
        if (shown.size() == each->size() && (hit == each || each->isAncestorOf(hit)))
            card = each;
    }
    ASSERT_TRUE(card);
    // Suggestions start selected, so the click leaves this one out.
    ASSERT_TRUE(card->isSelected());
    click(card);
    ASSERT_TRUE(card); // the same card, left out
    EXPECT_FALSE(card->isSelected());
    // The same card objects, in the same order.
    EXPECT_EQ(screen->cards(), cards);
    // The list stays where it was scrolled.
    EXPECT_EQ(scrollBar()->value(), scrolled);
}

// Choosing German on the settings page changes menus, tray menu and every widget text at once, and
// the next start keeps it.
TEST_F(WindowProgramTest, TheInterfaceLanguageReachesTheMenusAndEveryNameAtOnceAndAfterARestart)
{
    completeOnboarding();
    // Top-level menus with their entries, in the format of `menuTexts`.
    const QString english = QStringLiteral("Pigmo 2: Check for Updates…, -, Quit Pigmo 2 | "
                                           "Edit: Cut, Copy, Paste, -, Select All");
    const QString german = QStringLiteral("Pigmo 2: Nach Updates suchen …, -, Pigmo 2 beenden | "
                                          "Bearbeiten: Ausschneiden, Kopieren, Einfügen, -, Alles auswählen");
    {
        WindowProgram program({});
        MainWindow* window = program.delegate().mainWindow();
        EXPECT_EQ(menuTexts(window->menuBar()).toStdString(), english.toStdString());
        // Two folders, so the editor waits behind the settings page.
        MainView* view = handOver(program, {makeFolder(QStringLiteral("Alpha")), makeFolder(QStringLiteral("Beta"))});

        // German, chosen on the settings page while the editor waits behind it.
        click(view->toolbar()->settingsButton());
        auto* settings = view->findChild<SettingsView*>();
        ASSERT_TRUE(settings);
        click(settings->languageRow()->menuButton());
        SettingsMenuPopup* menu = settings->languageRow()->menu();
        ASSERT_TRUE(menu);
        PlainButton* deutsch = nullptr;
        // The option whose accessible name contains "Deutsch".
        for (PlainButton* option : menu->options()) {
            if (option->accessibleName().contains(QStringLiteral("Deutsch")))
                deutsch = option;
        }
        ASSERT_TRUE(deutsch);
        click(deutsch);
        // The language is switched as soon as the option is clicked.
        ASSERT_EQ(program.services().localization().currentLanguage(), QStringLiteral("de"));

        EXPECT_EQ(menuTexts(window->menuBar()).toStdString(), german.toStdString());
        // The first entry of the tray menu.
        EXPECT_EQ(program.delegate().statusItem()->menu()->actions().first()->text(), QStringLiteral("Beenden"));
        // No English text is left after the switch.
        EXPECT_EQ(englishLeftInGerman(window).join(u'\n').toStdString(), "");
        click(view->toolbar()->homeButton());
        // Checked again after going home, where the editor shows.
        EXPECT_EQ(englishLeftInGerman(window).join(u'\n').toStdString(), "");
    }
    // The restart reads the stored German; TearDown resets it to English afterwards.
    WindowProgram restarted({});
    EXPECT_EQ(menuTexts(restarted.delegate().mainWindow()->menuBar()).toStdString(), german.toStdString());
}

// The German entries of each settings menu must fit their labels.
TEST_F(WindowProgramTest, SettingsMenusAreAsWideAsTheirLongestEntryInGerman)
{
    completeOnboarding();
    // Stored before the start, so the program starts in German.
    Preferences::setValue(prefs::appLanguage, QStringLiteral("de"));
    WindowProgram program({});
    MainView* view = program.delegate().contentView();
    click(view->toolbar()->settingsButton());
    auto* settings = view->findChild<SettingsView*>();
    ASSERT_TRUE(settings);
    for (SettingsMenuRow* row :
         {settings->themeRow(), settings->displayRow(), settings->languageRow(), settings->iconStyleRow()}) {
        // Opened directly rather than by a click; the menu is checked once exposed.
        row->setMenuPresented(true);
        SettingsMenuPopup* menu = row->menu();
        ASSERT_TRUE(menu);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        for (const QLabel* label : menu->findChildren<QLabel*>())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        // Closed again before the next row's menu is opened.
        row->setMenuPresented(false);
    }
}

// Photos, styled in the editor and then removed from it, must show its new icon among the other
// folders.
TEST_F(WindowProgramTest, AFolderLeavingTheEditorShowsItsNewIconAmongTheOtherFolders)
{
    completeOnboarding();
    const QString alpha = makeFolder(QStringLiteral("Alpha"));
    const QString photos = makeFolder(QStringLiteral("Photos"));
    // A third folder, so two others stand beside Alpha.
    makeFolder(QStringLiteral("Zebra"));
    WindowProgram program({});
    MainView* view = handOver(program, {alpha});
    FolderPreviewColumn* column = view->previewColumn();
    CellGrid* others = column->siblingGrid();
    ASSERT_TRUE(QTest::qWaitFor([&] { return others->isVisible() && others->count() == 2; }));
    // Photos is the first of the others.
    ASSERT_EQ(column->siblingFolders().first(), photos);
    // What the first of the other folders shows: nothing while its icon is being read, then its icon.
    const auto firstCell = [&] { return others->grab(others->cellRect(0).toAlignedRect()).toImage(); };
    const QImage unread = firstCell();
    // The cell changes once its icon has been read; the plain icon is kept for comparison.
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstCell() != unread; }));
    const QImage plain = firstCell();

    // Photos joins the editor from there, gets its style with Alpha, and leaves the editor again.
    clickAt(others, others->cellRect(0).center().toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->folders().size() == 2; }));
    QSignalSpy applied(view, &MainView::applyFinished);
    click(view->bottomBar()->applyButton());
    ASSERT_TRUE(applied.wait(15'000));
    EXPECT_TRUE(view->lastApplyFailures().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->applyOverlay()->isVisible(); }, 10'000));
    // The editor cell is found by the Photos folder's URL.
    PreviewCell* photosCell = nullptr;
    for (PreviewCell* cell : column->cells()) {
        if (cell->preview().url == QUrl::fromLocalFile(photos))
            photosCell = cell;
    }
    ASSERT_TRUE(photosCell);
    click(photosCell->removeButton());
    // Back to one folder in the editor and two others.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->folders().size() == 1 && others->count() == 2; }));
    ASSERT_EQ(column->siblingFolders().first(), photos);

    // Among the other folders again, it shows the icon it got.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QImage shown = firstCell();
        return shown != plain && shown != unread;
    }));
}

// The watcher starts silently where folders are reachable; in a sandbox it stays off and warns
// once.
TEST_F(WindowProgramTest, TheWatcherStartsWithoutAWordAndWarnsOnlyWhenFolderAccessIsRefused)
{
    completeOnboarding();
    Preferences::setValue(prefs::folderWatcherEnabled, true);
    // The root is watched, so the folders are reachable.
    Preferences::setValue(prefs::folderWatcherDirectories, QStringList{root.path()});
    {
        const test::LogCapture log(false); // warnings only
        WindowProgram program({});
        EXPECT_TRUE(program.services().watcher().isRunning());
        // No line at all on the system log channel.
        EXPECT_EQ(log.lines(log::Channel::systemLog).join(u'\n').toStdString(), ""); // no warning at all
    }
    // In a sandbox the folders cannot be reached: the watcher stays off and says why, once.
    qputenv("FLATPAK_ID", "io.velmar.test");
    const auto leaveSandbox = qScopeGuard([] { qunsetenv("FLATPAK_ID"); });
    const test::LogCapture log(false);
    WindowProgram program({});
    EXPECT_FALSE(program.services().watcher().isRunning());
    // Exactly one warning that it cannot start.
    EXPECT_EQ(log.count(QStringLiteral("FolderWatcherService: Cannot start")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("the program runs in a sandbox")));
}

// A mouse click gives focus without a ring; Tab shows the ring; a click again hides it.
TEST_F(WindowProgramTest, ControlsShowTheirFocusRingForKeyboardFocusOnly)
{
    completeOnboarding();
    WindowProgram program({});
    FolderColorizerView* editor = editFolder(program).colorizerView();
    QWidget* window = editor->window();
    SegmentedPickerBase* tabs = editor->tabBar();
    ColorTab* color = editor->colorTab();
    ASSERT_TRUE(color && color->isVisible());
    IntensityDotControl* dots = color->intensityDots();
    // The inner slider widget of the hue row.
    QWidget* hue = color->slider(HSLComponent::hue)->slider();

    // Each clicked where it changes nothing: the dot and the slider's value as they are, the tab shown.
    const std::pair<QWidget*, QPoint> clicks[] = {
        {dots, dots->dotRect(dots->selectedIndex()).center().toPoint()},
        {hue, hue->rect().center()},
        {tabs, tabs->segmentRect(int(FolderColorizerView::Tab::color)).center()},
    };
    // Each control is clicked where it changes nothing, so only the focus ring differs.
    for (const auto& [control, at] : clicks) {
        const std::string name = control->accessibleName().toStdString();
        ASSERT_TRUE(test::clickWhereDrawn(control, at)) << name;
        // The click gives focus.
        ASSERT_TRUE(control->hasFocus()) << name;
        // No ring after a mouse click.
        EXPECT_FALSE(test::drawsFocusRing(*control)) << "after a click: " << name;
        // Tab is pressed until the focus comes back to the control.
        ASSERT_TRUE(tabTo(window, control)) << name;
        EXPECT_TRUE(test::drawsFocusRing(*control)) << "after Tab: " << name;
        ASSERT_TRUE(test::clickWhereDrawn(control, at)) << name;
        // The ring goes when clicked again.
        EXPECT_FALSE(test::drawsFocusRing(*control)) << "clicked again: " << name;
    }
}

// Even from the screen's corner, the glyph colour popup fits the screen and leaves its swatch
// visible; Return ends one field's entry without closing it.
TEST_F(WindowProgramTest, TheGlyphColourPopupStaysOnTheScreenAndReturnOnlyEndsAnEntry)
{
    completeOnboarding();
    WindowProgram program({});
    MainView& view = editFolder(program);
    // The window is pushed into the corner, so the popup cannot open down or right of its button.
    const QRect available = moveToBottomRightCorner(view.window());

    FolderColorizerView* editor = view.colorizerView();
    clickSegment(editor->tabBar(), int(FolderColorizerView::Tab::details));
    DetailsTab* details = editor->detailsTab();
    ASSERT_TRUE(details && details->isVisible());
    QComboBox* style = details->styleMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return style->isVisible(); })) << "the handed-over folder gets a glyph";
    // The focus is given as if by Tab, so the arrow keys go to the menu.
    style->setFocus(Qt::TabFocusReason);
    // Down is pressed until the third style is chosen, at most four times.
    for (int presses = 0; presses < 4 && style->currentIndex() != 2; ++presses)
        QTest::keyClick(style, Qt::Key_Down);
    ASSERT_TRUE(details->colorButton()->isVisible()) << "the colour style shows the colour row";

    click(details->colorButton());
    ColorPickerPopup* popup = details->colorPicker();
    ASSERT_TRUE(popup && popup->isVisible());
    EXPECT_TRUE(available.contains(popup->frameGeometry()))
        << popup->frameGeometry().x() << "," << popup->frameGeometry().y() << " " << popup->width() << "x"
        << popup->height() << " outside " << available.width() << "x" << available.height();
    const QRect anchor(details->colorButton()->mapToGlobal(QPoint(0, 0)), details->colorButton()->size());
    // The popup must not cover the swatch that opened it.
    EXPECT_FALSE(popup->frameGeometry().intersects(anchor)) << "the pop-up leaves its swatch in view";

    // Return ends the entry in a field; the pop-up stays for the next one, and Escape closes it.
    QLineEdit* hue = popup->slider(HSLComponent::hue)->field();
    ASSERT_TRUE(test::clickWhereDrawn(hue));
    hue->selectAll();
    // "120.7" is shown as "120" once Return ends the entry: the fraction is dropped.
    QTest::keyClicks(hue, QStringLiteral("120.7"));
    QTest::keyClick(hue, Qt::Key_Return);
    EXPECT_TRUE(popup->isVisible());
    // Return moves the focus out of the field but keeps the popup.
    EXPECT_FALSE(hue->hasFocus());
    EXPECT_EQ(hue->text(), QStringLiteral("120"));
    QTest::keyClick(popup, Qt::Key_Escape);
    // Escape closes it.
    EXPECT_FALSE(popup->isVisible());

    // Opened again, it starts on its first control, not on the field used last.
    click(details->colorButton());
    ASSERT_TRUE(popup->isVisible());
    // A reopened popup focuses its hex field first.
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(popup->hexField()));
    QTest::keyClick(popup, Qt::Key_Escape);
}

TEST_F(WindowProgramTest, TheColourFieldsShowAndKeepTheWholeNumber)
{
    completeOnboarding();
    WindowProgram program({});
    MainView& view = editFolder(program);
    ColorTab* color = view.colorizerView()->colorTab();
    ASSERT_TRUE(color && color->isVisible());
    const ColorizationModelsGroup::Model model = view.colorizers().currentModel();
    // Fractions are dropped, not rounded: 123.66 gives 123, 34.73 gives 34 and 50.5 gives 50.
    model->setColor(HSL{123.66, 34.73, 50.5});
    QApplication::processEvents();
    EXPECT_EQ(color->slider(HSLComponent::hue)->field()->text(), QStringLiteral("123"));
    EXPECT_EQ(color->slider(HSLComponent::saturation)->field()->text(), QStringLiteral("34"));
    EXPECT_EQ(color->slider(HSLComponent::lightness)->field()->text(), QStringLiteral("50"));
    // The model keeps the whole numbers too, not only the fields.
    EXPECT_EQ(model->color().hue, 123);
    EXPECT_EQ(model->color().saturation, 34);
    EXPECT_EQ(model->color().lightness, 50);
}

TEST_F(WindowProgramTest, ChooseImageOpensInThePicturesFolder)
{
    completeOnboarding();
    // Pictures folder in the real home; removed afterwards only if the test made it.
    const QString pictures = QDir::home().filePath(QStringLiteral("Pictures"));
    const bool made = !QFileInfo::exists(pictures);
    ASSERT_TRUE(QDir().mkpath(pictures));
    const auto removeMade = qScopeGuard([&] {
        if (made)
            QDir(pictures).removeRecursively();
    });
    WindowProgram program({});
    FolderColorizerView* editor = editFolder(program).colorizerView();
    clickSegment(editor->tabBar(), int(FolderColorizerView::Tab::icon));
    IconTab* icons = editor->iconTab();
    ASSERT_TRUE(icons);
    clickSegment(icons->subTabBar(), int(IconTab::TopTab::custom));
    QString openedIn;
    // Started before the click, the 20 ms timer keeps looking for a modal file dialog and rejects
    // it, so the panel is closed whether click() returns before it or only after it.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            openedIn = panel->directory().absolutePath();
            panel->reject();
        }
    });
    // Repeats every 20 ms.
    answer.start(20);
    click(icons->customView()->chooseButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !openedIn.isEmpty(); }));
    // The panel opened in the Pictures folder.
    EXPECT_EQ(openedIn, pictures);
}

// Each settings menu fits the screen's free area even from the corner; Escape closes it.
TEST_F(WindowProgramTest, TheSettingsMenusStayOnTheScreen)
{
    completeOnboarding();
    WindowProgram program({});
    MainView* view = program.delegate().contentView();
    // Active before moving, so the window is placed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
    const QRect available = moveToBottomRightCorner(view->window());
    click(view->toolbar()->settingsButton());
    auto* settings = view->findChild<SettingsView*>();
    ASSERT_TRUE(settings && settings->isVisible());
    // Five rows, including the folder languages row.
    for (SettingsMenuRow* row : {settings->themeRow(), settings->displayRow(), settings->languageRow(),
                                 settings->folderLanguagesRow(), settings->iconStyleRow()}) {
        click(row->menuButton());
        SettingsMenuPopup* menu = row->menu();
        ASSERT_TRUE(menu && menu->isVisible()) << row->menuButton()->accessibleName().toStdString();
        EXPECT_TRUE(available.contains(menu->frameGeometry())) << row->menuButton()->accessibleName().toStdString();
        QTest::keyClick(menu, Qt::Key_Escape);
        // Escape leaves the row no longer presented.
        ASSERT_FALSE(row->isMenuPresented());
    }
}

// Opening the search sub-tab puts focus in its field, so typing goes to it.
TEST_F(WindowProgramTest, OpeningTheIconSearchFocusesItsField)
{
    completeOnboarding();
    WindowProgram program({});
    FolderColorizerView* editor = editFolder(program).colorizerView();
    clickSegment(editor->tabBar(), int(FolderColorizerView::Tab::icon));
    IconTab* icons = editor->iconTab();
    ASSERT_TRUE(icons && icons->isVisible());
    clickSegment(icons->subTabBar(), int(IconTab::TopTab::search));
    ASSERT_EQ(icons->topTab(), IconTab::TopTab::search);
    EXPECT_EQ(QApplication::focusWidget(), icons->searchBar()->field());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("star"));
    // Typed text arrives as the search text.
    EXPECT_EQ(icons->searchText(), QStringLiteral("star"));
}

namespace {

// The controls of `window` a screen reader reaches that it cannot name: every element that is shown and
// takes the focus or is a control, with no name. Containers that only group stay unnamed, and so may
// pictures that are decoration (they take no focus) and scroll bars (their role says all). One line each:
// role, class and parent chain.
QStringList unnamedForScreenReaders(QWidget* window)
{
    // Roles counted as controls even when not focusable.
    static const QSet<QAccessible::Role> controls{
        QAccessible::Button,      QAccessible::CheckBox, QAccessible::RadioButton, QAccessible::PageTab,
        QAccessible::PageTabList, QAccessible::Slider,   QAccessible::SpinBox,     QAccessible::EditableText,
        QAccessible::ComboBox,    QAccessible::List,     QAccessible::Table,       QAccessible::ButtonMenu,
        QAccessible::ProgressBar};
    QStringList unnamed;
    // A std::function, so the lambda can call itself for the children.
    std::function<void(QAccessibleInterface*, const QString&)> visit = [&](QAccessibleInterface* element,
                                                                           const QString& path) {
        // Invisible or invalid elements are skipped, with their children.
        if (!element || !element->isValid() || element->state().invisible)
            return;
        const QObject* object = element->object();
        // The chain grows with each level, for example " > MainWindow > MainView > QToolButton";
        // an element without a QObject appears as "item".
        const QString here = path + QStringLiteral(" > ") +
                             (object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("item"));
        // A control is either focusable or has one of the roles above.
        const bool control = controls.contains(element->role()) || element->state().focusable;
        // A name of only spaces counts as no name.
        if (control && element->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.append(QString::fromLatin1(qAccessibleRoleString(element->role())) + QStringLiteral(": ") + here);
        for (int index = 0; index < element->childCount(); ++index)
            visit(element->child(index), here);
    };
    // Starts from the window with an empty chain.
    visit(QAccessible::queryAccessibleInterface(window), QString());
    return unnamed;
}

} // namespace

// Every control on every page, editor tabs, history, settings and drop zone, has a name a screen
// reader can announce.
TEST_F(WindowProgramTest, AScreenReaderFindsANameOnEveryControlOfEveryPage)
{
    completeOnboarding();
    WindowProgram program({});
    MainView& view = editFolder(program);
    QWidget* window = view.window();
    const auto expectNamed = [&](const char* page) {
        QApplication::processEvents();
        EXPECT_EQ(unnamedForScreenReaders(window).join(u'\n').toStdString(), "") << page;
    };
    FolderColorizerView* editor = view.colorizerView();
    expectNamed("the colour tab");
    clickSegment(editor->tabBar(), int(FolderColorizerView::Tab::icon));
    IconTab* icons = editor->iconTab();
    ASSERT_TRUE(icons);
    expectNamed("the icon tab's suggestions");
    clickSegment(icons->subTabBar(), int(IconTab::TopTab::search));
    expectNamed("the icon search");
    clickSegment(icons->subTabBar(), int(IconTab::TopTab::custom));
    expectNamed("the custom icon");
    clickSegment(editor->tabBar(), int(FolderColorizerView::Tab::details));
    expectNamed("the details tab");
    click(view.toolbar()->historyButton());
    expectNamed("the history");
    click(view.toolbar()->settingsButton());
    expectNamed("the settings");
    click(view.toolbar()->homeButton());
    // Discards the folders, back to the drop zone.
    view.discardAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isShowingDropZone(); }));
    expectNamed("the drop zone");
}

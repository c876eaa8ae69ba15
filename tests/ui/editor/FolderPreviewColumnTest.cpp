/*
 * Exercises FolderPreviewColumn as a real widget, with real localization, executors and folder
 * icons, while every action callback it is given only appends to a shared Calls record. Each test
 * makes folders under a temporary directory in the home folder, feeds the column PreviewData lists
 * through setPreviews, shows it, and then drives it with the mouse, the keyboard, drag events,
 * menu actions or palette changes. Results are read back through the column's accessors and
 * through the call log, whose order shows which callbacks fired and in what sequence. Drops and
 * the sibling listing finish later, so tests wait for them before checking.
 */
#include "ui/editor/FolderPreviewColumn.h"

#include "base/Executors.h"
#include "platform/Appearance.h"
#include "platform/FolderIcons.h"
#include "services/LocalizationManager.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/ColorSwatch.h"
#include "ui/controls/ElidedLabel.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/LocalizedText.h"
#include "ui/editor/CellGrid.h"
#include "ui/editor/FolderLocation.h"
#include "ui/editor/PillButton.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pigmo;

namespace {

// Records what the column's callbacks receive so a test can compare exact sequences: textual
// actions go to log and URLs from the add callback go to added.
struct Calls {
    QStringList log; // "<action> <folder name>" in call order
    // URLs handed to the add callback, appended across calls in the order they arrive.
    QList<QUrl> added;
};

// Reduces a preview to the last component of its folder path, so ".../Parent/Beta" logs as "Beta"
// and log lines do not depend on the temporary root's random name.
QString nameOf(const PreviewData& preview)
{
    return QDir(preview.url.toLocalFile()).dirName();
}

// Builds the Actions aggregate by position, so the eleven entries must follow the order of the
// fields in FolderPreviewColumn::Actions; the labels written here are the ones the tests expect in
// calls.log.
FolderPreviewColumn::Actions recording(Calls& calls)
{
    // Makes a callback taking a PreviewData that logs "<label> <folder>", for example "remove
    // Alpha"; the captured label points to a string literal, so it outlives the lambda.
    const auto one = [&calls](const char* name) {
        return [&calls, name](const PreviewData& p) { calls.log.append(QString::fromLatin1(name) + u' ' + nameOf(p)); };
    };
    // Makes a callback for actions that receive no preview, logging the label alone, for example
    // "resetAll".
    const auto none = [&calls](const char* name) {
        return [&calls, name] { calls.log.append(QString::fromLatin1(name)); };
    };
    return {one("remove"),       one("current"),   [&calls](const QList<QUrl>& urls) { calls.added += urls; },
            none("copyColor"),   none("copyIcon"), one("randomize"),
            one("reset"),        one("smartIcon"), none("smartCurrent"),
            none("smartColors"), none("resetAll")};
}

// A single-colour 64×64 thumbnail, so any pixel probed inside it has a known colour before the
// column dims or marks it.
QImage solid(QColor color)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Members are initialised in declaration order: calls and icons come before column, which captures
// a reference to calls and uses this to reach icons, so column must stay declared after both.
struct FolderPreviewColumnTest : ::testing::Test {
    // As the program does before it makes any widget.
    static void SetUpTestSuite() { ui::installAccessibleControls(); }

    // The root lives under the home directory so the location line can show it relative to "~";
    // QTemporaryDir replaces the X run with a unique suffix.
    QTemporaryDir root{QDir::homePath() + QStringLiteral("/column-XXXXXX")};
    LocalizationManager localization{QStringList{QStringLiteral("en")}};
    Calls calls;
    Executors executors;
    FolderIcons icons;
    FolderPreviewColumn column{recording(calls), localization, executors,
                               [this](const QString& folderPath) { return icons.icon(folderPath); }};

    // Creates the folder and any missing parents under root and returns its absolute path; a
    // failed mkpath is only an expectation, so the test goes on.
    QString make(const QString& relative)
    {
        const QString path = root.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    // Fields are given in the order image, URL, selected flag, loading state; every preview starts
    // idle.
    PreviewData preview(const QString& path, bool selected = false, QImage image = {})
    {
        return {std::move(image), QUrl::fromLocalFile(path), selected, SmartLoadingState::idle};
    }
    // Sizing, showing and processing events lets layout and visibility settle before a test reads
    // them.
    void show()
    {
        column.resize(360, 700);
        column.show();
        QApplication::processEvents();
    }
    // Matches a menu entry by its visible text against the localized string for key, so it follows
    // the label, not an object name; returns null when no entry matches.
    QAction* action(QMenu& menu, const QString& key)
    {
        for (QAction* entry : menu.actions()) {
            if (entry->text() == localization.string(key))
                return entry;
        }
        return nullptr;
    }
};

} // namespace

// With no previews, the location line, cells and sibling section are all absent, yet a drop is
// still handled. The drop is accepted at once, but its URLs are checked later: calls.added stays
// empty until folderDropFinished is emitted, and then only the existing folder has been added.
TEST_F(FolderPreviewColumnTest, NoPreviewsShowNoLocationNoButtonsNoSiblingsButADropStillAdds)
{
    show();
    EXPECT_FALSE(column.locationLine()->isVisible());
    EXPECT_TRUE(column.cells().isEmpty());
    EXPECT_FALSE(column.siblingSection()->isVisible());
    EXPECT_EQ(column.locationText(), std::nullopt);

    const QString folder = make("Dropped");
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(root.filePath("nothing-here"))});
    QSignalSpy done(&column, &FolderPreviewColumn::folderDropFinished);
    test::LogCapture log;
    EXPECT_TRUE(column.handleFolderDrop(drop)); // accepted at once
    EXPECT_TRUE(calls.added.isEmpty());
    // Waits for the signal rather than a fixed delay, since the check completes after
    // handleFolderDrop has returned.
    ASSERT_TRUE(test::waitUntil([&] { return done.count() == 1; }));
    EXPECT_EQ(calls.added, QList<QUrl>{QUrl::fromLocalFile(folder)});
    // The nonexistent "nothing-here" entry produces exactly one such log line and is not added.
    EXPECT_EQ(log.count(QStringLiteral("Not a directory!!")), 1);

    // Mime data carrying only text and no URLs is refused outright.
    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    EXPECT_FALSE(column.handleFolderDrop(text));
}

// A drag carrying file URLs is accepted on entry and raises the highlight flag, and leaving clears
// it; a text drag is refused and never raises it.
TEST_F(FolderPreviewColumnTest, DraggingFilesHighlightsTheColumnAndOtherDragsDoNot)
{
    show();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(make("A"))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&column, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(column.isFileAboutToBeDropped());
    QDragLeaveEvent leave;
    QApplication::sendEvent(&column, &leave);
    EXPECT_FALSE(column.isFileAboutToBeDropped());

    QMimeData text;
    text.setText(QStringLiteral("words"));
    QDragEnterEvent other(QPoint(20, 20), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&column, &other);
    EXPECT_FALSE(other.isAccepted());
    EXPECT_FALSE(column.isFileAboutToBeDropped());

    // A web link is a URL but no file: refused on entry and at the drop.
    QMimeData web;
    // A URL without a local file counts as no file: the enter event is refused and the flag stays
    // down.
    web.setUrls({QUrl(QStringLiteral("https://example.com/photos/"))});
    QDragEnterEvent link(QPoint(20, 20), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&column, &link);
    EXPECT_FALSE(link.isAccepted());
    EXPECT_FALSE(column.isFileAboutToBeDropped());
    EXPECT_FALSE(column.handleFolderDrop(web));
}

// Clicking a cell reports it through the current callback; the selected cell's name is drawn in
// the full window-text colour and the others are dimmed below 0.6 alpha.
TEST_F(FolderPreviewColumnTest, ClickingSelectsRemovingRemovesAndTheCurrentOneIsMarked)
{
    const QString a = make("Parent/Alpha"), b = make("Parent/Beta");
    column.setPreviews({preview(a, true), preview(b)});
    show();
    ASSERT_EQ(column.cells().size(), 2);
    PreviewCell* beta = column.cells()[1];
    QTest::mouseClick(beta, Qt::LeftButton, {}, QPoint(beta->width() / 2, beta->height() / 2));
    EXPECT_EQ(calls.log, QStringList{"current Beta"});
    EXPECT_EQ(column.cells()[0]->nameLabel()->color(), column.palette().color(QPalette::WindowText));
    EXPECT_LT(beta->nameLabel()->color().alphaF(), 0.6);

    // The remove button and the Delete key on a focused cell both reach the remove callback, in
    // the order they were used.
    QTest::mouseClick(column.cells()[0]->removeButton(), Qt::LeftButton);
    beta->setFocus();
    QTest::keyClick(beta, Qt::Key_Delete);
    EXPECT_EQ(calls.log, (QStringList{"current Beta", "remove Alpha", "remove Beta"}));

    // A new list keeps the cells of folders still shown.
    column.setPreviews({preview(b, true)});
    ASSERT_EQ(column.cells().size(), 1);
    // The same cell object is reused rather than rebuilt, and it takes the selected flag from the
    // new list.
    EXPECT_EQ(column.cells()[0], beta);
    EXPECT_TRUE(beta->preview().isSelected);
}

// Reset All only opens a confirmation box: nothing is logged until it is answered, Escape
// dismisses it without resetting, and only the destructive-role button calls resetAll. The box is
// cleared after it closes, hence the waits.
TEST_F(FolderPreviewColumnTest, ResetAllAsksFirstAndOnlyItsDestructiveButtonResets)
{
    column.setPreviews({preview(make("P/One"))});
    show();
    QTest::mouseClick(column.resetButton(), Qt::LeftButton);
    ASSERT_NE(column.resetConfirmation(), nullptr);
    EXPECT_TRUE(calls.log.isEmpty());
    QMessageBox* box = column.resetConfirmation();
    EXPECT_EQ(box->text(), localization.string(QStringLiteral("reset_all_folders")));
    EXPECT_EQ(box->informativeText(), localization.string(QStringLiteral("reset_all_folders_message")));
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return column.resetConfirmation() == nullptr; }));
    EXPECT_TRUE(calls.log.isEmpty());

    QTest::mouseClick(column.resetButton(), Qt::LeftButton);
    box = column.resetConfirmation();
    ASSERT_NE(box, nullptr);
    QAbstractButton* reset = nullptr;
    // Finds the destructive button by its role, then checks that its text is the localized
    // "reset".
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
            reset = button;
    }
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->text(), localization.string(QStringLiteral("reset")));
    QTest::mouseClick(reset, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return column.resetConfirmation() == nullptr; }));
    EXPECT_EQ(calls.log, QStringList{"resetAll"});

    // The auto and colors buttons call their callbacks directly, with no confirmation.
    QTest::mouseClick(column.autoButton(), Qt::LeftButton);
    QTest::mouseClick(column.colorsButton(), Qt::LeftButton);
    EXPECT_EQ(calls.log, (QStringList{"resetAll", "smartCurrent", "smartColors"}));
    EXPECT_TRUE(column.autoButton()->hasIcon());
}

// The menu is built for the second cell. The two copy actions log "current Beta" before copying,
// which makes the cell current first, while the per-folder actions receive the preview directly
// and log no current call.
TEST_F(FolderPreviewColumnTest, TheContextMenuMakesTheCellCurrentBeforeCopying)
{
    const QString a = make("P/Alpha"), b = make("P/Beta");
    column.setPreviews({preview(a, true), preview(b)});
    show();
    std::unique_ptr<QMenu> menu = column.contextMenu(column.cells()[1]->preview());
    QStringList labels;
    for (QAction* entry : menu->actions())
        labels.append(entry->isSeparator() ? QStringLiteral("-") : entry->text());
    EXPECT_EQ(labels, (QStringList{"Choose Icon Automatically", "-", "Copy Color to Other Folders",
                                   "Copy Icon to Other Folders", "-", "Randomize", "Reset", "-", "Remove"}));
    action(*menu, "copy_color_to_others")->trigger();
    action(*menu, "copy_icon_to_others")->trigger();
    action(*menu, "set_auto_icon")->trigger();
    action(*menu, "randomize")->trigger();
    action(*menu, "reset")->trigger();
    action(*menu, "remove")->trigger();
    EXPECT_EQ(calls.log, (QStringList{"current Beta", "copyColor", "current Beta", "copyIcon", "smartIcon Beta",
                                      "randomize Beta", "reset Beta", "remove Beta"}));
}

// Siblings are the other folders in the edited folder's parent, minus folders being edited and
// dot-prefixed ones. Their order is case-insensitive: by byte value "Banana" would precede
// "apple", but apple comes first.
TEST_F(FolderPreviewColumnTest, SiblingsLeaveOutEditedAndHiddenFoldersAndAClickAddsOne)
{
    const QString edited = make("P/Edited");
    make("P/.hidden");
    const QString apple = make("P/apple");
    make("P/Banana");
    column.setPreviews({preview(edited, true)});
    show();
    // The listing runs in the background; once it stops, processEvents lets its result reach the
    // widgets.
    ASSERT_TRUE(test::waitUntil([&] { return !column.siblings().isListing(); }));
    QApplication::processEvents();
    QStringList names;
    for (const QString& path : column.siblingFolders())
        names.append(QDir(path).dirName());
    EXPECT_EQ(names, (QStringList{"apple", "Banana"}));
    ASSERT_TRUE(column.siblingSection()->isVisible());
    CellGrid* grid = column.siblingGrid();
    ASSERT_EQ(grid->count(), 2);
    // A click at the centre of the first cell adds that sibling, apple, through the add callback.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(0).center().toPoint());
    EXPECT_EQ(calls.added, QList<QUrl>{QUrl::fromLocalFile(apple)});

    // Once added, it leaves the siblings; with every folder edited there is no section.
    column.setPreviews({preview(edited, true), preview(apple), preview(root.filePath("P/Banana"))});
    // With apple and Banana now edited too, no siblings remain and the section is hidden.
    ASSERT_TRUE(test::waitUntil([&] { return !column.siblings().isListing(); }));
    QApplication::processEvents();
    EXPECT_TRUE(column.siblingFolders().isEmpty());
    EXPECT_FALSE(column.siblingSection()->isVisible());
}

// The location is the parent of the edited folders, with the home path shown as "~" and parts
// joined by FolderLocation::separator, so ~/<root>/Work/Alpha shows as "~", rootName and "Work".
// Folders in different parents show "Multiple locations", as text and as tooltip.
TEST_F(FolderPreviewColumnTest, TheLocationLineShowsHomeAsTildeAndSaysWhenFoldersLiveApart)
{
    const QString a = make("Work/Alpha");
    column.setPreviews({preview(a)});
    show();
    const QString rootName = QDir(root.path()).dirName();
    const QString expected =
        QStringLiteral("~") + FolderLocation::separator + rootName + FolderLocation::separator + QStringLiteral("Work");
    EXPECT_EQ(column.locationText(), expected);
    EXPECT_TRUE(column.locationLine()->isVisible());
    EXPECT_EQ(column.locationLabel()->toolTip(), expected);

    QTemporaryDir elsewhere;
    column.setPreviews({preview(a), preview(elsewhere.path())});
    EXPECT_EQ(column.locationText(), QStringLiteral("Multiple locations"));
    EXPECT_EQ(column.locationLabel()->toolTip(), QStringLiteral("Multiple locations"));
    // Cut at its head, from the width the label has when it is drawn, however the layout came to it.
    ElidedLabel* label = column.locationLabel();
    // True when the text the label actually draws fits inside its content rectangle at the label's
    // font.
    const auto fits = [label] {
        return QFontMetrics(label->font()).horizontalAdvance(label->shownText()) <= label->contentsRect().width();
    };
    // At 900 wide the full text fits. At 330 it is cut at its head with an ellipsis (U+2026),
    // keeps its tail, and the label ends before the auto button.
    column.resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(label->shownText(), QStringLiteral("Multiple locations"));
    column.resize(330, 700);
    QApplication::processEvents();
    EXPECT_TRUE(fits());
    EXPECT_TRUE(label->shownText().startsWith(QChar(0x2026)));
    EXPECT_TRUE(QStringLiteral("Multiple locations").endsWith(label->shownText().mid(1))); // its tail stays
    EXPECT_LE(label->geometry().right(), column.autoButton()->geometry().left());
    // Edited folders in two different parents yield no sibling section.
    ASSERT_TRUE(test::waitUntil([&] { return !column.siblings().isListing(); }));
    EXPECT_FALSE(column.siblingSection()->isVisible());
}

// Text colours are recomputed when the application palette changes: the location label and the
// names of unselected rows use window text at 0.5 alpha, the sibling hint at 0.25, and the current
// row's name at full strength. The application palette is process-wide, so the test restores the
// light one at the end.
TEST_F(FolderPreviewColumnTest, TextsFollowTheAppearanceWhileTheColumnIsOpen)
{
    QApplication::setPalette(Appearance::lightPalette());
    make("Parent/Beta");
    column.setPreviews({preview(make("Parent/Alpha"), true), preview(make("Parent/Gamma"))});
    show();
    ASSERT_TRUE(test::waitUntil([&] { return column.siblingSection()->isVisible(); }));
    const auto* hint = column.siblingSection()->findChild<LocalizedText*>();
    ASSERT_NE(hint, nullptr);
    // Scales a colour's alpha, so opaque text at 0.5 gets alpha 0.5.
    const auto at = [](QColor color, double opacity) {
        color.setAlphaF(float(color.alphaF() * opacity));
        return color;
    };
    const QColor lightText = Appearance::lightPalette().color(QPalette::WindowText);
    EXPECT_EQ(column.locationLabel()->color(), at(lightText, 0.5));
    EXPECT_EQ(hint->palette().color(QPalette::WindowText), at(lightText, 0.25));
    EXPECT_EQ(column.cells()[1]->nameLabel()->color(), at(lightText, 0.5));

    QApplication::setPalette(Appearance::darkPalette());
    QApplication::processEvents();
    const QColor darkText = Appearance::darkPalette().color(QPalette::WindowText);
    // Makes sure the two palettes really differ, so the checks below cannot pass by coincidence.
    ASSERT_NE(darkText.rgb(), lightText.rgb());
    EXPECT_EQ(column.locationLabel()->color(), at(darkText, 0.5));
    EXPECT_EQ(hint->palette().color(QPalette::WindowText), at(darkText, 0.25));
    EXPECT_EQ(column.cells()[0]->nameLabel()->color(), darkText);
    EXPECT_EQ(column.cells()[1]->nameLabel()->color(), at(darkText, 0.5));
    // And drawn so: the location's pixels are light on the dark window.
    const QImage picture = column.locationLabel()->grab().toImage();
    // The brightest grey level among the grabbed pixels must exceed 110, showing that the dark
    // palette's light text is actually painted.
    int brightest = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            brightest = std::max(brightest, qGray(picture.pixel(x, y)));
    EXPECT_GT(brightest, 110);
    QApplication::setPalette(Appearance::lightPalette());
}

// While loading, the thumbnail is blended 55% over 45% window colour under a visible spinner. For
// a red image, red becomes 0.55 + 0.45 × window red and green becomes 0.45 × window green, so on a
// white window the probe reads about (1.0, 0.45). Success hides the spinner and animates the mark
// up to 1; returning to idle animates it back to 0.
TEST_F(FolderPreviewColumnTest, LoadingDimsTheImageUnderASpinnerAndSuccessGrowsTheMark)
{
    PreviewData p = preview(make("P/Alpha"), false, solid(Qt::red));
    column.setPreviews({p});
    show();
    PreviewCell* cell = column.cells()[0];
    // A point just inside the thumbnail's top-left corner, read from a grab of the whole cell.
    const QPoint probe = cell->thumbnailRect().topLeft().toPoint() + QPoint(3, 3);
    const QColor idle = cell->grab().toImage().pixelColor(probe);
    EXPECT_EQ(idle, QColor(Qt::red));
    EXPECT_FALSE(cell->spinner()->isVisible());

    p.smartLoadingState = SmartLoadingState::loading;
    column.setPreviews({p});
    EXPECT_TRUE(cell->spinner()->isVisible());
    const QColor loading = cell->grab().toImage().pixelColor(probe);
    const QColor window = column.palette().color(QPalette::Window);
    EXPECT_NEAR(loading.redF(), 0.55 + 0.45 * window.redF(), 0.02);
    EXPECT_NEAR(loading.greenF(), 0.45 * window.greenF(), 0.02);

    p.smartLoadingState = SmartLoadingState::success;
    column.setPreviews({p});
    EXPECT_FALSE(cell->spinner()->isVisible());
    // The mark grows over time, so the test waits for its amount to reach exactly 1.0 before
    // sampling the mark.
    ASSERT_TRUE(test::waitUntil([&] { return cell->successMarkAmount() == 1.0; }));
    const QImage marked = cell->grab().toImage();
    EXPECT_EQ(marked.pixelColor(cell->thumbnailRect().center().toPoint() + QPoint(-8, 5 - 8)), QColor(Qt::black));

    p.smartLoadingState = SmartLoadingState::idle;
    column.setPreviews({p});
    // Returning to idle animates the mark away rather than dropping it at once.
    ASSERT_TRUE(test::waitUntil([&] { return cell->successMarkAmount() == 0.0; }));
}

// The rows' parent is exposed as a List named "Folders being edited" and each row as a ListItem
// named after its folder. Only the edited folder's row reports selected, and each remove button is
// named "Remove <folder>".
TEST_F(FolderPreviewColumnTest, RowsAreANamedListAndAGoingRowHandsTheFocusToItsNeighbour)
{
    const QString alpha = make("P/Alpha");
    const QString beta = make("P/Beta");
    const QString gamma = make("P/Gamma");
    column.setPreviews({preview(alpha, true), preview(beta), preview(gamma)});
    show();
    column.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&column));
    const QList<PreviewCell*> rows = column.cells();
    ASSERT_EQ(rows.size(), 3);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(rows[0]->parentWidget());
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Folders being edited"));
    const QStringList names{"Alpha", "Beta", "Gamma"};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(rows[i]);
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_EQ(row->text(QAccessible::Name), names[i]);
        EXPECT_EQ(row->state().selected, i == 0) << "the edited folder's row is selected";
        EXPECT_EQ(rows[i]->removeButton()->accessibleName(), QStringLiteral("Remove ") + names[i]);
    }

    // However many rows, they are one Tab stop moved through by the arrows; their remove buttons are none.
    const auto tabStops = [&] {
        // Counts rows and remove buttons that accept Tab focus; the rows share one Tab stop
        // between them.
        int stops = 0;
        for (const PreviewCell* row : column.cells()) {
            stops += (row->focusPolicy() & Qt::TabFocus) ? 1 : 0;
            stops += (row->removeButton()->focusPolicy() & Qt::TabFocus) ? 1 : 0;
        }
        return stops;
    };
    EXPECT_EQ(tabStops(), 1);
    rows[0]->setFocus(Qt::TabFocusReason);
    // The Right arrow moves focus to the next row, and that row becomes the single Tab stop.
    QTest::keyClick(rows[0], Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), rows[1]);
    EXPECT_TRUE(rows[1]->focusPolicy() & Qt::TabFocus) << "the row moved to is the stop Tab comes back to";

    // The middle row removed by the keyboard: the row now in its place has the focus, and no ring.
    rows[1]->setFocus(Qt::TabFocusReason);
    // Delete only reports the removal; the test then hands over the shorter list, as the program
    // would. Focus lands on Gamma, now at Beta's index, and it carries no keyboard focus ring
    // because the program moved the focus, not the user.
    QTest::keyClick(rows[1], Qt::Key_Delete);
    EXPECT_EQ(calls.log.value(0), QStringLiteral("remove Beta"));
    column.setPreviews({preview(alpha, true), preview(gamma)});
    ASSERT_EQ(column.cells().size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), column.cells()[1]);
    EXPECT_FALSE(ui::hasKeyboardFocus(*column.cells()[1])) << "the program moved it";
    EXPECT_EQ(tabStops(), 1) << "listed anew, still one stop";
    // The last row removed: the row before it.
    column.setPreviews({preview(alpha, true)});
    // With Gamma, the last row, gone, focus falls back to the row before it.
    EXPECT_EQ(QApplication::focusWidget(), column.cells().value(0));
}

// Entering the sibling grid by Tab makes cell 0 current, and Return adds it. After the added
// folder joins the previews, the old siblings remain shown with apple removed, focus stays in the
// grid on Banana, and after relisting the grid holds two cells and still has focus.
TEST_F(FolderPreviewColumnTest, AddingASiblingKeepsTheSiblingsAndTheKeyboardInTheirGrid)
{
    const QString edited = make("P/Edited");
    const QString apple = make("P/apple");
    make("P/Banana");
    make("P/cherry");
    column.setPreviews({preview(edited, true)});
    show();
    column.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&column));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !column.siblings().isListing(); }));
    QApplication::processEvents();
    CellGrid* grid = column.siblingGrid();
    ASSERT_EQ(grid->count(), 3);
    EXPECT_EQ(grid->accessibleCellName(0), QStringLiteral("apple"));
    grid->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(grid->currentIndex(), 0) << "entered by the keyboard, the grid shows its current cell";
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(calls.added, QList<QUrl>{QUrl::fromLocalFile(apple)});

    // The folder joins the editor and the siblings are listed again: meanwhile they stay, less the added one.
    column.setPreviews({preview(edited, true), preview(apple)});
    EXPECT_TRUE(column.siblingSection()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->accessibleCellName(grid->currentIndex()), QStringLiteral("Banana")) << "the next sibling";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !column.siblings().isListing(); }));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->count(), 2);
}

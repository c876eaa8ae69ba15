/*
 * Drives the history page as a widget: loading the log on a worker, empty states, the
 * chronological list with its thumbnail cache, clicks and Return that open folders, the grouped
 * styles grid, and tab labels that follow the language. Each fixture test builds a HistoryView
 * over the fixture's store, LocalizationManager and Executors. open() shows the view and waits
 * until the store reports its log loaded, then pumps events so the result reaches the models.
 * Tests then record into the store, or click and repaint the viewport. Repaints matter because
 * thumbnails are rendered only for the rows a paint asks for.
 */
#include "ui/history/HistoryView.h"

#include "base/Executors.h"
#include "services/LocalizationManager.h"
#include "ui/controls/LocalizedText.h"
#include "ui/controls/SymbolView.h"
#include "ui/history/HistoryFixture.h"
#include "ui/history/HistoryModels.h"
#include "ui/history/Thumbnails.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace pigmo;

namespace {

// Members are built in declaration order, and each view the tests create holds references to all
// three, so the fixture must outlive those views.
class HistoryViewTest : public ::testing::Test {
protected:
    Executors executors;
    LocalizationManager localization{QStringList{QStringLiteral("en")}};
    ColorizationHistoryStore store;

    void SetUp() override { localization.setCurrentLanguage(QStringLiteral("en")); }

    // The view shown and its log loaded (read on a worker when the page first shows).
    std::unique_ptr<HistoryView> open()
    {
        auto view = std::make_unique<HistoryView>(store, localization, executors);
        view->resize(700, 500);
        view->show();
        // The log is read on a worker, so this polls for up to ten seconds; processEvents then
        // delivers the queued result to the GUI thread's models.
        EXPECT_TRUE(QTest::qWaitFor([this] { return store.chronologicalLogLoaded(); }, 10000));
        QApplication::processEvents();
        return view;
    }

    static QStringList texts(QWidget* widget)
    {
        QStringList all;
        for (const LocalizedText* text : widget->findChildren<LocalizedText*>())
            all.append(text->text());
        return all;
    }
};

TEST_F(HistoryViewTest, TheLogIsReadOffTheGuiThreadWhileTheLoadingStateShows)
{
    const QString log = QDir(store.storageDirectory()).filePath(HistoryLogFile::name);
    // The log is written into the directory of the fixture's store. The fresh store reads the same
    // directory, which is how it later finds 50 rows.
    test::writeLog(store, 50, QDir::homePath() + QStringLiteral("/Documents"));
    ColorizationHistoryStore fresh;
    ASSERT_TRUE(QFile::exists(log));
    ASSERT_FALSE(fresh.chronologicalLogLoaded());
    HistoryView view(fresh, localization, executors);
    view.resize(700, 500);
    view.show();
    // Right after show the fresh store is not loaded yet, so the read did not happen during show
    // on the GUI thread.
    EXPECT_FALSE(fresh.chronologicalLogLoaded()) << "showing the page never reads the file on the GUI thread";
    EXPECT_EQ(view.emptyState(), nullptr) << "no empty state while the log loads";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh.chronologicalLogLoaded(); }, 10000));
    QApplication::processEvents();
    EXPECT_EQ(view.logList()->model()->rowCount(), 50);
    EXPECT_TRUE(view.logList()->isVisibleTo(&view));
}

TEST_F(HistoryViewTest, AMissingLogIsLoadedOnceAndShowsTheEmptyState)
{
    ASSERT_FALSE(store.chronologicalLogLoaded());
    // With no log file the load still completes and is marked loaded, so an empty log leads to the
    // empty state and not to an endless loading state.
    auto view = open();
    EXPECT_TRUE(store.chronologicalLogLoaded());
    ASSERT_NE(view->emptyState(), nullptr);
    EXPECT_TRUE(texts(view->emptyState()).contains(QStringLiteral("No history yet")));
    EXPECT_TRUE(texts(view->emptyState()).contains(QStringLiteral("Style a folder and it will show up here.")));
    // Each tab has its own empty state; switching swaps in the styled-folders text.
    view->setCurrentTab(HistoryView::Tab::folderStyles);
    ASSERT_NE(view->emptyState(), nullptr);
    EXPECT_TRUE(texts(view->emptyState()).contains(QStringLiteral("No styled folders yet")));
}

TEST_F(HistoryViewTest, TenThousandEntriesAreListedNewestFirstAndOnlyVisibleRowsRenderThumbnails)
{
    test::writeLog(store, 10000, QDir::homePath() + QStringLiteral("/Work"));
    auto view = open();
    ASSERT_EQ(view->logModel()->rowCount(), 10000);
    EXPECT_EQ(view->emptyState(), nullptr);
    // writeLog numbers folders from 0 in time order, so newest first puts "Folder 9999" at row 0
    // and "Folder 0" at row 9999.
    EXPECT_EQ(view->logModel()->entry(0).folderPath, QDir::homePath() + QStringLiteral("/Work/Folder 9999"));
    EXPECT_EQ(view->logModel()->entry(9999).folderPath, QDir::homePath() + QStringLiteral("/Work/Folder 0"));
    view->logList()->viewport()->repaint();
    // This counts the rows that fit plus one for a partly shown row. For example, a 440-pixel
    // viewport with 44-pixel rows gives 11.
    const int visible =
        view->logList()->viewport()->height() / view->logList()->visualRect(view->logModel()->index(0)).height() + 1;
    EXPECT_GT(view->logThumbnails().renderedCount(), 0);
    // Only the repainted rows were asked for pictures, so at most one screenful was rendered for
    // 10000 entries.
    EXPECT_LE(view->logThumbnails().renderedCount(), visible);
    // Rendering runs on a worker, so the wait is needed before contains can see the finished
    // pictures.
    view->logThumbnails().waitForRenderings();
    EXPECT_TRUE(view->logThumbnails().contains(view->logModel()->key(0)));
    EXPECT_FALSE(view->logThumbnails().contains(view->logModel()->key(9999)));

    // Scrolling to the end renders only the rows that come into view, and memory stays bounded.
    view->logList()->scrollToBottom();
    view->logList()->viewport()->repaint();
    view->logThumbnails().waitForRenderings();
    EXPECT_TRUE(view->logThumbnails().contains(view->logModel()->key(9999)));
    // After the first screen and the last one, at most two screenfuls have been rendered, and the
    // cache stays within Thumbnails::capacity.
    EXPECT_LE(view->logThumbnails().renderedCount(), 2 * visible);
    EXPECT_LE(view->logThumbnails().cachedCount(), Thumbnails::capacity);
}

TEST_F(HistoryViewTest, AnAppendWhileOpenKeepsEachThumbnailWithItsRow)
{
    test::writeLog(store, 3, QDir::homePath() + QStringLiteral("/Work"));
    auto view = open();
    view->logList()->viewport()->repaint();
    view->logThumbnails().waitForRenderings();
    const QString newestKey = view->logModel()->key(0);
    // Pictures are looked up by the row's key with its colorization data, so they are tied to the
    // entry and not to the row number.
    const QImage newestPicture = view->logThumbnails().picture(newestKey, view->logModel()->entry(0).data);
    ASSERT_FALSE(newestPicture.isNull());

    store.record(QDir::homePath() + QStringLiteral("/Work/Later"), test::styleWithHue(200));
    ASSERT_EQ(view->logModel()->rowCount(), 4);
    EXPECT_EQ(view->logModel()->entry(0).folderPath, QDir::homePath() + QStringLiteral("/Work/Later"));
    // The former newest row moved down one place and kept its key and its picture.
    EXPECT_EQ(view->logModel()->key(1), newestKey);
    EXPECT_EQ(view->logModel()->rowOfKey(newestKey), 1);
    // After the insert at the top, the same key at row 1 returns the identical image without a new
    // render.
    EXPECT_EQ(view->logThumbnails().picture(newestKey, view->logModel()->entry(1).data), newestPicture);
    // The new row has no picture until its own is rendered, never a neighbour's.
    EXPECT_FALSE(view->logThumbnails().contains(view->logModel()->key(0)));
    view->logList()->viewport()->repaint();
    view->logThumbnails().waitForRenderings();
    const QImage later = view->logThumbnails().picture(view->logModel()->key(0), view->logModel()->entry(0).data);
    ASSERT_FALSE(later.isNull());
    // Hue 200 differs from the older entries' hues, so its picture must differ from the former
    // newest one.
    EXPECT_NE(later, newestPicture);
}

TEST_F(HistoryViewTest, TheSameFolderStyledTwiceShowsTwoRowsNewestFirst)
{
    QTemporaryDir folder(QDir::homePath() + QStringLiteral("/A-XXXXXX"));
    auto view = open();
    store.record(folder.path(), test::styleWithHue(10));
    store.record(QDir::homePath() + QStringLiteral("/B"), test::styleWithHue(20));
    // The log is not deduplicated by folder: a folder styled twice gives two rows, newest hue
    // first.
    store.record(folder.path(), test::styleWithHue(30));
    ASSERT_EQ(view->logModel()->rowCount(), 3);
    EXPECT_EQ(view->logModel()->entry(0).data.color.hue, 30);
    EXPECT_EQ(view->logModel()->entry(1).data.color.hue, 20);
    EXPECT_EQ(view->logModel()->entry(2).data.color.hue, 10);
}

TEST_F(HistoryViewTest, AClickOpensAnExistingFolderAndDoesNothingForADeletedOne)
{
    QTemporaryDir kept(QDir::homePath() + QStringLiteral("/Kept-XXXXXX"));
    auto view = open();
    const QString gone = QDir::homePath() + QStringLiteral("/Gone");
    store.record(kept.path(), test::styleWithHue(10));
    // Only "kept" exists on disk; "Gone" is recorded but never created, and as the latest record
    // it becomes row 0.
    store.record(gone, test::styleWithHue(20));
    QApplication::processEvents();
    QStringList selected;
    QObject::connect(view.get(), &HistoryView::folderSelected,
                     [&](const Folder& folder) { selected.append(folder.path()); });
    const QRect newest = view->logList()->visualRect(view->logModel()->index(0));
    QTest::mouseClick(view->logList()->viewport(), Qt::LeftButton, {}, newest.center());
    // Clicking the row of the missing folder emits no folderSelected.
    EXPECT_EQ(selected.count(), 0);
    const QRect older = view->logList()->visualRect(view->logModel()->index(1));
    QTest::mouseClick(view->logList()->viewport(), Qt::LeftButton, {}, older.center());
    EXPECT_EQ(selected, QStringList{kept.path()});
    // Return on the current row opens it too.
    view->logList()->setCurrentIndex(view->logModel()->index(1));
    // Return on the current row emits folderSelected just like a click, so the list now holds the
    // kept path twice.
    QTest::keyClick(view->logList(), Qt::Key_Return);
    EXPECT_EQ(selected, (QStringList{kept.path(), kept.path()}));
}

TEST_F(HistoryViewTest, CurrentStylesAreGroupedByParentAndSortedAndCellsTakeClicks)
{
    QTemporaryDir root(QDir::homePath() + QStringLiteral("/Root-XXXXXX"));
    const QString b = root.path() + QStringLiteral("/b");
    const QString a = root.path() + QStringLiteral("/A");
    // Only A's folders are created; b/one is recorded but does not exist, so its cell later opens
    // nothing.
    QDir().mkpath(a + QStringLiteral("/zeta"));
    QDir().mkpath(a + QStringLiteral("/Alpha"));
    store.record(b + QStringLiteral("/one"), test::styleWithHue(1));
    store.record(a + QStringLiteral("/zeta"), test::styleWithHue(2));
    store.record(a + QStringLiteral("/Alpha"), test::styleWithHue(3));
    auto view = open();
    view->setCurrentTab(HistoryView::Tab::folderStyles);
    QApplication::processEvents();
    ASSERT_EQ(view->emptyState(), nullptr);
    const FolderStylesModel& model = *view->stylesModel();
    ASSERT_EQ(model.rowCount(), 2);
    // Groups sort ignoring case, so "A" comes before "b", and within A "Alpha" comes before
    // "zeta".
    EXPECT_EQ(model.group(0).parentPath, a);
    EXPECT_EQ(model.group(1).parentPath, b);
    ASSERT_EQ(model.group(0).folders.size(), 2);
    EXPECT_EQ(model.group(0).folders[0].name, QStringLiteral("Alpha"));
    EXPECT_EQ(model.group(0).folders[1].name, QStringLiteral("zeta"));

    // Two folders still take the first two of five equal columns: a click in the second opens "zeta", a
    // click in the third (empty) column or on the deleted "one" opens nothing.
    QStringList selected;
    QObject::connect(view.get(), &HistoryView::folderSelected,
                     [&](const Folder& folder) { selected.append(folder.path()); });
    // The list is padded 16 (the first group also at its top); each card is padded 12 inside.
    const QRect group = view->stylesList()->visualRect(model.index(0)).adjusted(16, 16, -16, 0);
    // Five columns share the card's width after two paddings of 12 (24) and four gaps of 12. For a
    // 600-pixel group this is (600 - 24 - 48) / 5 = 105.6.
    const double column = (group.width() - 24 - 4 * 12) / 5.0;
    const int y = group.top() + 12 + 16 + 8 + 20;
    // The centre of column three lies after 2.5 column widths and two gaps; that column is empty
    // for a group of two folders.
    view->activateAt(QPoint(int(group.left() + 12 + 2.5 * column + 2 * 12), y));
    EXPECT_TRUE(selected.isEmpty());
    // The centre of column two lies after 1.5 widths and one gap, which is "zeta".
    view->activateAt(QPoint(int(group.left() + 12 + 1.5 * column + 12), y));
    EXPECT_EQ(selected, QStringList{a + QStringLiteral("/zeta")});
    const QRect second = view->stylesList()->visualRect(model.index(1)).adjusted(16, 0, -16, 0);
    // The second card has no extra top padding, and its first cell is the folder "one", which does
    // not exist, so the count stays 1.
    view->activateAt(QPoint(int(second.left() + 12 + 0.5 * column), second.top() + 12 + 16 + 8 + 20));
    EXPECT_EQ(selected.size(), 1);

    // A change of the store shows at once, and switching tabs loses nothing.
    store.record(b + QStringLiteral("/two"), test::styleWithHue(4));
    // The model regroups as soon as the store records: b now holds "one" and "two".
    EXPECT_EQ(model.group(1).folders.size(), 2);
    view->setCurrentTab(HistoryView::Tab::chronological);
    view->setCurrentTab(HistoryView::Tab::folderStyles);
    // Three initial records plus "two" give four log rows, and the round trip through the other
    // tab kept both models' contents.
    EXPECT_EQ(view->logModel()->rowCount(), 4);
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(HistoryViewTest, TabsMarkTheCurrentOneAndFollowTheLanguage)
{
    auto view = open();
    EXPECT_EQ(view->currentTab(), HistoryView::Tab::chronological);
    QTest::mouseClick(view->tabButton(HistoryView::Tab::folderStyles), Qt::LeftButton);
    EXPECT_EQ(view->currentTab(), HistoryView::Tab::folderStyles);
    const QImage grabbed = view->tabButton(HistoryView::Tab::folderStyles)->grab().toImage();
    const QImage other = view->tabButton(HistoryView::Tab::chronological)->grab().toImage();
    // The current tab sits on a tint; the other does not.
    EXPECT_NE(grabbed.pixelColor(2, grabbed.height() / 2), other.pixelColor(2, other.height() / 2));
    localization.setCurrentLanguage(QStringLiteral("fr"));
    EXPECT_TRUE(
        texts(view->tabButton(HistoryView::Tab::chronological)).contains(QStringLiteral("Toutes les modifications")));
    EXPECT_EQ(view->tabButton(HistoryView::Tab::folderStyles)->accessibleName(), QStringLiteral("Styles actuels"));
}

} // namespace

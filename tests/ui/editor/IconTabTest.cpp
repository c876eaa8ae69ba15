/*
 * Tests IconTab and its helpers against EditorTestServices, binding the tab's chosen icon to the
 * fixture's selected optional so every pick can be read back directly. The tests cover suggestions
 * per library, the recent list derived from history entries, search across libraries, drawing only
 * visible cells through the image cache, rendering glyphs and custom images at device pixel ratio
 * 2, the custom image chooser, captions that follow the palette, keyboard focus, and accessibility
 * names and announcements. Several tests wait for background work (the history load, the image
 * cache, the keyword index) before they check anything.
 */
#include "ui/editor/IconTab.h"

#include "EditorTestServices.h"
#include "platform/Appearance.h"
#include "render/IconImage.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"
#include "support/WidgetInput.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/ColorSwatch.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/LocalizedText.h"
#include "ui/controls/SearchBar.h"
#include "ui/editor/CustomIconView.h"
#include "ui/editor/GlyphGrid.h"
#include "ui/editor/LazyImageCache.h"
#include "ui/editor/PillButton.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pigmo;

namespace {

// Emoji icons are identified by their emoji character and other icons by name, so a single list
// can hold both kinds.
QStringList namesOf(const QList<Icon>& icons)
{
    QStringList names;
    for (const Icon& icon : icons)
        names.append(icon.emoji.value_or(icon.name));
    return names;
}

// Looks up a Lucide icon by name; an unknown name yields a default-constructed Icon rather than an
// empty optional.
Icon lucide(const QString& name)
{
    return test::EditorTestServices::icons().lucideIcon(name).value_or(Icon{});
}

// Wraps an icon in a history entry with fixed colour settings and the current timestamp; only the
// icon and its position in the log matter to the tests.
HistoryLogEntry used(const Icon& icon)
{
    return {QStringLiteral("/tmp/folder"), ColorizationData{HSL{10, 60, 50}, 0.6, icon, 170, IconStyle::vibrant()},
            historyTimestampNow()};
}

// A 64×48 image, so fitting it into a square shows whether the aspect ratio is kept.
QImage sampleImage(QColor color = Qt::red)
{
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Each tab is bound to selected, so a pick writes straight into it and a test can set it to
// simulate a choice made elsewhere.
struct IconTabTest : ::testing::Test {
    test::EditorTestServices services;
    std::optional<Icon> selected;

    std::unique_ptr<IconTab> makeTab(const QString& folderName)
    {
        auto tab =
            std::make_unique<IconTab>(Binding<std::optional<Icon>>::of(selected), folderName, services.services());
        tab->resize(400, 560);
        tab->show();
        return tab;
    }
};

} // namespace

// One folder name per language. Each row gives an icon that must appear in the Lucide and emoji
// suggestions; a null symbols entry skips the symbol check.
TEST_F(IconTabTest, SuggestionsFollowTheFolderNameInEveryLanguage)
{
    ASSERT_TRUE(services.smartIcons().isReady());
    const struct {
        const char* name;
        const char* lucide;  // a Lucide icon the suggestions hold
        const char* emoji;   // an emoji they hold
        const char* symbols; // a symbol they hold, or none
    } examples[] = {{"Music", "file-music", "🎵", "folder.music"},
                    {"Rechnungen", "receipt", "🧾", nullptr},
                    {"旅行", "plane", "✈️", nullptr}};
    for (const auto& example : examples) {
        SCOPED_TRACE(example.name);
        auto tab = makeTab(QString::fromUtf8(example.name));
        const QList<Icon> lucideIcons = tab->suggestedIcons(LibraryFilter::lucide);
        const QList<Icon> emoji = tab->suggestedIcons(LibraryFilter::emoji);
        const QList<Icon> symbols = tab->suggestedIcons(LibraryFilter::sf);
        EXPECT_TRUE(namesOf(lucideIcons).contains(QString::fromUtf8(example.lucide)));
        EXPECT_TRUE(namesOf(emoji).contains(QString::fromUtf8(example.emoji)));
        if (example.symbols) {
            EXPECT_TRUE(namesOf(symbols).contains(QString::fromUtf8(example.symbols)));
        }
        for (const auto& list : {lucideIcons, emoji, symbols})
            EXPECT_LE(list.size(), IconTab::suggestionLimit);
        // Each non-empty list is a section of its own, in the order Lucide, emoji, symbols.
        ASSERT_NE(tab->suggestionGrid(LibraryFilter::lucide), nullptr);
        // Each grid shows exactly the list suggestedIcons returns for its library.
        EXPECT_EQ(tab->suggestionGrid(LibraryFilter::lucide)->icons(), lucideIcons);
        ASSERT_NE(tab->suggestionGrid(LibraryFilter::emoji), nullptr);
        EXPECT_EQ(tab->suggestionGrid(LibraryFilter::emoji)->icons(), emoji);
        // The symbol section exists only when there are symbol suggestions, and the Lucide section
        // lies above the emoji one, as the y coordinates mapped into the tab show.
        EXPECT_EQ(tab->suggestionGrid(LibraryFilter::sf) != nullptr, !symbols.isEmpty());
        EXPECT_LT(tab->suggestionGrid(LibraryFilter::lucide)->mapTo(tab.get(), QPoint()).y(),
                  tab->suggestionGrid(LibraryFilter::emoji)->mapTo(tab.get(), QPoint()).y());
        EXPECT_EQ(tab->noSuggestionsMessage(), nullptr);
    }
}

// An empty folder name yields no lists, no suggestion grids, and a visible message saying so.
TEST_F(IconTabTest, AnEmptyFolderNameSuggestsNothingAndSaysSo)
{
    auto tab = makeTab(QString());
    for (LibraryFilter library : {LibraryFilter::lucide, LibraryFilter::emoji, LibraryFilter::sf}) {
        EXPECT_TRUE(tab->suggestedIcons(library).isEmpty());
        EXPECT_EQ(tab->suggestionGrid(library), nullptr);
    }
    ASSERT_NE(tab->noSuggestionsMessage(), nullptr);
    EXPECT_TRUE(tab->noSuggestionsMessage()->isVisible());
}

// Recent glyphs are unique by name, newest first, where a later log entry counts as newer. Thirty
// uses of guitar collapse to one entry. For the log house, star, star from another URL, camera,
// the result is camera, the newer star, house. An entry with no glyph contributes nothing, and
// forty distinct glyphs are cut to recentLimit, with catalogue[39] first.
TEST_F(IconTabTest, RecentGlyphsAreDistinctByNameNewestFirstAndAtMost18)
{
    QList<HistoryLogEntry> log;
    for (int i = 0; i < 30; ++i)
        log.append(used(lucide(QStringLiteral("guitar"))));
    EXPECT_EQ(namesOf(IconTab::recentIcons(log)), QStringList{QStringLiteral("guitar")});

    Icon older = lucide(QStringLiteral("star"));
    Icon newer = older;
    newer.url = QUrl::fromLocalFile(QStringLiteral("/elsewhere/star.svg"));
    log = {used(lucide(QStringLiteral("house"))), used(older), used(newer), used(lucide(QStringLiteral("camera")))};
    const QList<Icon> recent = IconTab::recentIcons(log);
    ASSERT_EQ(recent.size(), 3);
    EXPECT_EQ(recent[0].name, QStringLiteral("camera"));
    EXPECT_EQ(recent[1], newer); // the newer of two glyphs sharing a name
    EXPECT_EQ(recent[2].name, QStringLiteral("house"));

    log.clear();
    log.append(HistoryLogEntry{QStringLiteral("/tmp/plain"), ColorizationData{}, historyTimestampNow()}); // no glyph
    const QList<Icon>& catalogue = test::EditorTestServices::icons().lucideIcons();
    for (int i = 0; i < 40; ++i)
        log.append(used(catalogue[i]));
    const QList<Icon> many = IconTab::recentIcons(log);
    ASSERT_EQ(many.size(), IconTab::recentLimit);
    EXPECT_EQ(many.first(), catalogue[39]);
}

TEST_F(IconTabTest, TheHistoryIsReadOnceOffTheGuiThreadAndTheRecentGlyphsFollowIt)
{
    {
        // The writer is destroyed at the end of this block, before the store under test is made,
        // so its records are on disk first.
        ColorizationHistoryStore writer; // another store writes the log file the tab's store reads
        writer.record(QStringLiteral("/tmp/a"), used(lucide(QStringLiteral("anchor"))).data);
        writer.record(QStringLiteral("/tmp/b"), used(lucide(QStringLiteral("bell"))).data);
    }
    ColorizationHistoryStore store;
    // Uses the fresh store in place of services.history, so its loading can be watched from the
    // moment the tab is built.
    EditorServices editor{services.localization, store,
                          services.palettes,     services.icons(),
                          services.smartIcons(), services.attributes,
                          services.executors,    services.services().shownIcon};
    test::LogCapture log;
    IconTab tab(Binding<std::optional<Icon>>::of(selected), QStringLiteral("Music"), editor);
    // Right after construction the log is still loading and there is no recent grid; the grid
    // appears only once the log is loaded.
    EXPECT_FALSE(store.chronologicalLogLoaded()); // not read on the GUI thread while the tab was made
    EXPECT_TRUE(store.isLoadingChronologicalLog());
    EXPECT_EQ(tab.recentGrid(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return store.chronologicalLogLoaded(); }));
    ASSERT_NE(tab.recentGrid(), nullptr);
    // The newest record comes first: bell was recorded after anchor.
    EXPECT_EQ(namesOf(tab.recentGrid()->icons()), (QStringList{QStringLiteral("bell"), QStringLiteral("anchor")}));
    // A single log line means the file was read once.
    EXPECT_EQ(log.count(QStringLiteral("chronological history entries")), 1);

    // Switching sub-tabs reads nothing again; a new record shows at once.
    tab.setTopTab(IconTab::TopTab::search);
    // Switching sub-tabs does not read the log again, and a new record reaches the recent grid at
    // once.
    tab.setTopTab(IconTab::TopTab::suggested);
    store.record(QStringLiteral("/tmp/c"), used(lucide(QStringLiteral("camera"))).data);
    EXPECT_EQ(namesOf(tab.recentGrid()->icons()).first(), QStringLiteral("camera"));
    EXPECT_EQ(log.count(QStringLiteral("chronological history entries")), 1);
}

// Clicking cell 1 writes icons[1]. Clicking it again after selected is cleared writes it again
// instead of toggling it off. The click also makes cell 1 current, so Right then Return picks
// icons[2].
TEST_F(IconTabTest, ClickingAGlyphWritesItUnchanged)
{
    auto tab = makeTab(QStringLiteral("Music"));
    GlyphGrid* grid = tab->suggestionGrid(LibraryFilter::lucide);
    ASSERT_NE(grid, nullptr);
    ASSERT_FALSE(grid->icons().isEmpty());
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(1).center().toPoint());
    ASSERT_TRUE(selected);
    EXPECT_EQ(*selected, grid->icons()[1]);
    selected.reset();
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(1).center().toPoint()); // no toggle off
    EXPECT_EQ(*selected, grid->icons()[1]);
    // The keyboard reaches the same cells.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(*selected, grid->icons()[2]);
}

// The sub-tabs run in the order suggested, search, custom, so one Right arrow reaches search. An
// empty text lists the whole library, and a prefix such as "fold" finds "folder" within
// searchLimit results.
TEST_F(IconTabTest, SearchingWithAndWithoutPrefixesAndBrowsingTheCatalogue)
{
    auto tab = makeTab(QStringLiteral("Music"));
    tab->subTabBar()->setFocus();
    QTest::keyClick(tab->subTabBar(), Qt::Key_Right); // the keyboard reaches the search sub-tab
    ASSERT_EQ(tab->topTab(), IconTab::TopTab::search);
    const QList<Icon>& lucideCatalogue = test::EditorTestServices::icons().lucideIcons();
    EXPECT_EQ(tab->searchGrid()->icons().size(), lucideCatalogue.size()); // empty text: the whole catalogue

    test::retype(tab->searchBar()->field(), QStringLiteral("fold"));
    EXPECT_EQ(tab->searchText(), QStringLiteral("fold"));
    const QStringList prefixed = namesOf(tab->searchGrid()->icons());
    EXPECT_TRUE(prefixed.contains(QStringLiteral("folder"))) << prefixed.join(u' ').toStdString();
    EXPECT_LE(prefixed.size(), IconTab::searchLimit);

    tab->setSearchText(QStringLiteral("folder"));
    // An exact name ranks first.
    EXPECT_EQ(namesOf(tab->searchGrid()->icons()).first(), QStringLiteral("folder"));

    // Changing the library re-runs the current text against it, and every result is then an emoji.
    tab->setSearchLibrary(IconLibrary::emoji); // the text searches the new library
    const QList<Icon> emoji = tab->searchGrid()->icons();
    ASSERT_FALSE(emoji.isEmpty());
    EXPECT_TRUE(std::all_of(emoji.begin(), emoji.end(), [](const Icon& icon) { return icon.emoji.has_value(); }));
    EXPECT_TRUE(namesOf(emoji).contains(QStringLiteral("📁")));

    tab->setSearchText(QString());
    EXPECT_EQ(tab->searchGrid()->icons().size(), test::EditorTestServices::icons().emojisIcons().size());

    tab->setSearchText(QStringLiteral("zzqqxx"));
    // A query with no matches leaves an empty grid and shows no message.
    EXPECT_TRUE(tab->searchGrid()->icons().isEmpty()); // no results: an empty grid, no message

    // The search text and library survive leaving the search sub-tab and coming back.
    tab->setTopTab(IconTab::TopTab::custom); // switching sub-tabs keeps the text and the library
    tab->setTopTab(IconTab::TopTab::search);
    EXPECT_EQ(tab->searchText(), QStringLiteral("zzqqxx"));
    EXPECT_EQ(tab->searchLibrary(), IconLibrary::emoji);
}

// The emoji catalogue needs more than 100 rows, yet a repaint paints, and asks the cache to make,
// fewer than 20 rows' worth of cells, since only visible cells are drawn. The row count is rounded
// up by the formula, so a partly filled last row still counts.
TEST_F(IconTabTest, OnlyTheVisibleCellsOfACatalogueAreDrawnAndAGlyphWithoutPictureClosesUp)
{
    auto tab = makeTab(QString());
    tab->setTopTab(IconTab::TopTab::search);
    tab->setSearchLibrary(IconLibrary::emoji);
    QTest::qWait(20);
    GlyphGrid* grid = tab->searchGrid();
    const int rows = (int(grid->icons().size()) + GlyphGrid::columns - 1) / GlyphGrid::columns;
    EXPECT_GT(rows, 100);
    grid->repaint();
    EXPECT_GT(grid->paintedCellCount(), 0);
    EXPECT_LT(grid->paintedCellCount(), 20 * GlyphGrid::columns);
    EXPECT_LT(tab->imageCache().madeCount(), 20 * GlyphGrid::columns);
    // The cache must be idle before the icons change, so that pending images do not mix with the
    // next check.
    ASSERT_TRUE(tab->imageCache().waitUntilIdle(10000));

    Icon missing;
    missing.name = QStringLiteral("gone");
    missing.systemName = QStringLiteral("no.such.symbol.anywhere");
    // missing names a symbol that cannot be drawn, and bare has neither a picture nor an emoji.
    Icon bare;
    bare.name = QStringLiteral("nothing");
    const Icon star = lucide(QStringLiteral("star"));
    grid->setIcons({missing, bare, star});
    // setIcons drops bare at once, while missing keeps its cell until an attempt to draw it fails.
    EXPECT_EQ(grid->icons().size(), 2); // a glyph with neither picture nor emoji takes no cell
    grid->repaint();
    ASSERT_TRUE(tab->imageCache().waitUntilIdle(5000));
    EXPECT_EQ(grid->icons(), QList<Icon>{star}); // the symbol that cannot be drawn left its cell
}

// Glyph images are made at the density of the paint device. After one render at ratio 2, the cache
// holds the key for that icon, colour and density. A second render must match the 48×48 made image
// (24 points at ratio 2) alpha for alpha, within 8, at the first cell's position doubled.
TEST_F(IconTabTest, GlyphsAreMadeAtTheDensityOfWhatTheyArePaintedOn)
{
    auto tab = makeTab(QStringLiteral("Music"));
    ASSERT_TRUE(test::waitUntil(
        [&] { return services.history.chronologicalLogLoaded(); })); // the suggestions are rebuilt when it is published
    GlyphGrid* grid = tab->suggestionGrid(LibraryFilter::lucide);
    ASSERT_NE(grid, nullptr);
    ASSERT_FALSE(grid->icons().isEmpty());
    const Icon first = grid->icons().first();
    const QColor colour = ui::primaryColor(*grid);
    const auto renderAtTwice = [grid] {
        // Rendering into an image with device pixel ratio 2 stands in for a high-density screen.
        QImage picture(grid->size() * 2, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(2);
        picture.fill(Qt::transparent);
        grid->render(&picture, {}, {}, QWidget::DrawChildren); // on no background
        return picture;
    };
    renderAtTwice();
    ASSERT_TRUE(tab->imageCache().waitUntilIdle(5000));
    EXPECT_TRUE(tab->imageCache().contains(GlyphGrid::imageKey(first, colour, 2)));

    // The cell holds the glyph made at twice the density, pixel for pixel.
    const QImage picture = renderAtTwice();
    const QPoint cell = grid->cellRect(0).toRect().topLeft() * 2;
    const QImage made = *GlyphGrid::makeImage(first, colour, 2);
    ASSERT_EQ(made.size(), QSize(48, 48));
    int differing = 0;
    for (int y = 0; y < made.height(); ++y)
        for (int x = 0; x < made.width(); ++x)
            differing += qAbs(qAlpha(picture.pixel(cell.x() + x, cell.y() + y)) - qAlpha(made.pixel(x, y))) > 8;
    EXPECT_EQ(differing, 0);
}

// The caption above each library's suggestions uses window text at 0.25 alpha and is recomputed
// when the palette changes; the test restores the light palette because the application palette is
// shared by all tests.
TEST_F(IconTabTest, CaptionsFollowTheAppearanceWhileTheTabIsOpen)
{
    QApplication::setPalette(Appearance::lightPalette());
    auto tab = makeTab(QStringLiteral("Music"));
    ASSERT_TRUE(test::waitUntil(
        [&] { return services.history.chronologicalLogLoaded(); })); // the suggestions are rebuilt when it is published
    QList<LocalizedText*> captions;                                  // the caption above each library's suggestions
    for (LibraryFilter library : {LibraryFilter::lucide, LibraryFilter::emoji}) {
        ASSERT_NE(tab->suggestionGrid(library), nullptr);
        captions.append(tab->suggestionGrid(library)->parentWidget()->findChild<LocalizedText*>());
        ASSERT_NE(captions.last(), nullptr);
    }
    const auto tertiary = [](QColor color) {
        color.setAlphaF(float(color.alphaF() * 0.25));
        return color;
    };
    for (const LocalizedText* caption : captions)
        EXPECT_EQ(caption->palette().color(QPalette::WindowText),
                  tertiary(Appearance::lightPalette().color(QPalette::WindowText)))
            << caption->text().toStdString();
    QApplication::setPalette(Appearance::darkPalette());
    QApplication::processEvents();
    for (const LocalizedText* caption : captions)
        EXPECT_EQ(caption->palette().color(QPalette::WindowText),
                  tertiary(Appearance::darkPalette().color(QPalette::WindowText)))
            << caption->text().toStdString();
    QApplication::setPalette(Appearance::lightPalette());
}

TEST_F(IconTabTest, TheCustomImageIsDrawnAtTheDensityOfWhatItIsPaintedOn)
{
    // Stripes one pixel wide: drawn at twice the density from a picture of twice the size, they stay apart.
    QImage stripes(240, 240, QImage::Format_ARGB32_Premultiplied);
    // A 240-pixel picture with alternating one-pixel columns. Rendered at ratio 2 into 240 device
    // pixels, it must show a change between every pair of neighbours, 239 in all. Drawing from a
    // copy scaled down to 120 points would merge the stripes.
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixelColor(x, y, x % 2 ? Qt::black : Qt::white);
    FittedPicture picture(CustomIconView::maximumImageSide);
    picture.setPicture(stripes);
    picture.resize(picture.sizeHint());
    ASSERT_EQ(picture.size(), QSize(120, 120));
    QImage dense(240, 240, QImage::Format_ARGB32_Premultiplied);
    dense.setDevicePixelRatio(2);
    dense.fill(Qt::transparent);
    picture.render(&dense, {}, {}, QWidget::DrawChildren);
    int changes = 0;
    for (int x = 1; x < dense.width(); ++x)
        changes += dense.pixelColor(x, 120) != dense.pixelColor(x - 1, 120);
    EXPECT_EQ(changes, 239);
}

TEST_F(IconTabTest, TheCustomImageIsShownRemovedAndChosen)
{
    // Starts with a custom image already chosen, so the custom view opens showing it.
    selected = iconFromCustomImage(sampleImage());
    ASSERT_TRUE(selected);
    auto tab = makeTab(QStringLiteral("Photos"));
    tab->setTopTab(IconTab::TopTab::custom);
    CustomIconView* custom = tab->customView();
    ASSERT_TRUE(custom->isShowingImage());
    // 64 × 48 fitted into 120 × 120 points, and drawn from the whole picture at a higher density.
    FittedPicture* shown = custom->imageView();
    EXPECT_EQ(shown->shownSize(), QSizeF(120, 90));
    QApplication::processEvents(); // lays the picture out
    QImage dense(shown->size() * 2, QImage::Format_ARGB32_Premultiplied);
    dense.setDevicePixelRatio(2);
    dense.fill(Qt::transparent);
    shown->render(&dense, {}, {}, QWidget::DrawChildren);
    const QRect area = shown->contentsRect();
    const QPoint centre = area.center() * 2;
    EXPECT_EQ(dense.pixelColor(centre), QColor(Qt::red));
    // The picture is 240 device pixels wide around its centre, so 118 to the right is still inside
    // and 124 is past its edge and transparent.
    EXPECT_EQ(dense.pixelColor(centre + QPoint(118, 0)), QColor(Qt::red)); // 240 device pixels wide
    EXPECT_EQ(dense.pixelColor(centre + QPoint(124, 0)).alpha(), 0);
    // The remove button clears the chosen icon and returns the view to its prompt.
    QTest::mouseClick(custom->removeButton(), Qt::LeftButton);
    EXPECT_FALSE(selected.has_value());
    EXPECT_FALSE(custom->isShowingImage());

    // Image data that does not decode leaves the view on its prompt.
    Icon broken;
    broken.name = Icon::customName;
    broken.imageData = QByteArray("not an image");
    selected = broken;
    custom->refresh();
    EXPECT_FALSE(custom->isShowingImage()); // the prompt, not the image

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("glyph.png"));
    ASSERT_TRUE(sampleImage(Qt::blue).save(file));
    QString answer;
    // The injected picker stands in for the file dialog: an empty answer means cancelled, a
    // missing file means unreadable, and neither changes the choice. Only a readable image sets a
    // custom icon.
    CustomIconView chooser(Binding<std::optional<Icon>>::of(selected), services.localization,
                           [&answer](QWidget*) { return answer; });
    QTest::mouseClick(chooser.chooseButton(), Qt::LeftButton); // cancelled
    EXPECT_EQ(selected, broken);
    answer = folder.filePath(QStringLiteral("missing.png"));
    chooser.chooseImage(); // unreadable
    EXPECT_EQ(selected, broken);
    answer = file;
    chooser.chooseImage();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->name, Icon::customName);
    EXPECT_TRUE(chooser.isShowingImage());
}

// Without an injected picker, the chooser opens a real file dialog. A timer polls the top-level
// widgets every 10 ms, records the title of any visible file dialog and rejects it, so the click
// returns with nothing chosen.
TEST_F(IconTabTest, TheImageDialogSaysWhatTheImageIsFor)
{
    CustomIconView chooser(Binding<std::optional<Icon>>::of(selected), services.localization);
    QString title;
    QTimer closer; // cancels the program's own dialog once it is up
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog && dialog->isVisible()) {
                title = dialog->windowTitle();
                dialog->reject();
            }
        }
    });
    closer.start(10);
    QTest::mouseClick(chooser.chooseButton(), Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("Choose an image to use as the icon"));
    EXPECT_FALSE(selected);
}

// Built as a child of a shown window, the tab neither steals activation nor shows any top-level
// window besides it.
TEST_F(IconTabTest, BuildingTheTabInAWindowOpensNoWindowOfItsOwn)
{
    QWidget window;
    window.resize(400, 560);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* tab = new IconTab(Binding<std::optional<Icon>>::of(selected), QStringLiteral("Music"), services.services(),
                            nullptr, &window);
    tab->show();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &window);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top != &window && top->isVisible()) << top->metaObject()->className();
}

// Choosing the search sub-tab with the mouse moves focus into the search field, so typing goes
// straight into the query. Moving along the sub-tabs with the arrow keys switches them but keeps
// focus on the bar.
TEST_F(IconTabTest, OpeningTheSearchFocusesItsFieldUnlessTheKeyboardMovesAlongTheTabs)
{
    auto tab = makeTab(QStringLiteral("Music"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(tab.get()));
    SegmentedPickerBase* tabs = tab->subTabBar();
    const auto clickTab = [tabs](IconTab::TopTab topTab) {
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->segmentRect(int(topTab)).center());
    };
    clickTab(IconTab::TopTab::search);
    ASSERT_EQ(tab->topTab(), IconTab::TopTab::search);
    EXPECT_EQ(QApplication::focusWidget(), tab->searchBar()->field());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("star"));
    EXPECT_EQ(tab->searchText(), QStringLiteral("star"));

    clickTab(IconTab::TopTab::suggested);
    tabs->clearFocus();
    tabs->setFocus(Qt::TabFocusReason); // the keyboard reaches the tabs
    QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(tab->topTab(), IconTab::TopTab::search);
    EXPECT_EQ(QApplication::focusWidget(), tabs);
    QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(tab->topTab(), IconTab::TopTab::custom);
}

// A glyph grid is a list whose items say their glyph's name, the chosen one selected wherever it shows; the
// number of search results is said once the typing pauses.
TEST_F(IconTabTest, GlyphsAreNamedItemsTheChosenOneSelectedAndTheResultsAreCounted)
{
    // Installed so the grids expose the List and ListItem interfaces checked below.
    ui::installAccessibleControls();
    auto tab = makeTab(QStringLiteral("Music"));
    GlyphGrid* grid = tab->suggestionGrid(LibraryFilter::lucide);
    ASSERT_TRUE(grid && grid->icons().size() > 2);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), grid->icons().size());
    QAccessibleInterface* second = list->child(1);
    EXPECT_EQ(second->role(), QAccessible::ListItem);
    EXPECT_EQ(second->text(QAccessible::Name), GlyphGrid::spokenName(grid->icons()[1]));
    // Spoken names replace hyphens with spaces; the name is the fourth field of the Icon
    // aggregate.
    EXPECT_EQ(GlyphGrid::spokenName(Icon{{}, {}, {}, QStringLiteral("folder-open"), {}}),
              QStringLiteral("folder open"));
    EXPECT_FALSE(second->state().selected);

    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(1).center().toPoint());
    EXPECT_TRUE(second->state().selected);
    EXPECT_EQ(grid->selectedIndex(), 1);
    // After the bound value changes and refresh runs, the selection follows it, even though no
    // click happened.
    selected = grid->icons()[2]; // chosen elsewhere (another folder made current, an undo)
    tab->refresh();
    EXPECT_FALSE(second->state().selected);
    EXPECT_TRUE(list->child(2)->state().selected);

    tab->setTopTab(IconTab::TopTab::search);
    // Once typing pauses, the count is announced through the window's announcer, and an empty
    // result is announced as "No icons found".
    tab->setSearchText(QStringLiteral("music"));
    const auto said = [&tab] {
        const QWidget* announcer = ui::announcerOf(*tab->window());
        return announcer ? announcer->accessibleName() : QString();
    };
    const QString results = QStringLiteral("%1 results").arg(tab->searchGrid()->count());
    EXPECT_TRUE(QTest::qWaitFor([&] { return said() == results; })) << said().toStdString();
    tab->setSearchText(QStringLiteral("zzqqxx"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return said() == QStringLiteral("No icons found"); })) << said().toStdString();
}

// A user who types before the keyword index is ready (a first start, a language switch) sees the results and
// the suggestions once it is, and hears the new count.
TEST_F(IconTabTest, ASearchTypedBeforeTheIndexIsReadyShowsItsResultsWhenItIs)
{
    // The index is given its sources but not built, so the tab starts with no suggestions and the
    // search finds nothing. Once buildIndexIfNeeded finishes, the pending text is searched again,
    // the count is announced, and the suggestions appear; the first build may take up to 60
    // seconds.
    ui::installAccessibleControls();
    SmartIconService index([] {
        return IndexSources{{test::EditorTestServices::icons().lucideIcons(), {}, {}},
                            {QStringLiteral("en")},
                            BundleResources::path(QStringLiteral("keywords"))};
    });
    const EditorServices base = services.services();
    const EditorServices late{base.localization, base.history,   base.palettes, base.icons, index,
                              base.attributes,   base.executors, base.shownIcon};
    IconTab tab(Binding<std::optional<Icon>>::of(selected), QStringLiteral("Music"), late);
    tab.show();
    ASSERT_NE(tab.noSuggestionsMessage(), nullptr);
    tab.setTopTab(IconTab::TopTab::search);
    tab.setSearchText(QStringLiteral("music"));
    ASSERT_TRUE(tab.searchGrid()->icons().isEmpty());

    index.buildIndexIfNeeded();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tab.searchGrid()->icons().isEmpty(); }, 60'000));
    EXPECT_TRUE(namesOf(tab.searchGrid()->icons()).contains(QStringLiteral("file-music")));
    const QString results = QStringLiteral("%1 results").arg(tab.searchGrid()->count());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QWidget* announcer = ui::announcerOf(*tab.window());
        return announcer && announcer->accessibleName() == results;
    }));

    tab.setTopTab(IconTab::TopTab::suggested);
    EXPECT_EQ(tab.noSuggestionsMessage(), nullptr);
    EXPECT_NE(tab.suggestionGrid(LibraryFilter::lucide), nullptr);
}

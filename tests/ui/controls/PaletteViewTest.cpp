/*
 * Checks the palette view, which shows a plus tile, the custom colours kept by PalettesManager,
 * and a fixed list of palette colours. The fixture builds the view over a manager and a
 * three-colour fixed list. It also passes a callback that collects every handed-over colour in
 * selected, and a function returning current, which the plus tile reads when it adds a colour.
 * Changes made straight on the manager show up in the view's custom swatches, so the view follows
 * the manager.
 */
#include "ui/controls/PaletteView.h"

#include "services/LocalizationManager.h"
#include "services/PalettesManager.h"
#include "ui/controls/ColorSwatch.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <algorithm>

using namespace pigmo;

namespace {

struct PaletteFixture : ::testing::Test {
    PalettesManager palettes;
    LocalizationManager localization{QStringList{QStringLiteral("en")}};
    // Read through the lambda at each press of the plus tile, so assigning current changes what
    // the next press adds.
    Color current{1, 0, 0, 1};
    QList<Color> selected;
    // Green, blue and a second blue; the duplicate is kept as a third swatch, as the next test
    // checks.
    const QList<Color> fixed{{0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}};
    PaletteView view{palettes,
                     localization,
                     fixed,
                     [this](const Color& c) { selected.append(c); },
                     22,
                     8,
                     [this] { return current; }};
    void SetUp() override
    {
        // Laid out at 300 by 100 and shown; the fade test relies on the 100-point height
        // overflowing.
        view.resize(300, 100);
        view.show();
    }
};

} // namespace

TEST_F(PaletteFixture, WithoutCustomColoursOnlyThePlusTileLeadsThePalette)
{
    EXPECT_TRUE(view.customSwatches().isEmpty());
    ASSERT_EQ(view.paletteSwatches().size(), 3);
    EXPECT_EQ(view.paletteSwatches()[2]->color(), QColor(0, 0, 255));
}

TEST_F(PaletteFixture, ThePlusTileAddsTheCurrentColourOnceNewestFirst)
{
    // The first press adds red; current then becomes black, and the second black press adds
    // nothing, so two colours remain with black, the newest, first.
    QTest::mouseClick(view.addButton(), Qt::LeftButton);
    current = {0, 0, 0, 1};
    QTest::mouseClick(view.addButton(), Qt::LeftButton);
    QTest::mouseClick(view.addButton(), Qt::LeftButton);
    EXPECT_EQ(palettes.customColors().size(), 2);
    const QList<ColorSwatch*> custom = view.customSwatches();
    ASSERT_EQ(custom.size(), 2);
    EXPECT_EQ(custom[0]->color(), QColor(Qt::black));
    EXPECT_EQ(custom[1]->color(), QColor(Qt::red));
    // A second manager built afterwards sees both colours, so adding writes them to storage and
    // not only to the fixture's manager.
    PalettesManager reloaded; // saved under "customColors"
    EXPECT_EQ(reloaded.customColors().size(), 2);
}

TEST_F(PaletteFixture, AContextMenuRemovesACustomColourButPaletteSwatchesHaveNone)
{
    palettes.addCustomColor({1, 0, 0, 1});
    palettes.addCustomColor({0, 0, 0, 1});
    ASSERT_EQ(view.customSwatches().size(), 2);
    // A palette swatch yields no menu at all: openContextMenu returns nullptr.
    EXPECT_EQ(view.openContextMenu(view.paletteSwatches().first(), {}), nullptr);
    // Newest first, the last custom swatch is red, so removing it leaves black alone.
    QMenu* menu = view.openContextMenu(view.customSwatches().last(), QPoint(10, 10));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Remove"));
    menu->actions().first()->trigger();
    ASSERT_EQ(palettes.customColors().size(), 1);
    EXPECT_EQ(palettes.customColors().first().hexString(), QStringLiteral("000000"));
    ASSERT_EQ(view.customSwatches().size(), 1);
    EXPECT_EQ(view.customSwatches().first()->color(), QColor(Qt::black));
}

// The plus tile and the custom colours are one Tab stop moved through by the arrows, as the palette is, listed
// anew after every change; the focus on a custom colour that is removed passes to the one in its place.
TEST_F(PaletteFixture, TheCustomColoursAreOneTabStopMovedThroughByTheArrows)
{
    // Added red, green, black; newest first, the cells become plus, black, green, red.
    for (const Color& color : {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 0, 1}})
        palettes.addCustomColor(color);
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    const auto cells = [this] {
        QList<QWidget*> all{view.addButton()};
        for (ColorSwatch* swatch : view.customSwatches())
            all.append(swatch);
        return all;
    };
    const auto tabStops = [&] {
        const QList<QWidget*> all = cells();
        return std::count_if(all.cbegin(), all.cend(),
                             [](const QWidget* cell) { return (cell->focusPolicy() & Qt::TabFocus) != 0; });
    };
    ASSERT_EQ(cells().size(), 4);
    EXPECT_EQ(tabStops(), 1);
    EXPECT_TRUE(view.addButton()->focusPolicy() & Qt::TabFocus) << "the plus tile leads";

    view.addButton()->setFocus(Qt::TabFocusReason);
    // Right from the plus tile reaches black at cells[1], End reaches red at cells[3], and Left
    // comes back to green at cells[2].
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), cells()[1]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    EXPECT_EQ(QApplication::focusWidget(), cells()[3]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    ASSERT_EQ(QApplication::focusWidget(), cells()[2]);
    // The single Tab stop travels with the focus instead of staying on the plus tile.
    EXPECT_EQ(tabStops(), 1);

    // The focused colour (the second newest, green) goes: the oldest takes its place and the focus.
    palettes.removeCustomColor(Color{0, 1, 0, 1});
    ASSERT_EQ(cells().size(), 3);
    // The cells are now plus, black, red; red moves into index 2 and takes the focus.
    EXPECT_EQ(QApplication::focusWidget(), cells()[2]);
    EXPECT_EQ(view.customSwatches()[1]->color(), QColor(Qt::red));
    EXPECT_EQ(tabStops(), 1);
    EXPECT_TRUE(cells()[2]->focusPolicy() & Qt::TabFocus) << "the focused cell is the stop";
    // Home jumps to the first cell, the plus tile.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    EXPECT_EQ(QApplication::focusWidget(), view.addButton());
}

TEST_F(PaletteFixture, ClickingAnySwatchHandsOverItsColourAndChangesNothingElse)
{
    palettes.addCustomColor({1, 0, 0, 1});
    QTest::mouseClick(view.customSwatches().first(), Qt::LeftButton);
    // paletteSwatches()[1] is the first blue of the fixed list.
    QTest::mouseClick(view.paletteSwatches()[1], Qt::LeftButton);
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected[0].hexString(), QStringLiteral("FF0000"));
    EXPECT_EQ(selected[1], (Color{0, 0, 1, 1}));
    // Handing a colour over adds nothing to the custom colours.
    EXPECT_EQ(palettes.customColors().size(), 1);
}

TEST_F(PaletteFixture, TheMaskIsOpaqueUntilTheLastThirtyPointsAndTheListFadesThere)
{
    const QLinearGradient mask = PaletteView::topHighlightGradient(100);
    ASSERT_EQ(mask.stops().size(), 3);
    // For a height of 100 the middle stop at 0.7 is opaque and the last transparent, so the fade
    // covers the last 30 points.
    EXPECT_DOUBLE_EQ(mask.stops()[1].first, 0.7);
    EXPECT_EQ(mask.stops()[1].second.alpha(), 255);
    EXPECT_EQ(mask.stops()[2].second.alpha(), 0);

    // Many custom colours overflow the 100-point view; the bottom row shown fades into the background.
    for (int i = 0; i < 40; ++i)
        palettes.addCustomColor({i / 40.0, 0.2, 0.9, 1});
    // Lets the view lay out the forty new swatches before it is grabbed.
    QApplication::processEvents();
    const QImage image = view.grab().toImage();
    const QColor background = view.palette().color(QPalette::Window);
    // The bottom-centre pixel equals the window background, so the last row has faded out
    // completely.
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 1).rgb(), background.rgb());
}

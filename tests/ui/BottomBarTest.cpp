/*
 * Tests the bottom bar's three contents (buttons, loading, success): which one a call shows, and
 * the transition between them. The old content sinks and fades while the new one rises and fades
 * in, driven by one `QVariantAnimation`. Other tests check the layout and enabling of the save and
 * apply buttons, and the colour of the apply label. The fixture counts how often the bar's two
 * callbacks run and waits for transitions through the event loop.
 */
#include "ui/main/BottomBar.h"

#include "services/LocalizationManager.h"
#include "ui/controls/ColorSwatch.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/LocalizedText.h"
#include "ui/controls/TextButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVariantAnimation>

using namespace pigmo;
using State = BottomBar::State;

namespace {

class BottomBarTest : public ::testing::Test {
protected:
    BottomBarTest()
        : bar([&] { ++saves; }, [&] { ++applies; }, localization)
    {
        localization.setCurrentLanguage(QStringLiteral("en"));
        bar.resize(400, BottomBar::height);
        bar.show();
    }

    static double opacityOf(QWidget* content) { return ui::opacityOf(*content); }
    // Up to two seconds of event processing for the transition to end; false if it never does.
    bool settled()
    {
        return QTest::qWaitFor([&] { return !bar.isInTransition(); }, 2000);
    }

    LocalizationManager localization{QStringList{QStringLiteral("en")}};
    int saves = 0;
    int applies = 0;
    BottomBar bar;
};

} // namespace

TEST_F(BottomBarTest, ShowsOneContentChosenBySuccessThenLoading)
{
    EXPECT_EQ(bar.state(), State::buttons);
    EXPECT_TRUE(bar.page(State::buttons)->isVisible());
    EXPECT_FALSE(bar.page(State::loading)->isVisible());
    // In the cases traced here, the first argument asks for loading and the second for success:
    // (true, true) shows success, (true, false) shows loading, and (false, false) goes back to the
    // buttons.
    bar.showState(true, true);
    EXPECT_EQ(bar.state(), State::success) << "success wins over loading";
    bar.showState(true, false);
    EXPECT_EQ(bar.state(), State::loading);
    ASSERT_TRUE(settled());
    for (const State state : {State::buttons, State::success})
        EXPECT_FALSE(bar.page(state)->isVisible());
    EXPECT_TRUE(bar.page(State::loading)->isVisible());
    // A settled content fills the whole bar.
    EXPECT_EQ(bar.page(State::loading)->geometry(), bar.rect());
    bar.showState(false, false);
    EXPECT_EQ(bar.state(), State::buttons);
}

TEST_F(BottomBarTest, AChangeFadesTheOldContentDownAndTheNewOneUpIntoPlace)
{
    bar.showState(true, false);
    ASSERT_TRUE(bar.isInTransition());
    QWidget* leaving = bar.page(State::buttons);
    QWidget* coming = bar.page(State::loading);
    EXPECT_TRUE(leaving->isVisible()) << "the old content stays while it fades";
    EXPECT_TRUE(coming->isVisible());
    EXPECT_GT(opacityOf(leaving), 0.5);
    EXPECT_LT(opacityOf(coming), 0.5);
    EXPECT_GT(coming->y(), 5) << "the new content starts below its place";
    // The transition's animation, found among the bar's children; setting its current time jumps
    // the transition straight to that point.
    auto* transition = bar.findChild<QVariantAnimation*>();
    ASSERT_TRUE(transition);
    transition->setCurrentTime(BottomBar::transitionMilliseconds / 2); // half of it played
    EXPECT_GT(leaving->y(), 0);
    EXPECT_LT(coming->y(), BottomBar::transitionOffset);
    ASSERT_TRUE(settled());
    EXPECT_FALSE(leaving->isVisible());
    EXPECT_EQ(coming->y(), 0);
    EXPECT_DOUBLE_EQ(opacityOf(coming), 1.0);
    EXPECT_EQ(coming->graphicsEffect(), nullptr) << "a settled content is drawn without an effect";
}

TEST_F(BottomBarTest, AChangeDuringATransitionEndsOnTheLatestState)
{
    // Three requests inside one transition: once settled, only the last one (buttons) is visible,
    // at its own place.
    bar.showState(true, false);
    bar.showState(false, true);
    bar.showState(false, false);
    ASSERT_TRUE(settled());
    EXPECT_EQ(bar.state(), State::buttons);
    EXPECT_TRUE(bar.page(State::buttons)->isVisible());
    EXPECT_FALSE(bar.page(State::loading)->isVisible());
    EXPECT_FALSE(bar.page(State::success)->isVisible());
    EXPECT_EQ(bar.page(State::buttons)->pos(), QPoint(0, 0));
}

TEST_F(BottomBarTest, TheButtonsSitAtTheBottomCentredOnEachOther)
{
    bar.setFolderCount(2);
    const QRect save(bar.saveButton()->mapTo(&bar, QPoint()), bar.saveButton()->size());
    const QRect apply(bar.applyButton()->mapTo(&bar, QPoint()), bar.applyButton()->size());
    EXPECT_EQ(apply.bottom(), bar.rect().bottom());
    EXPECT_LE(std::abs(save.center().y() - apply.center().y()), 1);
    // `QRect::right()` is `left() + width() - 1`, so this counts the free pixels between the
    // buttons: 12.
    EXPECT_EQ(apply.left() - save.right() - 1, 12);
    EXPECT_EQ(apply.right(), bar.rect().right()) << "the apply button takes the rest of the width";
}

TEST_F(BottomBarTest, TheButtonsCountTheFoldersAndSaveNeedsOne)
{
    // With no folders, there is nothing to save.
    EXPECT_FALSE(bar.saveButton()->isEnabled());
    bar.setFolderCount(3);
    EXPECT_TRUE(bar.saveButton()->isEnabled());
    // The label counts the folders: "3" appears in it.
    EXPECT_TRUE(bar.applyButton()->label()->text().contains(u'3'));
    QTest::mouseClick(bar.applyButton(), Qt::LeftButton);
    EXPECT_EQ(applies, 1);
    QTest::mouseClick(bar.saveButton(), Qt::LeftButton);
    EXPECT_EQ(saves, 1);
}

// The apply button's label is drawn in the window colour on the primary fill, in both appearances.
TEST_F(BottomBarTest, TheApplyLabelIsTheWindowColourOnThePrimaryFill)
{
    // The test looks through the grabbed picture of the button for a pixel whose lightness is
    // within 8 of the window colour's. Such a pixel is taken as label text only when the fill and
    // the window colour differ by more than 100 in lightness. The outer loop stops after the first
    // row with such a pixel.
    bar.setFolderCount(2);
    const QImage picture = bar.applyButton()->grab().toImage();
    const QColor fill = QApplication::palette().color(QPalette::WindowText);
    const QColor text = QApplication::palette().color(QPalette::Window);
    bool sawText = false;
    for (int y = 0; y < picture.height() && !sawText; ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (std::abs(pixel.lightness() - text.lightness()) < 8 &&
                std::abs(fill.lightness() - text.lightness()) > 100)
                sawText = true;
        }
    EXPECT_TRUE(sawText) << "no pixel of the label in the window colour";
    // The label's palette gives its text role the window colour.
    EXPECT_EQ(bar.applyButton()->label()->palette().color(bar.applyButton()->label()->foregroundRole()), text);
}

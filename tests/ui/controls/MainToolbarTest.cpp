/*
 * Checks the main toolbar, whose home, history and settings buttons are bound to two booleans, one
 * for the settings mode and one for the history mode. The fixture owns both flags and builds the
 * toolbar over them. selection() reports which buttons the toolbar marks, in the order home,
 * history, settings. Clicks set the flags; a caller that sets the flags itself calls refresh() so
 * the marks follow.
 */
#include "ui/controls/MainToolbar.h"

#include "services/LocalizationManager.h"
#include "ui/controls/ColorSwatch.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

using namespace pigmo;

namespace {

// The flags and localization are declared before the toolbar because members are built in
// declaration order and the toolbar is bound to them.
struct ToolbarFixture : ::testing::Test {
    bool settings = false;
    bool history = false;
    LocalizationManager localization{QStringList{QStringLiteral("en")}};
    MainToolbar toolbar{Binding<bool>::of(settings), Binding<bool>::of(history), localization};

    std::tuple<bool, bool, bool> selection() const
    {
        // Order in the tuple is home, history, settings, which the expected tuples below follow.
        return {MainToolbar::isSelected(toolbar.homeButton()), MainToolbar::isSelected(toolbar.historyButton()),
                MainToolbar::isSelected(toolbar.settingsButton())};
    }
};

} // namespace

TEST_F(ToolbarFixture, EachButtonLeavesAtMostOneModeOnAndMarksExactlyOneButton)
{
    toolbar.show();
    // With both flags false, home is the marked button.
    EXPECT_EQ(selection(), std::make_tuple(true, false, false));
    QTest::mouseClick(toolbar.settingsButton(), Qt::LeftButton);
    EXPECT_TRUE(settings);
    EXPECT_FALSE(history);
    // Settings turns on alone; history stays off.
    EXPECT_EQ(selection(), std::make_tuple(false, false, true));
    QTest::mouseClick(toolbar.historyButton(), Qt::LeftButton);
    EXPECT_TRUE(history);
    // Choosing history turns settings off, so at most one mode is on.
    EXPECT_FALSE(settings);
    EXPECT_EQ(selection(), std::make_tuple(false, true, false));
    // A second click on history keeps it on rather than toggling it off.
    QTest::mouseClick(toolbar.historyButton(), Qt::LeftButton);
    EXPECT_TRUE(history);
    // Home clears both flags and takes the mark back.
    QTest::mouseClick(toolbar.homeButton(), Qt::LeftButton);
    EXPECT_FALSE(history);
    EXPECT_FALSE(settings);
    EXPECT_EQ(selection(), std::make_tuple(true, false, false));
}

TEST_F(ToolbarFixture, BothFlagsSetByACallerMarkBothAndNotHome)
{
    settings = history = true;
    // The flags were set directly, so refresh() is needed for the marks to follow; with both on,
    // both buttons are marked and home is not.
    toolbar.refresh();
    EXPECT_EQ(selection(), std::make_tuple(false, true, true));
}

TEST_F(ToolbarFixture, ButtonsHaveNamesAndTakeTheKeyboard)
{
    EXPECT_EQ(toolbar.historyButton()->accessibleName(), QStringLiteral("History"));
    toolbar.show();
    toolbar.settingsButton()->setFocus();
    // Space on the focused button acts as a click and turns the settings flag on.
    QTest::keyClick(toolbar.settingsButton(), Qt::Key_Space);
    EXPECT_TRUE(settings);
}

// The button of the page shown reads as checked, the others not.
TEST_F(ToolbarFixture, TheButtonOfThePageShownIsChecked)
{
    const auto checked = [](QWidget* button) {
        const QAccessible::State state = QAccessible::queryAccessibleInterface(button)->state();
        // A button counts as checked only if it is also reported as checkable.
        return state.checkable && state.checked;
    };
    EXPECT_TRUE(checked(toolbar.homeButton()));
    EXPECT_FALSE(checked(toolbar.settingsButton()));
    toolbar.settingsButton()->click();
    EXPECT_FALSE(checked(toolbar.homeButton()));
    EXPECT_TRUE(checked(toolbar.settingsButton()));
    EXPECT_FALSE(checked(toolbar.historyButton()));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(toolbar.settingsButton())->role(), QAccessible::Button);
}

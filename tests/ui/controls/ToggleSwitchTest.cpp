/*
 * Checks the toggle switch. Clicks anywhere on it and Space flip it and emit clicked, while
 * setChecked changes it without emitting. A disabled switch ignores clicks but still shows its
 * value, and its knob position is 1 when checked and 0 when not.
 */
#include "ui/controls/ToggleSwitch.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace pigmo;

TEST(ToggleSwitchTest, AClickOrSpaceFlipsItAndTheProgramSetsItSilently)
{
    ToggleSwitch toggle;
    toggle.show();
    QSignalSpy clicked(&toggle, &QAbstractButton::clicked);
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(3, 3)); // the whole rectangle takes clicks
    EXPECT_TRUE(toggle.isChecked());
    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(clicked.count(), 2);
    toggle.setChecked(true);
    // setChecked emits no clicked, so the count stays at the two user flips.
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_TRUE(toggle.isChecked());
}

TEST(ToggleSwitchTest, ADisabledSwitchShowsItsValueAndTakesNoInput)
{
    ToggleSwitch toggle;
    toggle.setChecked(true); // not shown yet: the knob stands at once
    EXPECT_EQ(toggle.knobPosition(), 1.0);
    toggle.setEnabled(false);
    toggle.show();
    // The click on the disabled switch is ignored, so it stays on.
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
    const QImage on = toggle.grab().toImage();
    toggle.setEnabled(true);
    toggle.setChecked(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggle.knobPosition() == 0.0; }, 2000)) << "the knob's short animation";
    // The enabled, off switch paints differently from the disabled, on one.
    EXPECT_NE(toggle.grab().toImage(), on);
}

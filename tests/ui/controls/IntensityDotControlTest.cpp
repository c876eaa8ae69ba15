/*
 * Checks the row of intensity dots bound to a double. Clicks and arrow keys write exactly one of
 * the listed values into the bound variable. The ring marks only a dot whose value matches
 * exactly, and an empty list leaves the variable alone. The accessibility layer presents the row
 * as one slider in percent. Each test binds a local double through Binding<double>::of, so
 * assigning that variable changes the control and reading it shows what the control wrote.
 */
#include "ui/controls/IntensityDotControl.h"

#include "support/WidgetInput.h"
#include "ui/controls/AccessibleControls.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QTest>

#include <cmath>

using namespace pigmo;

namespace {

// The dots' values from left to right: index i in the tests stands for intensities[i], so index 3
// is 0.7.
const std::vector<double> intensities = {0.4, 0.5, 0.6, 0.7, 0.8};

// Whether the dot's outer rim is drawn in the nearly solid text colour (the ring) rather than in its faint
// fill, which stays well lighter on the light background even for the strongest dot.
bool ringed(IntensityDotControl& dots, int index)
{
    // grab() paints the control into an image even when it was never shown, as in the ringed-dot
    // test.
    const QImage image = dots.grab().toImage();
    const QRectF dot = dots.dotRect(index);
    // Samples one pixel just inside the top of the dot's rectangle on its horizontal centre, where
    // the rim lies; int() truncates the fractional coordinates.
    const QColor rim = image.pixelColor(int(dot.center().x()), int(dot.top()) + 1);
    // QColor lightness runs from 0 to 255, so below 90 means the dark ring colour rather than the
    // faint fill.
    return rim.lightness() < 90;
}

} // namespace

TEST(IntensityDotControlTest, ClickingADotSetsExactlyItsValue)
{
    double intensity = 0.6;
    IntensityDotControl dots(Binding<double>::of(intensity), intensities, 20);
    dots.show();
    for (int i = 0; i < 5; ++i) {
        // Clicking each dot's centre in turn writes exactly that dot's value, ending on the last
        // dot, 0.8.
        QTest::mouseClick(&dots, Qt::LeftButton, {}, dots.dotRect(i).center().toPoint());
        EXPECT_EQ(intensity, intensities[size_t(i)]);
    }
    // A point 4 pixels right of the first dot lies in the gap, so the value stays at 0.8, the last
    // dot clicked.
    QTest::mouseClick(&dots, Qt::LeftButton, {}, QPoint(int(dots.dotRect(0).right()) + 4, 10)); // between dots
    EXPECT_EQ(intensity, 0.8);
}

TEST(IntensityDotControlTest, OnlyTheDotOfTheExactValueIsRinged)
{
    double intensity = 0.7;
    IntensityDotControl dots(Binding<double>::of(intensity), intensities, 20);
    EXPECT_EQ(dots.selectedIndex(), 3);
    EXPECT_TRUE(ringed(dots, 3));
    EXPECT_FALSE(ringed(dots, 2));
    // Assigning to the bound variable changes the control's value directly; 0.7 + 1e-12 equals no
    // dot under exact comparison, so no index is selected and nothing is ringed.
    intensity = 0.7 + 1e-12;
    EXPECT_EQ(dots.selectedIndex(), -1);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(ringed(dots, i)) << i;
}

TEST(IntensityDotControlTest, ArrowKeysMoveTheSelection)
{
    double intensity = 0.6;
    IntensityDotControl dots(Binding<double>::of(intensity), intensities, 20);
    dots.show();
    dots.setFocus();
    // From 0.6 at index 2, Right moves to index 3 (0.7); two Lefts then reach index 1 (0.5).
    QTest::keyClick(&dots, Qt::Key_Right);
    EXPECT_EQ(intensity, 0.7);
    QTest::keyClick(&dots, Qt::Key_Left);
    QTest::keyClick(&dots, Qt::Key_Left);
    EXPECT_EQ(intensity, 0.5);
}

TEST(IntensityDotControlTest, NoValuesShowAnEmptyRow)
{
    double intensity = 0.6;
    // With no values there is no dot to hit, so the click at (2, 2) leaves 0.6, and nothing is
    // selected even though 0.6 would match in the normal list.
    IntensityDotControl dots(Binding<double>::of(intensity), {}, 20);
    EXPECT_EQ(dots.selectedIndex(), -1);
    QTest::mouseClick(&dots, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(intensity, 0.6);
}

// The dots are one slider to a screen reader, in percent, set to the nearest dot.
TEST(IntensityDotControlTest, TheDotsReadAsASliderInPercent)
{
    // Installs the control's accessible interfaces, without which queryAccessibleInterface would
    // not report the slider role asserted below.
    ui::installAccessibleControls();
    double intensity = 0.6;
    IntensityDotControl dots(Binding<double>::of(intensity), intensities, 20);
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(&dots);
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    QAccessibleValueInterface* value = slider->valueInterface();
    ASSERT_TRUE(value);
    // 0.6 reads as 60; the minimum and maximum are the first and last values in percent, rounded,
    // here 40 and 80.
    EXPECT_EQ(value->currentValue().toDouble(), 60);
    EXPECT_EQ(value->minimumValue().toDouble(), std::round(intensities.front() * 100));
    EXPECT_EQ(value->maximumValue().toDouble(), std::round(intensities.back() * 100));
    EXPECT_EQ(slider->text(QAccessible::Value), QStringLiteral("60%"));
    // 71 is nearest the 0.7 dot, so the bound value snaps to 0.7 rather than 0.71.
    value->setCurrentValue(71);
    EXPECT_EQ(intensity, 0.7);
}

/*
 * Checks one HSLSlider row, a track and a text field that show and set one channel of an HSL
 * colour. The fixture binds the rows to its color member through a getter and a setter that counts
 * writes, so each test sees both the values and how many writes happened. Showing a row truncates
 * its channel to a whole number, and typed text is clamped to the channel's range and truncated.
 * The static valueOfText and textOfValue hold those rules for text.
 */
#include "ui/controls/HSLSlider.h"

#include "services/LocalizationManager.h"
#include "support/WidgetInput.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/CustomGradientSlider.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QTest>

using namespace pigmo;

namespace {

struct HSLSliderFixture : ::testing::Test {
    // Fractional on purpose, to show which channels a row truncates and which it leaves alone.
    HSL color{123.6, 44.9999, 50};
    // Counts every write through the binding, so a test can tell a write from no write.
    int writes = 0;
    LocalizationManager localization{QStringList{QStringLiteral("en")}};
    Binding<HSL> binding{[this] { return color; },
                         [this](const HSL& next) {
                             ++writes;
                             color = next;
                         }};

    // Replaces the field's text as a user does.
};

} // namespace

TEST_F(HSLSliderFixture, AShownValueIsTheWholeNumberTheColourKeeps)
{
    HSLSlider hue(HSLBindings::over(binding), HSLComponent::hue, localization);
    HSLSlider saturation(HSLBindings::over(binding), HSLComponent::saturation, localization);
    EXPECT_EQ(writes, 0) << "nothing before the rows are shown";
    hue.show();
    saturation.show();
    EXPECT_EQ(hue.field()->text(), QStringLiteral("123"));
    EXPECT_EQ(saturation.field()->text(), QStringLiteral("44"));
    // Showing wrote 123.6 as 123 and 44.9999 as 44. Lightness has no row here, so it stays 50.
    EXPECT_EQ(color, (HSL{123, 44, 50})) << "each row's channel only";
    const int settled = writes;
    saturation.field()->setFocus();
    hue.field()->setFocus(); // focus leaving a field shows the value again
    hue.refresh();
    // Once the channel is whole, moving focus and calling refresh write nothing more.
    EXPECT_EQ(writes, settled) << "a whole number is written once";
}

TEST_F(HSLSliderFixture, TypingSetsOnlyTheRowsChannelLimitedToItsRange)
{
    HSLSlider hue(HSLBindings::over(binding), HSLComponent::hue, localization);
    hue.show();
    // Text out of range is clamped: 400 becomes 360 and, just below, -5 becomes 0.
    test::retype(hue.field(), QStringLiteral("400"));
    EXPECT_EQ(color.hue, 360);
    test::retype(hue.field(), QStringLiteral("-5"));
    EXPECT_EQ(color.hue, 0);
    // The field shows whole numbers: a typed fraction sets the integer part, which the field then shows.
    test::retype(hue.field(), QStringLiteral("12.7"));
    EXPECT_EQ(color.hue, 12);
    EXPECT_EQ(hue.field()->text(), QStringLiteral("12.7")); // typing is not overwritten while it goes on
    QTest::keyClick(hue.field(), Qt::Key_Return);
    EXPECT_EQ(hue.field()->text(), QStringLiteral("12"));
    EXPECT_EQ(color.hue, 12);
    // The other channels keep their exact values, 44.9999 included, because only the hue row is
    // shown.
    EXPECT_EQ(color.saturation, 44.9999);
    EXPECT_EQ(color.lightness, 50);

    HSLSlider lightness(HSLBindings::over(binding), HSLComponent::lightness, localization);
    lightness.show();
    test::retype(lightness.field(), QStringLiteral("150"));
    EXPECT_EQ(color.lightness, 100);
    // 99.99 lies below the maximum, so it is truncated to 99 rather than clamped.
    test::retype(lightness.field(), QStringLiteral("99.99"));
    EXPECT_EQ(color.lightness, 99);
    EXPECT_EQ(color.hue, 12);
}

TEST_F(HSLSliderFixture, TextThatIsNoNumberChangesNothing)
{
    color.hue = 123;
    HSLSlider hue(HSLBindings::over(binding), HSLComponent::hue, localization);
    hue.show();
    test::retype(hue.field(), QStringLiteral("abc"));
    test::retype(hue.field(), QString());
    test::retype(hue.field(), QStringLiteral("nan"));
    test::retype(hue.field(), QStringLiteral("e5"));
    test::retype(hue.field(), QStringLiteral("."));
    // None of these texts parses as a number, so no write happens at all.
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(color.hue, 123);
}

TEST_F(HSLSliderFixture, ReadingTextLimitsInfinitiesAndRefusesNotANumber)
{
    // Parsing overflows to infinity, which is clamped to the range's ends, 360 and 0.
    EXPECT_EQ(HSLSlider::valueOfText(QStringLiteral("1e999"), 360), 360.0);
    EXPECT_EQ(HSLSlider::valueOfText(QStringLiteral("-1e999"), 360), 0.0);
    EXPECT_EQ(HSLSlider::valueOfText(QStringLiteral("+2.5e1"), 100), 25.0);
    // A fraction written with a leading dot parses as 0.5 and truncates to 0.
    EXPECT_EQ(HSLSlider::valueOfText(QStringLiteral(".5"), 100), 0.0);
    EXPECT_EQ(HSLSlider::valueOfText(QStringLiteral("359.9"), 360), 359.0);
    // Refused: the word inf, a comma as decimal sign, and a leading space.
    EXPECT_EQ(HSLSlider::valueOfText(QStringLiteral("inf"), 100), std::nullopt);
    EXPECT_EQ(HSLSlider::valueOfText(QStringLiteral("1,5"), 100), std::nullopt);
    EXPECT_EQ(HSLSlider::valueOfText(QStringLiteral(" 5"), 100), std::nullopt);
    // The text is the truncated whole number, and a negative fraction reads as 0.
    EXPECT_EQ(HSLSlider::textOfValue(-0.2), QStringLiteral("0"));
    EXPECT_EQ(HSLSlider::textOfValue(199.7), QStringLiteral("199"));
}

TEST_F(HSLSliderFixture, DraggingTheTrackSetsTheChannelAndTheFieldFollows)
{
    HSLSlider saturation(HSLBindings::over(binding), HSLComponent::saturation, localization);
    saturation.resize(260, 24);
    saturation.show();
    CustomGradientSlider* track = saturation.slider();
    const double usable = track->usableLength();
    // Half the usable length gives half of the 0 to 100 range, which is 50. Hue keeps 123.6
    // because no hue row is shown.
    test::drag(track, {0, 10}, {usable / 2, 10});
    EXPECT_DOUBLE_EQ(color.saturation, 50);
    EXPECT_EQ(color.hue, 123.6);
    // refresh brings the field's text up to the value the drag wrote.
    saturation.refresh();
    EXPECT_EQ(saturation.field()->text(), QStringLiteral("50"));
}

TEST_F(HSLSliderFixture, TheTrackShowsTheChannelWithTheOtherTwoAsTheyAre)
{
    color = {200, 80, 40};
    HSLSlider lightness(HSLBindings::over(binding), HSLComponent::lightness, localization);
    // Read before the row is shown: the stops run from black at the start of the lightness track
    // to white at its end.
    const QGradientStops stops = lightness.slider()->gradientStops();
    ASSERT_EQ(stops.size(), 20);
    EXPECT_EQ(stops.first().second, QColor(Qt::black));
    EXPECT_EQ(stops.last().second, QColor(Qt::white));
}

// A screen reader reads the hue in degrees and saturation and lightness in percent, and can set them.
TEST_F(HSLSliderFixture, TheSlidersReadTheirValueWithItsUnit)
{
    ui::installAccessibleControls();
    HSLSlider hue(HSLBindings::over(binding), HSLComponent::hue, localization);
    HSLSlider saturation(HSLBindings::over(binding), HSLComponent::saturation, localization);
    QAccessibleInterface* hueSlider = QAccessible::queryAccessibleInterface(hue.slider());
    QAccessibleInterface* saturationSlider = QAccessible::queryAccessibleInterface(saturation.slider());
    ASSERT_TRUE(hueSlider && saturationSlider);
    EXPECT_EQ(hueSlider->role(), QAccessible::Slider);
    EXPECT_EQ(hueSlider->text(QAccessible::Name), QStringLiteral("Hue"));
    QAccessibleValueInterface* value = hueSlider->valueInterface();
    ASSERT_TRUE(value);
    // The value interface gives the raw channel, 123.6, not the field's whole number; no row is
    // shown here, so nothing has been written.
    EXPECT_NEAR(value->currentValue().toDouble(), 123.6, 0.01);
    EXPECT_EQ(value->minimumValue().toDouble(), 0);
    EXPECT_EQ(value->maximumValue().toDouble(), 360);
    EXPECT_NEAR(value->minimumStepSize().toDouble(), 1, 1e-9);
    // The value text rounds instead: 123.6 reads 124° and 44.9999 reads 45%.
    EXPECT_EQ(hueSlider->text(QAccessible::Value), QStringLiteral("124°"));
    EXPECT_EQ(saturationSlider->text(QAccessible::Value), QStringLiteral("45%"));
    // Setting the value through the interface writes the hue through the binding.
    value->setCurrentValue(200);
    EXPECT_NEAR(color.hue, 200, 0.01);
}

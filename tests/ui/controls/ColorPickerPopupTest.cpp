/*
 * Drives the colour picker popup through its widgets and checks the HSL value it writes through
 * its binding. The fixture binds the popup to its own color member, so every check reads what the
 * popup wrote. The hue, saturation and lightness rows, the hex field and the palette swatches all
 * write through that one binding, and each of them then shows the value it holds.
 */
#include "ui/controls/ColorPickerPopup.h"

#include "services/LocalizationManager.h"
#include "services/PalettesManager.h"
#include "support/WidgetInput.h"
#include "ui/controls/ColorSwatch.h"
#include "ui/controls/CustomGradientSlider.h"
#include "ui/controls/HSLSlider.h"
#include "ui/controls/HexColorField.h"
#include "ui/controls/PaletteView.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QLineEdit>
#include <QTest>

using namespace pigmo;

namespace {

// Members are built in declaration order, so color, palettes and localization all exist before
// popup, whose constructor takes them.
struct PopupFixture : ::testing::Test {
    HSL color{10, 80, 40};
    PalettesManager palettes;
    LocalizationManager localization{QStringList{QStringLiteral("en")}};
    ColorPickerPopup popup{Binding<HSL>::of(color), palettes, localization};
};

} // namespace

TEST_F(PopupFixture, IsAThreeHundredPointPopupOfTheBoundColour)
{
    popup.show();
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::Popup));
    EXPECT_EQ(popup.width(), 300);
    EXPECT_EQ(popup.hexField()->text(), color.color().hexString());
    EXPECT_EQ(popup.slider(HSLComponent::hue)->field()->text(), QStringLiteral("10"));
    EXPECT_EQ(popup.slider(HSLComponent::lightness)->field()->text(), QStringLiteral("40"));
    EXPECT_LE(popup.paletteView()->maximumHeight(), 100);
    EXPECT_EQ(popup.paletteView()->paletteSwatches().size(), ColorPickerPopup::builtInColors().size());
    EXPECT_EQ(ColorPickerPopup::builtInColors().size(), 45);
}

TEST_F(PopupFixture, EachRowWritesItsChannelAndTheOthersFollow)
{
    popup.resize(300, popup.sizeHint().height());
    popup.show();
    HSLSlider* hue = popup.slider(HSLComponent::hue);
    // Dragging from 0 to a quarter of the track's usable length sets hue to a quarter of 360,
    // which is 90, and leaves saturation as it was.
    test::drag(hue->slider(), {0, 10}, {hue->slider()->usableLength() / 4, 10});
    EXPECT_DOUBLE_EQ(color.hue, 90);
    EXPECT_EQ(color.saturation, 80);
    EXPECT_EQ(hue->field()->text(), QStringLiteral("90"));
    EXPECT_EQ(popup.hexField()->text(), color.color().hexString());
}

TEST_F(PopupFixture, APaletteSwatchSetsTheColourThroughItsHSLForm)
{
    popup.show();
    ColorSwatch* first = popup.paletteView()->paletteSwatches().first();
    QTest::mouseClick(first, Qt::LeftButton);
    // In the whole numbers the shown rows keep.
    const HSL chosen = *HSL::fromColor(ColorPickerPopup::builtInColors().first());
    // Each channel is truncated before comparing, so a palette colour whose HSL form has fractions
    // still matches what the rows keep.
    EXPECT_EQ(color, (HSL{std::trunc(chosen.hue), std::trunc(chosen.saturation), std::trunc(chosen.lightness)}));
}

TEST_F(PopupFixture, ReturnInAFieldEndsTheEntryAndEscapeClosesIt)
{
    popup.show();
    QLineEdit* hue = popup.slider(HSLComponent::hue)->field();
    test::retype(hue, QStringLiteral("120"));
    // Return commits the typed 120 and only drops the field's focus; the popup stays open.
    QTest::keyClick(hue, Qt::Key_Return);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_FALSE(hue->hasFocus());
    EXPECT_EQ(color.hue, 120);

    test::retype(popup.hexField(), QStringLiteral("ff8800"));
    // Enter does the same for the hex field, which then shows the code in upper case. #FF8800 has
    // hue 60 × 136 / 255 = 32, which the hue row then shows.
    QTest::keyClick(popup.hexField(), Qt::Key_Enter);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_FALSE(popup.hexField()->hasFocus());
    EXPECT_EQ(popup.hexField()->text(), QStringLiteral("FF8800"));
    EXPECT_EQ(popup.slider(HSLComponent::hue)->field()->text(), QStringLiteral("32"));

    // Escape sent to the popup itself closes it.
    QTest::keyClick(&popup, Qt::Key_Escape);
    EXPECT_FALSE(popup.isVisible());
}

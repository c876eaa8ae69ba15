/*
 * Checks the names a ColorSwatch gives a colour. familyKey maps a colour to the translation key of
 * its colour family. nameAfterColor builds the accessible name from that family, or from a
 * custom-colour label, followed by the hex code, and keeps that name in the current interface
 * language.
 */
#include "ui/controls/ColorSwatch.h"

#include "model/HSL.h"
#include "services/LocalizationManager.h"
#include "ui/controls/AccessibleControls.h"

#include <gtest/gtest.h>

#include <QAccessible>

using namespace pigmo;

TEST(ColorSwatchTest, AColourIsNamedByItsFamilyAsPeopleNameColours)
{
    // The last two rows are edge cases: a near-white counts as white, and a dark colour still
    // falls in the pink family.
    const std::pair<const char*, const char*> named[] = {
        {"#2E89BE", "color_blue"},  {"#E53935", "color_red"},  {"#FB8C00", "color_orange"}, {"#FDD835", "color_yellow"},
        {"#43A047", "color_green"}, {"#00897B", "color_teal"}, {"#8E24AA", "color_purple"}, {"#EC407A", "color_pink"},
        {"#6D4C41", "color_brown"}, {"#9E9E9E", "color_gray"}, {"#111111", "color_black"},  {"#FFFFFF", "color_white"},
        {"#F4F4F4", "color_white"}, {"#9F0040", "color_pink"},
    };
    for (const auto& [hex, key] : named)
        EXPECT_EQ(ColorSwatch::familyKey(QColor(QString::fromLatin1(hex))), QString::fromLatin1(key)) << hex;
}

TEST(ColorSwatchTest, ASwatchSaysItsColourAndCodeInTheInterfaceLanguageAndWhetherItIsChosen)
{
    ui::installAccessibleControls();
    LocalizationManager localization(QStringList{QStringLiteral("en")});
    const Color blue = *Color::fromHex(u"2E89BE");
    ColorSwatch preset(ColorSwatch::Shape::circle, 20);
    // The third argument marks a custom colour: false names the family, true gives the custom
    // label, and both are followed by the code.
    preset.nameAfterColor(localization, blue, false);
    ColorSwatch custom(ColorSwatch::Shape::circle, 20);
    custom.nameAfterColor(localization, blue, true);
    EXPECT_EQ(preset.accessibleName(), QStringLiteral("Blue, #2E89BE"));
    EXPECT_EQ(custom.accessibleName(), QStringLiteral("Custom color, #2E89BE"));

    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(&preset);
    EXPECT_EQ(button->role(), QAccessible::Button);
    // The swatch is selectable before it is chosen; selected follows setChosen.
    EXPECT_TRUE(button->state().selectable);
    EXPECT_FALSE(button->state().selected);
    preset.setChosen(true);
    EXPECT_TRUE(button->state().selected);

    // Changing the language renames both swatches without another nameAfterColor call.
    localization.setCurrentLanguage(QStringLiteral("de"));
    EXPECT_EQ(preset.accessibleName(), QStringLiteral("Blau, #2E89BE"));
    EXPECT_EQ(custom.accessibleName(), QStringLiteral("Eigene Farbe, #2E89BE"));
}

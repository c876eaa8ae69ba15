/*
 * Checks the editor's details tab against a real colorization view model. The fixture builds the
 * model over a temporary folder, with a palettes manager and English localization, and makeTab
 * shows a 380 by 420 tab over them. Each test sets the model's icon and style before building the
 * tab, so the tab starts from that state. Later changes reach it through the model or through
 * simulated keys, drags and typing. The glyph preview is checked by rendering it and counting its
 * nearly opaque pixels with glyphPixels.
 */
#include "ui/editor/DetailsTab.h"

#include "catalogue/IconsModel.h"
#include "platform/Appearance.h"
#include "services/ColorizationViewModel.h"
#include "services/LocalizationManager.h"
#include "services/PalettesManager.h"
#include "support/CoreServices.h"
#include "support/WidgetInput.h"
#include "ui/controls/ColorPickerPopup.h"
#include "ui/controls/ColorSwatch.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/HexColorField.h"
#include "ui/controls/SizeSlider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace pigmo;

namespace {

// The pixels of the glyph drawn in the preview (nearly opaque ones), and their average grey.
struct GlyphPixels {
    int count = 0;
    int grey = 0;
};

// Renders the preview into an image twice its size with device pixel ratio 2, so the glyph is
// painted at density 2. It skips a 20-pixel band at every edge and counts pixels with alpha above
// 200. For a 100 by 100 preview the image is 200 by 200, and x and y run from 20 to 179. The grey
// is the integer mean of qGray over the counted pixels, or 0 when none are counted, which avoids a
// division by zero.
GlyphPixels glyphPixels(QWidget& preview)
{
    QImage picture(preview.size() * 2, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(2);
    // Starting from transparent keeps unpainted background at alpha 0, so only drawn ink passes
    // the alpha test.
    picture.fill(Qt::transparent);
    preview.render(&picture, {}, {}, QWidget::DrawChildren);
    GlyphPixels found;
    // A 64-bit sum, because every counted pixel adds up to 255.
    qint64 greys = 0;
    for (int y = 20; y < picture.height() - 20; ++y)
        for (int x = 20; x < picture.width() - 20; ++x)
            if (qAlpha(picture.pixel(x, y)) > 200) {
                ++found.count;
                greys += qGray(picture.pixel(x, y));
            }
    found.grey = found.count ? int(greys / found.count) : 0;
    return found;
}

struct DetailsTabFixture : ::testing::Test {
    QTemporaryDir folder;
    test::CoreServices services;
    // Built in the member initializer after folder and services, which are declared above it and
    // so already exist when it runs.
    std::shared_ptr<ColorizationViewModel> model =
        ColorizationViewModel::create(*Folder::fromPath(folder.path()), false, services.colorization());
    PalettesManager palettes;
    LocalizationManager localization{QStringList{QStringLiteral("en")}};

    std::unique_ptr<DetailsTab> makeTab()
    {
        auto tab = std::make_unique<DetailsTab>(model, palettes, localization);
        tab->resize(380, 420);
        tab->show();
        return tab;
    }
    // A name missing from the Lucide catalogue fails the test and prints the name. A default Icon
    // is still returned, so the test runs on.
    Icon lucide(const char* name) const
    {
        const std::optional<Icon> icon = services.icons.lucideIcon(QString::fromLatin1(name));
        EXPECT_TRUE(icon) << name;
        return icon.value_or(Icon{});
    }
};

} // namespace

TEST_F(DetailsTabFixture, WithoutAGlyphOnlyTheHintShows)
{
    model->setIcon(std::nullopt);
    auto tab = makeTab();
    EXPECT_TRUE(tab->isShowingHint());
    EXPECT_FALSE(tab->sizeSlider()->isVisible());
    EXPECT_FALSE(tab->preview()->isVisible());
    const QList<QLabel*> labels = tab->findChildren<QLabel*>();
    const bool hintShown = std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->isVisible() &&
               label->text() == QStringLiteral("Choose an icon to adjust its size, style and color");
    });
    EXPECT_TRUE(hintShown);
}

TEST_F(DetailsTabFixture, TheGlyphPreviewFollowsTheAppearanceAndIsDrawnAtThePaintingDensity)
{
    QApplication::setPalette(Appearance::lightPalette());
    model->setIcon(lucide("folder"));
    auto tab = makeTab();
    const GlyphPixels light = glyphPixels(*tab->preview());
    // More than 200 opaque pixels means a whole glyph was drawn, not just stray edge pixels.
    EXPECT_GT(light.count, 200);
    EXPECT_LT(light.grey, 80); // dark on the light window
    // The palette changes while the tab exists. Processing events lets the existing preview
    // repaint, and the grey thresholds of 80 and 180 tell a dark glyph from a light one.
    QApplication::setPalette(Appearance::darkPalette());
    QApplication::processEvents();
    const GlyphPixels dark = glyphPixels(*tab->preview());
    EXPECT_GT(dark.count, 200);
    EXPECT_GT(dark.grey, 180); // light on the dark window, without the tab being rebuilt
    // The application palette is shared with later tests, so it is put back to light.
    QApplication::setPalette(Appearance::lightPalette());
}

TEST_F(DetailsTabFixture, AnEmojiGlyphShowsItselfAndOnlyTheSizeRow)
{
    // A hand-made emoji icon. The preview shows the emoji as 48-pixel text, and only the size row
    // is visible.
    Icon emoji;
    emoji.emoji = QStringLiteral("🚀");
    emoji.name = QStringLiteral("rocket");
    model->setIcon(emoji);
    auto tab = makeTab();
    EXPECT_EQ(tab->preview()->text(), QStringLiteral("🚀"));
    EXPECT_EQ(tab->preview()->font().pixelSize(), 48);
    EXPECT_TRUE(tab->sizeSlider()->isVisible());
    EXPECT_FALSE(tab->styleMenu()->isVisible());
    EXPECT_FALSE(tab->hexField()->isVisible());
}

TEST_F(DetailsTabFixture, ChoosingColourFromVibrantUsesTheDefaultGlyphColourAndShowsItsRow)
{
    model->setIcon(lucide("folder"));
    model->setIconStyle(IconStyle::vibrant());
    auto tab = makeTab();
    EXPECT_GT(glyphPixels(*tab->preview()).count, 200);
    EXPECT_TRUE(tab->styleMenu()->isVisible());
    EXPECT_FALSE(tab->hexField()->isVisible());
    EXPECT_EQ(tab->styleMenu()->currentText(), QStringLiteral("Vibrant"));
    tab->styleMenu()->setFocus();
    // The menu order is Vibrant, Original, Color, then Inverted, and each key press writes the
    // chosen style to the model at once.
    QTest::keyClick(tab->styleMenu(), Qt::Key_Down); // "Original"
    EXPECT_EQ(model->iconStyle(), IconStyle::original());
    QTest::keyClick(tab->styleMenu(), Qt::Key_Down); // "Color"
    // With no colour chosen before, Color uses HSL 200, 70, 50, and the hex field shows that
    // colour's hex text.
    EXPECT_EQ(model->iconStyle(), IconStyle::color({200, 70, 50}));
    EXPECT_TRUE(tab->hexField()->isVisible());
    EXPECT_EQ(tab->hexField()->text(), (HSL{200, 70, 50}.color().hexString()));
}

TEST_F(DetailsTabFixture, AColourStyleSeedsTheSwatchAndSurvivesASwitchAway)
{
    model->setIcon(lucide("folder"));
    model->setIconStyle(IconStyle::color({10, 80, 40}));
    auto tab = makeTab();
    EXPECT_EQ(tab->iconColor(), (HSL{10, 80, 40}));
    EXPECT_EQ(tab->colorButton()->color(), ui::qColor(HSL{10, 80, 40}.color()));
    EXPECT_EQ(tab->hexField()->text(), (HSL{10, 80, 40}.color().hexString()));
    // The style is changed on the model, not through the tab. The colour row hides, but the tab
    // keeps HSL 10, 80, 40, so going back to Color restores it.
    model->setIconStyle(IconStyle::inverted()); // from elsewhere: the tab's colour stays
    EXPECT_FALSE(tab->isColorRowShown());
    EXPECT_EQ(tab->iconColor(), (HSL{10, 80, 40}));
    tab->styleMenu()->setFocus();
    QTest::keyClick(tab->styleMenu(), Qt::Key_Up); // from "Inverted" to "Color"
    EXPECT_EQ(model->iconStyle(), IconStyle::color({10, 80, 40}));
}

TEST_F(DetailsTabFixture, TheSizeSliderSpansOneHundredToTwoHundredForty)
{
    model->setIcon(lucide("folder"));
    // sizeFraction maps 100 to 240 linearly onto 0 to 1. For example, 170 gives (170 - 100) / 140
    // = 0.5.
    EXPECT_EQ(DetailsTab::sizeFraction(100), 0);
    EXPECT_EQ(DetailsTab::sizeFraction(240), 1);
    EXPECT_EQ(DetailsTab::sizeFraction(170), 0.5);
    auto tab = makeTab();
    SizeSlider* slider = tab->sizeSlider();
    EXPECT_EQ(slider->value(), DetailsTab::sizeFraction(model->iconSize()));
    // Dragging a quarter of the usable length from the start gives a fraction of 0.25, which is
    // 100 + 0.25 × 140 = 135.
    test::drag(slider, {0, 12}, {slider->usableLength() / 4, 12});
    EXPECT_DOUBLE_EQ(model->iconSize(), 135);
    // A drag past the left end clamps at the minimum size of 100.
    test::drag(slider, {0, 12}, {-50, 12});
    EXPECT_EQ(model->iconSize(), 100);
}

TEST_F(DetailsTabFixture, TypingAValidHexSwitchesToTheColourStyleEvenWhenEqual)
{
    model->setIcon(lucide("folder"));
    model->setIconStyle(IconStyle::color({10, 80, 40}));
    auto tab = makeTab();
    const QString same = HSL{10, 80, 40}.color().hexString();
    // The expected style uses the colour parsed back from the hex text, because the field writes
    // what it parses and not the original HSL.
    const HSL parsed = *HexColorField::colorOfText(same);
    int styleWrites = 0;
    QObject::connect(model.get(), &ColorizationViewModel::styleChanged, [&styleWrites] { ++styleWrites; });
    // Retyping the colour already set still writes the Color style at least once.
    test::retype(tab->hexField(), same);
    EXPECT_GE(styleWrites, 1);
    EXPECT_EQ(model->iconStyle(), IconStyle::color(parsed));
    const int before = styleWrites;
    // A five-digit text writes no style at all.
    test::retype(tab->hexField(), QStringLiteral("12345"));
    EXPECT_EQ(styleWrites, before);
}

TEST_F(DetailsTabFixture, TheColourPopupUpdatesSwatchHexAndStyleAtOnce)
{
    model->setIcon(lucide("folder"));
    model->setIconStyle(IconStyle::color({10, 80, 40}));
    auto tab = makeTab();
    EXPECT_FALSE(tab->isColorPickerPresented());
    QTest::mouseClick(tab->colorButton(), Qt::LeftButton);
    ASSERT_TRUE(tab->isColorPickerPresented());
    // Typing in the open popup's hex field updates the model, the tab's colour, its own hex field
    // and the swatch, and the popup stays presented.
    test::retype(tab->colorPicker()->hexField(), QStringLiteral("00FF00"));
    // Components from 0 to 1 with full alpha, so this is pure green.
    const HSL green = *HSL::fromColor({0, 1, 0, 1});
    EXPECT_EQ(model->iconStyle(), IconStyle::color(green));
    EXPECT_EQ(tab->iconColor(), green);
    EXPECT_EQ(tab->hexField()->text(), QStringLiteral("00FF00"));
    EXPECT_EQ(tab->colorButton()->color(), QColor(0, 255, 0));
    tab->colorPicker()->close();
    EXPECT_FALSE(tab->isColorPickerPresented());
}

// A menu is read by its value on this platform: its label is tied to it, and it reads "Style, Vibrant".
TEST_F(DetailsTabFixture, TheStyleMenuIsLabelledByItsRow)
{
    model->setIcon(lucide("folder"));
    auto tab = makeTab();
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(tab->styleMenu());
    ASSERT_TRUE(menu);
    QStringList labels;
    // Collects the names of every accessible object tied to the menu as its label.
    for (const auto& [label, relation] : menu->relations(QAccessible::Label))
        labels.append(label->text(QAccessible::Name));
    EXPECT_EQ(labels, QStringList{QStringLiteral("Style")});
    EXPECT_EQ(menu->text(QAccessible::Value), QStringLiteral("Vibrant"));
}

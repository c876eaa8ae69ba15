/*
 * Two small square buttons that paint themselves and draw a focus ring: `ColorSwatch` fills a
 * circle or rounded square with a colour, and `SymbolButton` draws a tinted symbol, optionally on
 * a filled circle. A swatch names itself for assistive technologies by colour family and hex code,
 * and the name is rebuilt whenever the language changes. Its chosen state is reported as the
 * accessible selected state. Both button types install the custom accessibility layer when they
 * are built.
 */
#include "ui/controls/ColorSwatch.h"

#include "ui/controls/AccessibleControls.h"
#include "ui/controls/BundleImage.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/FocusRing.h"

#include "model/HSL.h"
#include "services/LocalizationManager.h"
#include "ui/Localized.h"

#include <QPainter>

#include <cmath>

namespace pigmo {

QString ColorSwatch::familyKey(const QColor& color)
{
    const QColor hsl = color.toHsl();
    const double lightness = hsl.lightnessF();
    const double saturation = hsl.hslSaturationF();
    if (lightness < 0.12)
        return u"color_black"_key;
    if (lightness > 0.94)
        return u"color_white"_key;
    if (saturation < 0.12)
        return u"color_gray"_key;
    // Qt gives -1 as the hue of an achromatic colour; the clamp turns that into 0. For #804020:
    // lightness 0.31, saturation 0.60, hue about 20°, so the brown test below matches.
    const double hue = std::max(0.0, double(hsl.hslHueF()) * 360);
    // Dark hues in 15–45° are brown; lighter ones fall through to orange (below 42°) or yellow.
    if (hue >= 15 && hue < 45 && lightness < 0.38)
        return u"color_brown"_key;
    // The families around the colour wheel, each up to the hue where the next begins.
    static const std::pair<double, QString> families[] = {
        {15, u"color_red"_key},   {42, u"color_orange"_key}, {70, u"color_yellow"_key},  {160, u"color_green"_key},
        {195, u"color_teal"_key}, {255, u"color_blue"_key},  {290, u"color_purple"_key}, {340, u"color_pink"_key},
    };
    for (const auto& [upTo, key] : families) {
        if (hue < upTo)
            return key;
    }
    // Hues from 340° up to 360° wrap around to red.
    return u"color_red"_key;
}

void ColorSwatch::nameAfterColor(const LocalizationManager& localization, const Color& color, bool custom)
{
    // Calling this first makes the swatch a selectable button before its name is set.
    ui::setAccessibleSelected(*this, false); // a selectable button (before assistive technologies read it)
    const QString key = custom ? u"custom_color"_key : familyKey(ui::qColor(color));
    const QString code = QStringLiteral("#") + color.hexString();
    // `key` and `code` are captured by value and `localization` by reference, so each language
    // change rebuilds the name from the same colour.
    const auto name = [this, &localization, key, code] {
        ui::setAccessibleNameOf(*this, localization.string(key) + QStringLiteral(", ") + code);
    };
    name();
    // `this` is the context object, so the connection ends when the swatch is destroyed.
    connect(&localization, &LocalizationManager::currentLanguageChanged, this, name);
}

void ColorSwatch::setChosen(bool chosen)
{
    ui::setAccessibleSelected(*this, chosen);
}

ColorSwatch::ColorSwatch(Shape shape, double side, QWidget* parent)
    : QAbstractButton(parent)
    , shape_(shape)
    , side_(side)
{
    // The side is rounded up, so a side of 20.5 gives a 21 × 21 widget.
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
    ui::followKeyboardFocus(*this);
    setCursor(Qt::PointingHandCursor);
    ui::installAccessibleControls();
}

QSize ColorSwatch::sizeHint() const
{
    const int side = int(std::ceil(side_));
    return {side, side};
}

void ColorSwatch::setColor(const QColor& color)
{
    // An equal colour causes no repaint; `refresh` of the pop-up calls this on every write.
    if (color == color_)
        return;
    color_ = color;
    update();
}

void ColorSwatch::setBorderOpacity(double opacity)
{
    borderOpacity_ = opacity;
    update();
}

void ColorSwatch::setDecorative()
{
    // A swatch that takes neither the focus nor the mouse is presented as a picture when assistive
    // technologies first reach it, so this must be called before then.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    unsetCursor();
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(0, 0, side_, side_);
    QPainterPath shape;
    if (shape_ == Shape::circle)
        shape.addEllipse(area);
    else
        shape = ui::continuousRoundedRect(area, 4);
    painter.fillPath(shape, color_);
    if (borderOpacity_ > 0) {
        painter.setPen(QPen(ui::primaryColor(*this, borderOpacity_), 1));
        painter.setBrush(Qt::NoBrush);
        // The 1-pixel border is inset half a pixel so it lies on pixel centres; radius 3.5 follows
        // the fill's radius of 4.
        const QRectF inner = area.adjusted(0.5, 0.5, -0.5, -0.5);
        if (shape_ == Shape::circle)
            painter.drawEllipse(inner);
        else
            painter.drawPath(ui::continuousRoundedRect(inner, 3.5));
    }
    // The ring's radius matches the shape: half the side for a circle, 4 for the rounded square.
    ui::drawFocusRing(painter, *this, area, shape_ == Shape::circle ? side_ / 2 : 4);
}

SymbolButton::SymbolButton(const QString& systemName, double side, double symbolSize, QWidget* parent)
    : QAbstractButton(parent)
    , systemName_(systemName)
    , side_(side)
    , symbolSize_(symbolSize)
{
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
    ui::followKeyboardFocus(*this);
    setCursor(Qt::PointingHandCursor);
    ui::installAccessibleControls();
}

QSize SymbolButton::sizeHint() const
{
    const int side = int(std::ceil(side_));
    return {side, side};
}

void SymbolButton::setSymbolOpacity(double opacity)
{
    symbolOpacity_ = opacity;
    update();
}

void SymbolButton::setSymbolColor(const QColor& color)
{
    symbolColor_ = color;
    update();
}

void SymbolButton::setBackgroundOpacity(double opacity)
{
    backgroundOpacity_ = opacity;
    update();
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(0, 0, side_, side_);
    if (backgroundOpacity_ > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::primaryColor(*this, backgroundOpacity_));
        painter.drawEllipse(area);
    }
    // When no image exists for the name, only the background and the focus ring are drawn.
    if (const std::optional<TemplateImage> symbol = symbolImage(systemName_)) {
        // An invalid `symbolColor_` falls back to the primary colour at `symbolOpacity_`.
        const QColor color = symbolColor_.isValid() ? symbolColor_ : ui::primaryColor(*this, symbolOpacity_);
        // Centres the symbol: a side of 28 and a symbol of 16 give the target (6, 6, 16, 16).
        const QRectF target(area.center() - QPointF(symbolSize_ / 2, symbolSize_ / 2),
                            QSizeF(symbolSize_, symbolSize_));
        symbol->draw(painter, target, color);
    }
    ui::drawFocusRing(painter, *this, area, side_ / 2);
}

} // namespace pigmo

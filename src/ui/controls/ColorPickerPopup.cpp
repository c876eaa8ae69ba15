/*
 * A pop-up that edits one bound HSL colour through a swatch with a hexadecimal field, three
 * channel sliders and a palette grid. The constructor wraps the owner's binding in `color_`, and
 * every part is built over that wrapped binding. So a write from any part reaches the owner first,
 * and then `refresh` redraws the swatch, the field and every slider. Showing the pop-up moves the
 * focus to the hex field, hiding it emits `closed`, and Escape closes it.
 */
#include "ui/controls/ColorPickerPopup.h"

#include "services/PalettesManager.h"
#include "ui/controls/ColorSwatch.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/HSLSlider.h"
#include "ui/controls/HexColorField.h"
#include "ui/controls/PaletteView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace pigmo {

ColorPickerPopup::ColorPickerPopup(Binding<HSL> color, PalettesManager& palettes, LocalizationManager& localization,
                                   QWidget* parent)
    : QWidget(parent, Qt::Popup)
{
    // Every write goes to the owner's binding first; the pop-up then shows the colour as it now is.
    color_ = {color.get, [this, set = color.set](const HSL& next) {
                  set(next);
                  refresh();
              }};
    setFixedWidth(popupWidth);
    setAutoFillBackground(true);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(16);

    auto* hexRow = new QHBoxLayout;
    hexRow->setContentsMargins(0, 0, 0, 8);
    swatch_ = new ColorSwatch(ColorSwatch::Shape::roundedSquare, 20);
    swatch_->setDecorative();
    // The field gets the wrapped `color_`, not `color`, so its writes also refresh the rest of the
    // pop-up.
    hexField_ = new HexColorField(color_, localization);
    hexRow->addWidget(swatch_);
    hexRow->addWidget(hexField_);
    hexRow->addStretch(1);
    stack->addLayout(hexRow);

    // Built over `color_` for the same reason: moving one slider refreshes the other two and the
    // hex field.
    const HSLBindings channels = HSLBindings::over(color_);
    for (HSLComponent component : {HSLComponent::hue, HSLComponent::saturation, HSLComponent::lightness}) {
        auto* row = new HSLSlider(channels, component, localization);
        // Stored at `int(component)`, the index `slider` reads back.
        sliders_[int(component)] = row;
        stack->addWidget(row);
    }

    auto choosePaletteColor = [this](const Color& chosen) {
        // A palette colour with no HSL form is ignored and writes nothing.
        if (std::optional<HSL> hsl = HSL::fromColor(chosen))
            color_.set(*hsl);
    };
    // The last callback reads the bound colour anew on each call, so the view always sees the
    // current value.
    paletteView_ = new PaletteView(palettes, localization, builtInColors(), choosePaletteColor, 22, 8,
                                   [this] { return color_.get().color(); });
    paletteView_->setMaximumHeight(100);
    stack->addWidget(paletteView_);
    // Shows the initial colour, since nothing has been written yet to trigger a refresh.
    refresh();
}

QList<Color> ColorPickerPopup::builtInColors()
{
    QList<Color> colors;
    // Palettes are concatenated as they are, so a colour in two palettes appears twice.
    for (const Palette& palette : PalettesManager::palettes())
        colors += palette.colors;
    return colors;
}

HSLSlider* ColorPickerPopup::slider(HSLComponent component) const
{
    return sliders_[int(component)];
}

void ColorPickerPopup::refresh()
{
    swatch_->setColor(ui::qColor(color_.get().color()));
    hexField_->refresh();
    for (HSLSlider* row : sliders_)
        row->refresh();
}

// Each opening starts on the first control, whichever field had the focus when it last closed.
void ColorPickerPopup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs after the base show event, so the focus is set on a widget that is already visible.
    hexField_->setFocus(Qt::PopupFocusReason);
}

void ColorPickerPopup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Fires on every hide, whether from Escape, a click outside or a direct `close`.
    Q_EMIT closed();
}

void ColorPickerPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(ui::primaryColor(*this, 0.15), 1));
    // The half-pixel inset puts the 1-pixel line on pixel centres inside the widget, so it is
    // drawn sharp and not cut off.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void ColorPickerPopup::keyPressEvent(QKeyEvent* event)
{
    // Return belongs to the fields: it ends the entry and leaves the pop-up open for the next one.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pigmo

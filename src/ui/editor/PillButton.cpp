/*
 * Draws a fixed-size, pill-shaped button with an optional leading icon and a localized label.
 * `retranslate` sets the text and the accessible name from the key, now and on every language
 * switch, and then asks for new geometry. `sizeHint` measures that text plus the icon and the
 * padding. `paintEvent` fills the pill, darkens it while pressed, draws the icon and then the text
 * in the look's colour, and finishes with the focus ring.
 */
#include "ui/editor/PillButton.h"

#include "services/LocalizationManager.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/FocusRing.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace pigmo {

PillButton::PillButton(const QString& iconName, QString textKey, Look look, LocalizationManager& localization,
                       QWidget* parent)
    : QAbstractButton(parent)
    , key_(std::move(textKey))
    , look_(std::move(look))
    , localization_(localization)
    , icon_(iconName.isEmpty() ? std::nullopt : loadBundleSVGImage(iconName))
{
    setFont(look_.font);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui::followKeyboardFocus(*this);
    connect(&localization_, &LocalizationManager::currentLanguageChanged, this, &PillButton::retranslate);
    retranslate();
}

void PillButton::retranslate()
{
    setText(localization_.string(key_));
    ui::setAccessibleNameOf(*this, text());
    updateGeometry();
    update();
}

QSize PillButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Width is the text advance plus the horizontal padding, plus the icon side and spacing when
    // there is an icon. The height is the taller of text and icon, plus the vertical padding. A
    // text of 40 with padding 10 on each side, a 16 icon and spacing 6 gives a width of 82. Both
    // are rounded up.
    double width = metrics.horizontalAdvance(text()) + look_.padding.left() + look_.padding.right();
    double height = metrics.height();
    if (icon_) {
        width += look_.iconSide + look_.iconSpacing;
        height = std::max(height, look_.iconSide);
    }
    return {int(std::ceil(width)), int(std::ceil(height + look_.padding.top() + look_.padding.bottom()))};
}

void PillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.fillPath(ui::continuousRoundedRect(bounds, look_.radius), look_.fill(*this));
    // The pressed tint is filled over the normal fill, not instead of it.
    if (isDown())
        painter.fillPath(ui::continuousRoundedRect(bounds, look_.radius), ui::primaryColor(*this, 0.05));
    const QColor color = look_.textColor(*this);
    const QRectF inner = bounds.marginsRemoved(look_.padding);
    double x = inner.left();
    if (icon_) {
        icon_->draw(painter, QRectF(x, inner.center().y() - look_.iconSide / 2, look_.iconSide, look_.iconSide), color);
        x += look_.iconSide + look_.iconSpacing;
    }
    painter.setPen(color);
    // The text box runs to the button's right edge and spans its full height, so the text is
    // centred vertically on the whole button.
    painter.drawText(QRectF(x, bounds.top(), bounds.right() - x, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    ui::drawFocusRing(painter, *this, bounds, look_.radius);
}

} // namespace pigmo

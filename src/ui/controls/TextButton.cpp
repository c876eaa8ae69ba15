/*
 * A push button painted as a rounded filled shape, with an optional 16-pixel icon and a localized
 * label centred in a horizontal layout. Its colours are ThemeColor callables evaluated against the
 * button. The fill is resolved at every paint; the icon pixmap is rebuilt on palette and parent
 * changes. The accessible name follows the label text when the button is built, when setCount runs
 * and when the language changes. A click runs the stored action if there is one.
 */
#include "ui/controls/TextButton.h"

#include "services/LocalizationManager.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/LocalizedText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace pigmo {

TextButton::TextButton(std::function<void()> action, std::optional<TemplateImage> icon, QString textKey,
                       std::optional<qint64> count, ui::ThemeColor textColor, ui::ThemeColor color, bool expandWidth,
                       double verticalPadding, LocalizationManager& localization, QWidget* parent)
    : QAbstractButton(parent)
    , icon_(std::move(icon))
    , textColor_(std::move(textColor))
    , color_(std::move(color))
    , verticalPadding_(verticalPadding)
{
    setFocusPolicy(Qt::StrongFocus);
    ui::followKeyboardFocus(*this);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(expandWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    // The vertical padding is rounded to whole pixels for the margins; the horizontal margins stay
    // at 20.
    const int vertical = int(std::lround(verticalPadding_));
    row->setContentsMargins(20, vertical, 20, vertical);
    row->setSpacing(8);
    // Stretches on both sides keep the icon and label centred when the button expands.
    row->addStretch(1);
    if (icon_) {
        iconLabel_ = new QLabel;
        iconLabel_->setFixedSize(16, 16);
        row->addWidget(iconLabel_, 0, Qt::AlignVCenter);
    }
    label_ = new LocalizedText(localization, std::move(textKey), count);
    label_->setFont(ui::textFont(ui::TextStyle::title3));
    label_->setForeground(textColor_);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // The children ignore the mouse, so presses land on the button itself and drive its down and
    // clicked states.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    // An empty action is allowed; the click then does nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    ui::setAccessibleNameOf(*this, label_->text());
    connect(&localization, &LocalizationManager::currentLanguageChanged, this, [this, &localization] {
        // The name is rebuilt from the label's key and count for the new language.
        ui::setAccessibleNameOf(*this, LocalizedText::textOf(localization, label_->key(), label_->count()));
    });
    updateColors();
}

void TextButton::setCount(std::optional<qint64> count)
{
    label_->setCount(count);
    ui::setAccessibleNameOf(*this, label_->text());
    // A new count can change the text width, so the layout is asked to read sizeHint again.
    updateGeometry();
}

QSize TextButton::sizeHint() const
{
    // The size is the layout's: 20-pixel side margins and the padding around the icon and label.
    return layout()->sizeHint();
}

void TextButton::updateColors()
{
    // iconLabel_ exists only when icon_ holds a value, so the dereference is covered.
    if (iconLabel_)
        iconLabel_->setPixmap(icon_->pixmap({16, 16}, textColor_(*this), devicePixelRatioF()));
}

void TextButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        updateColors();
}

void TextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = color_(*this);
    // The fill darkens while the button is held down.
    if (isDown())
        fill = fill.darker(115);
    painter.fillPath(ui::continuousRoundedRect(QRectF(rect()), 12), fill);
    // The focus ring uses the same radius of 12 as the fill.
    ui::drawFocusRing(painter, *this, QRectF(rect()), 12);
}

} // namespace pigmo

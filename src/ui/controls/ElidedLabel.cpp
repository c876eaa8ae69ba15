/*
 * Draws one line of text in a theme colour, cut with an ellipsis to whatever width its layout
 * gives it. Its width hint is the full text's advance, but the ignored horizontal policy and a
 * minimum width of only the margins let layouts shrink it freely. Each paint elides again against
 * the current contents rectangle, so nothing is cached. The accessible name carries the full text,
 * not the elided one.
 */
#include "ui/controls/ElidedLabel.h"

#include "ui/controls/AccessibleControls.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace pigmo {

ElidedLabel::ElidedLabel(QString text, Qt::TextElideMode mode, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , mode_(mode)
    , color_(ui::primary())
{
    ui::setAccessibleNameOf(*this, text_);
    // Ignored horizontally: a layout may give less than the hint, and painting then elides to fit.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text)
{
    // The same text again: no renaming, relayout or repaint.
    if (text == text_)
        return;
    text_ = text;
    ui::setAccessibleNameOf(*this, text_);
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const
{
    return QFontMetrics(font()).elidedText(text_, mode_, contentsRect().width());
}

void ElidedLabel::setColor(ui::ThemeColor color)
{
    color_ = std::move(color);
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

QSize ElidedLabel::sizeHint() const
{
    // Rounded up from the exact advance, which is what the eliding compares with.
    const QFontMetricsF metrics(font());
    const QMargins margins = contentsMargins();
    return {int(std::ceil(metrics.horizontalAdvance(text_))) + margins.left() + margins.right(),
            QFontMetrics(font()).height() + margins.top() + margins.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {margins.left() + margins.right(), QFontMetrics(font()).height() + margins.top() + margins.bottom()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(color_(*this));
    painter.setFont(font());
    painter.drawText(contentsRect(), int(alignment_), shownText());
}

} // namespace pigmo

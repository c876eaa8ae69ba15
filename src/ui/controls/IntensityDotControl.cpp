/*
 * Lays out one dot per value, each of side height, spacing apart, inside a 2-point margin for the
 * focus ring, and fixes the widget's size to that. Selection is not stored: selectedIndex looks
 * the bound value up by exact equality each time, so a value matching none leaves no dot ringed.
 * Mouse, keys and assistive technologies all go through select, which writes the binding, repaints
 * and notifies accessibility.
 */
#include "ui/controls/IntensityDotControl.h"

#include "ui/controls/ControlStyle.h"
#include "ui/controls/FocusRing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pigmo {

IntensityDotControl::IntensityDotControl(Binding<double> currentValue, std::vector<double> values, double height,
                                         QWidget* parent)
    : QWidget(parent)
    , value_(std::move(currentValue))
    , values_(std::move(values))
    , height_(height)
{
    setFocusPolicy(Qt::StrongFocus);
    ui::followKeyboardFocus(*this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

QSize IntensityDotControl::sizeHint() const
{
    const double n = double(values_.size());
    // With 3 values of height 20: 3*20 + 2*8 = 76 wide, so the hint is 80 by 24.
    const double width = n == 0 ? 0 : n * height_ + (n - 1) * spacing;
    // Two points of room on each side for the focus ring.
    return {int(std::ceil(width)) + 4, int(std::ceil(height_)) + 4};
}

QRectF IntensityDotControl::dotRect(int index) const
{
    // Dot i starts at 2 + i*(height + spacing): with height 20, dot 1 starts at x = 30.
    return {2 + index * (height_ + spacing), 2, height_, height_};
}

int IntensityDotControl::selectedIndex() const
{
    const double current = value_.get();
    const auto it = std::find(values_.begin(), values_.end(), current);
    return it == values_.end() ? -1 : int(it - values_.begin());
}

void IntensityDotControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int selected = selectedIndex();
    for (int i = 0; i < int(values_.size()); ++i) {
        const QRectF dot = dotRect(i);
        painter.setPen(Qt::NoPen);
        // The fill opacity is the value less 0.3, clamped to 0...1: a value of 0.2 draws nothing,
        // 1.0 draws at 0.7.
        painter.setBrush(ui::primaryColor(*this, std::clamp(values_[size_t(i)] - 0.3, 0.0, 1.0)));
        painter.drawEllipse(dot);
        if (i == selected) {
            QPen ring(ui::primaryColor(*this), 2);
            ring.setMiterLimit(10);
            painter.setPen(ring);
            painter.setBrush(Qt::NoBrush);
            // Inset by 1 so the 2-point pen stays inside the dot.
            painter.drawEllipse(dot.adjusted(1, 1, -1, -1));
        }
    }
    ui::drawFocusRing(painter, *this, QRectF(rect()), height() / 2.0);
}

void IntensityDotControl::select(int index)
{
    // Out-of-range indices, including -1 from an empty value list, change nothing.
    if (index < 0 || index >= int(values_.size()))
        return;
    value_.set(values_[size_t(index)]);
    update();
    ui::notifyValueChanged(*this);
}

double IntensityDotControl::accessibleValue() const
{
    return std::round(value_.get() * 100);
}

ui::AccessibleValue::Range IntensityDotControl::accessibleRange() const
{
    if (values_.empty())
        return {};
    // The step is spread evenly between the ends: values {0.25, 0.5, 0.75, 1.0} give 25 to 100,
    // step 25.
    const double step = values_.size() > 1 ? (values_.back() - values_.front()) / double(values_.size() - 1) : 0;
    return {std::round(values_.front() * 100), std::round(values_.back() * 100), std::round(step * 100)};
}

// The dot nearest to the value asked for.
void IntensityDotControl::setAccessibleValue(double value)
{
    int nearest = -1;
    for (int i = 0; i < int(values_.size()); ++i) {
        // Ties keep the earlier dot; asking 60 of dots 50 and 75 picks 50 (10 away against 15).
        if (nearest < 0 ||
            std::abs(values_[size_t(i)] * 100 - value) < std::abs(values_[size_t(nearest)] * 100 - value))
            nearest = i;
    }
    select(nearest);
}

QString IntensityDotControl::accessibleValueText() const
{
    return QString::number(accessibleValue(), 'f', 0) + u'%';
}

void IntensityDotControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    for (int i = 0; i < int(values_.size()); ++i) {
        // A click between dots or in the margin does nothing.
        if (dotRect(i).contains(event->position())) {
            select(i);
            return;
        }
    }
}

void IntensityDotControl::keyPressEvent(QKeyEvent* event)
{
    const int selected = selectedIndex();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        // With no dot selected, any arrow selects the first; at either end the index clamps and
        // the same value is written again.
        return select(selected < 0 ? 0 : std::max(selected - 1, 0));
    case Qt::Key_Right:
    case Qt::Key_Up:
        return select(selected < 0 ? 0 : std::min(selected + 1, int(values_.size()) - 1));
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace pigmo

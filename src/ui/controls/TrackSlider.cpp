/*
 * The base of a horizontal slider. It maps mouse x positions, keys and accessibility requests to a
 * fraction from 0 to 1 and passes it to writeFraction, then repaints and notifies accessibility.
 * Input is accepted only while usableLength is positive and finite and spanIsUsable holds.
 * editingChanged(true) is sent on press and on every drag move, and editingChanged(false) on
 * release. For assistive tools the fraction is scaled by spokenMaximum_ and followed by a unit.
 */
#include "ui/controls/TrackSlider.h"

#include "ui/controls/ControlStyle.h"
#include "ui/controls/FocusRing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pigmo {

std::optional<double> TrackSlider::fractionAt(double x, double usableLength)
{
    // Rejects a zero, negative, NaN or infinite length, and a non-finite x. Example with a length
    // of 200: x of -5 gives 0, 50 gives 0.25 and 300 gives 1.
    if (!(usableLength > 0) || !std::isfinite(usableLength) || !std::isfinite(x))
        return std::nullopt;
    return std::clamp(x, 0.0, usableLength) / usableLength;
}

TrackSlider::TrackSlider(double trackHeight, QWidget* parent)
    : QWidget(parent)
    , trackHeight_(trackHeight)
{
    setFocusPolicy(Qt::StrongFocus);
    ui::followKeyboardFocus(*this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed at the track height rounded up; only the width stretches.
    setFixedHeight(int(std::ceil(trackHeight)));
}

QSize TrackSlider::sizeHint() const
{
    // The preferred width is six track heights; the minimum width, below, is two.
    return {int(std::ceil(trackHeight_ * 6)), int(std::ceil(trackHeight_))};
}

QSize TrackSlider::minimumSizeHint() const
{
    return {int(std::ceil(trackHeight_ * 2)), int(std::ceil(trackHeight_))};
}

bool TrackSlider::dragTo(double x)
{
    const std::optional<double> f = fractionAt(x, usableLength());
    // When either check fails nothing is written, nothing is notified and the result is false.
    if (!f || !spanIsUsable())
        return false;
    writeFraction(*f);
    update();
    ui::notifyValueChanged(*this);
    return true;
}

void TrackSlider::setSpokenScale(double maximum, QString unit)
{
    spokenMaximum_ = maximum;
    unit_ = std::move(unit);
}

double TrackSlider::accessibleValue() const
{
    const double f = fraction();
    // Example: a maximum of 100 and a fraction of 0.42 give 42. A NaN fraction gives 0.
    return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) * spokenMaximum_ : 0.0;
}

ui::AccessibleValue::Range TrackSlider::accessibleRange() const
{
    // The step is given in spoken units: the keyboard step times the maximum.
    return {0, spokenMaximum_, keyboardStep_ * spokenMaximum_};
}

void TrackSlider::setAccessibleValue(double value)
{
    // The value is turned back into a fraction, and moveByKeyboard clamps it. A maximum of 0 or
    // less is ignored, which avoids dividing by it.
    if (std::isfinite(value) && spokenMaximum_ > 0)
        moveByKeyboard(value / spokenMaximum_);
}

QString TrackSlider::accessibleValueText() const
{
    // Rounded with no decimals, with the unit appended directly: 42.4 with "%" gives "42%".
    return QString::number(std::round(accessibleValue()), 'f', 0) + unit_;
}

void TrackSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is full width and centred vertically.
    const QRectF track(0, (height() - trackHeight_) / 2, width(), trackHeight_);
    double f = fraction();
    if (!std::isfinite(f))
        f = 0;
    // The filled length in pixels is usableLength times the fraction; a negative usable length
    // counts as 0.
    paintTrack(painter, track, std::max(usableLength(), 0.0) * f);
    ui::drawFocusRing(painter, *this, track.adjusted(-1, -1, 1, 1), trackHeight_ / 2 + 1);
}

void TrackSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The value jumps to the press point at once.
    dragging_ = true;
    Q_EMIT editingChanged(true);
    dragTo(event->position().x());
}

void TrackSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return QWidget::mouseMoveEvent(event);
    Q_EMIT editingChanged(true);
    dragTo(event->position().x());
}

void TrackSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_ || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Another button released during a drag is passed to the base class, and the drag continues.
    dragging_ = false;
    Q_EMIT editingChanged(false);
}

void TrackSlider::moveByKeyboard(double target)
{
    if (!spanIsUsable())
        return;
    writeFraction(std::clamp(target, 0.0, 1.0));
    update();
    ui::notifyValueChanged(*this);
}

void TrackSlider::keyPressEvent(QKeyEvent* event)
{
    // Keys move from the current fraction clamped to 0..1, with NaN counted as 0. Page keys move
    // ten steps: with a step of 0.01, PageUp from 0.95 asks for 1.05 and is clamped to 1.
    const double f = std::isfinite(fraction()) ? std::clamp(fraction(), 0.0, 1.0) : 0.0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        return moveByKeyboard(f - keyboardStep_);
    case Qt::Key_Right:
    case Qt::Key_Up:
        return moveByKeyboard(f + keyboardStep_);
    case Qt::Key_PageDown:
        return moveByKeyboard(f - keyboardStep_ * 10);
    case Qt::Key_PageUp:
        return moveByKeyboard(f + keyboardStep_ * 10);
    case Qt::Key_Home:
        return moveByKeyboard(0);
    case Qt::Key_End:
        return moveByKeyboard(1);
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace pigmo

#include "ui/controls/FocusRing.h"

#include "ui/controls/ControlStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

#include <utility>

namespace pigmo::ui {
namespace {

// The keyboard conventions of the whole program, watched once for all widgets:
// - focus that Qt moves on "as if Tab was pressed" because the focused widget was hidden, disabled or
//   deleted came from the program, not from the keyboard: the widget that lost it is noted as it goes;
// - Return and Enter press the focused button, as Space does (a dialog's push buttons keep their own rule).
class KeyboardConventions : public QObject {
public:
    static KeyboardConventions& instance()
    {
        static auto* conventions = new KeyboardConventions(QCoreApplication::instance());
        return *conventions;
    }

    // Whether the focus coming in now was handed on by a widget that went; asked once per focus change.
    bool takeHandedOnByLeaver() { return std::exchange(handedOnByLeaver_, false); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        if (event->type() == QEvent::FocusOut) {
            const auto* widget = static_cast<QWidget*>(watched);
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            handedOnByLeaver_ = (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) &&
                                (!widget->isVisible() || !widget->isEnabled());
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!returnKey || !button || qobject_cast<QPushButton*>(button) || key->modifiers() != Qt::NoModifier ||
            button != QApplication::focusWidget() || !button->isEnabled())
            return false;
        button->click();
        return true;
    }

private:
    explicit KeyboardConventions(QObject* application)
        : QObject(application)
    {
        application->installEventFilter(this);
    }

    bool handedOnByLeaver_ = false;
};

// Watches one control's focus and mouse events; a child of the control, so it goes with it.
class KeyboardFocusWatch : public QObject {
public:
    explicit KeyboardFocusWatch(QWidget& control)
        : QObject(&control)
    {
        control.installEventFilter(this);
    }

    bool keyboard = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            follow(static_cast<QFocusEvent*>(event)->reason());
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            keyboard = false;
            static_cast<QWidget*>(watched)->update();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void follow(Qt::FocusReason reason)
    {
        switch (reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
            keyboard = !KeyboardConventions::instance().takeHandedOnByLeaver();
            break;
        case Qt::ShortcutFocusReason:
            keyboard = true;
            break;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            break; // the focus comes back to where it was
        default:
            keyboard = false;
            break;
        }
    }
};

KeyboardFocusWatch* watchOf(const QWidget& control)
{
    for (QObject* child : control.children())
        if (auto* watch = dynamic_cast<KeyboardFocusWatch*>(child))
            return watch;
    return nullptr;
}

} // namespace

void followKeyboardFocus(QWidget& control)
{
    (void)KeyboardConventions::instance();
    if (!watchOf(control))
        new KeyboardFocusWatch(control);
}

void noteKeyboardNavigation(QWidget& control)
{
    if (KeyboardFocusWatch* watch = watchOf(control))
        watch->keyboard = true;
}

bool hasKeyboardFocus(const QWidget& control)
{
    const KeyboardFocusWatch* watch = watchOf(control);
    return watch && watch->keyboard && control.hasFocus();
}

void drawFocusRing(QPainter& painter, const QWidget& control, const QRectF& rect, double radius)
{
    if (!hasKeyboardFocus(control))
        return;
    painter.save();
    QColor ring = control.palette().color(QPalette::Highlight);
    ring.setAlphaF(0.7f);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(rect.adjusted(1, 1, -1, -1), radius));
    painter.restore();
}

} // namespace pigmo::ui

#include "ui/controls/ProgramStyle.h"

#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QWidget>

namespace pigmo::ui {

ProgramStyle::ProgramStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    // The bar has the focus only while the keyboard moves in it; a mouse hovering over it leaves it unfocused.
    const auto* entry = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuBarItem && entry && (entry->state & State_Selected) && widget && widget->hasFocus()) {
        QStyleOptionMenuItem highlighted(*entry);
        highlighted.state |= State_Sunken;
        QProxyStyle::drawControl(element, &highlighted, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

} // namespace pigmo::ui

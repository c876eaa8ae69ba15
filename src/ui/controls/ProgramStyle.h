#pragma once

#include <QProxyStyle>

namespace pigmo::ui {

// The program's widget style: Fusion, which the light and dark palettes are drawn for, except that the menu
// bar's entry the keyboard is on (after Alt) is highlighted as when its menu is open. Fusion highlights an
// entry only while its menu is open, so a keyboard user who reached the bar saw nowhere where they were.
class ProgramStyle : public QProxyStyle {
public:
    ProgramStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

} // namespace pigmo::ui

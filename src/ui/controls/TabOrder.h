#pragma once

#include <QList>

class QWidget;

namespace pigmo::ui {

// Orders the Tab chain of the focusable descendants of `root` as a person reads the window: depth first
// through the layouts, each layout's items in their order (a grid's by row, then column), then the children
// no layout places, top to bottom and left to right. Widgets made later (a folder row added) take their
// place when it is called again. GUI thread only.
void orderTabsAsRead(QWidget& root);

// Makes `members` (a palette of swatches) one Tab stop: Tab reaches the member last moved to (the first at
// the start), the arrow keys move between them in rows of `columns`, and Home and End go to the first and
// the last. The members take the focus by a click as before. Made again over members of a group made before
// (a grid listed anew), the group replaces that one, and the member that has the focus is its stop.
void makeArrowGroup(const QList<QWidget*>& members, int columns);

} // namespace pigmo::ui

#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>

class QMenuBar;
class QWidget;

namespace pigmo::ui {

// A widget that paints cells of its own (glyphs, folders, swatches) shows them to assistive technologies
// through this: the widget is a list and each cell a list item, named, selectable, focused while it is the
// keyboard's current cell of the focused widget, pressed through its action as a click does. GUI thread only.
class AccessibleCells {
public:
    virtual int accessibleCellCount() const = 0;
    virtual QString accessibleCellName(int index) const = 0;
    virtual QRect accessibleCellRect(int index) const = 0; // in the widget's coordinates
    virtual bool isAccessibleCellSelected(int index) const = 0;
    virtual int accessibleCurrentCell() const = 0; // -1: none
    virtual void pressAccessibleCell(int index) = 0;

protected:
    ~AccessibleCells() = default;
};

// A control with a value that assistive technologies read and set (a slider, a row of dots): a slider whose
// value interface gives the value, its range and step, and whose value text carries the unit ("40 %"); or a
// control of another role with a value, such as a progress bar.
class AccessibleValue {
public:
    struct Range {
        double minimum = 0;
        double maximum = 0;
        double step = 0;
    };
    virtual double accessibleValue() const = 0;
    virtual Range accessibleRange() const = 0;
    virtual void setAccessibleValue(double value) = 0;
    virtual QString accessibleValueText() const = 0;
    virtual QAccessible::Role accessibleValueRole() const { return QAccessible::Slider; }

protected:
    ~AccessibleValue() = default;
};

// Makes the custom controls readable by assistive technologies as stock ones are:
// - a widget of `AccessibleCells` is a list of its cells, one of `AccessibleValue` a slider with its value;
// - a segmented picker is a page tab list whose segments are page tabs (named by their labels, selected when
//   their item is the bound one, pressed through their action), as the tabs of a stock tab bar;
// - a `TabButton` is a page tab, selected while checked, and a `TabBar` the page tab list of its buttons;
// - a colour swatch or symbol button that takes neither the focus nor the mouse only shows a picture, and is
//   a picture (decided when assistive technologies first reach it);
// - a scroll area answers as Qt's own does (its viewport, its visible scroll bars, its corner), except that a
//   child index past the last answers nothing: a reader asks with a child count read a moment earlier, and a
//   scroll bar may have hidden since (Qt 6.4's own reads past the end of its list and crashes);
// - the program's children are its windows and, while shown, each pop-up that no control holds as its child
//   (a context menu, a settings row's menu): Qt's own leaves every pop-up out of the tree.
// Installed once, by the program's start or the first such control made; a program interface Qt made before
// is replaced. Further calls do nothing.
void installAccessibleControls();

// Roles and states a view gives a widget that Qt's own interface of it does not have: a folder row that is a
// list item and selected, a toolbar button that shows its page and is checked. Set when the widget is made:
// the interface Qt made for it until then is replaced by one with the role and states; a state change is
// announced to assistive technologies.
void setAccessibleRole(QWidget& widget, QAccessible::Role role);
void setAccessibleSelected(QWidget& widget, bool selected); // also makes it selectable
void setAccessibleChecked(QWidget& widget, bool checked);   // also makes it checkable

// Says `text` to assistive technologies as a sighted user sees a moment shown only by an animation or a page
// change: the window of `widget` keeps one notification object, which is named `text` and shown anew, as
// screen readers read a notification that appears. Nothing is drawn. The same text said twice is said twice.
void announce(QWidget& widget, const QString& text);
// The notification object of `window`, or nullptr before its first announcement.
QWidget* announcerOf(const QWidget& window);

// Set the accessible name or description of `widget` when it differs from the one it has. Each set tells
// assistive technologies that it changed, and a screen reader reads every such event: a name set again to
// itself on every refresh keeps it busy for minutes.
void setAccessibleNameOf(QWidget& widget, const QString& name);
void setAccessibleDescriptionOf(QWidget& widget, const QString& description);

// Tells assistive technologies that the selection of `picker` moved from segment `from` to segment `to`
// (-1: none): both segments changed their selected state, and the new one has the focus when the picker has
// it.
void notifySegmentSelection(QWidget& picker, int from, int to);
// The same for the cells of a widget of `AccessibleCells`.
void notifyCellSelection(QWidget& cells, int from, int to);
// Tells assistive technologies that the keyboard's current cell of `cells` is now `index`: the cell is the
// list's active descendant and, while the widget has the focus, the focused object a screen reader reads.
void notifyCurrentCell(QWidget& cells, int index);
// Tells assistive technologies, as a focus event a screen reader follows, which entry of `bar` the keyboard is
// on while the bar has the focus (Alt reached it, the arrows move along it) and which entry a menu of the bar
// opens on. Qt 6.4 says the bar's entry before the bar takes the focus, so a reader ends on the bare bar, and
// a menu's first entry before the menu shows. Call once, when the bar's menus are made.
void followKeyboardInMenus(QMenuBar& bar);
// Tells assistive technologies that the value of `control`, a widget of `AccessibleValue`, changed.
void notifyValueChanged(QWidget& control);

} // namespace pigmo::ui

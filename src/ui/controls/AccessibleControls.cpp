#include "ui/controls/AccessibleControls.h"

#include "ui/controls/ColorSwatch.h"
#include "ui/controls/SegmentedPicker.h"
#include "ui/controls/SymbolView.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace pigmo::ui {
namespace {

// The cells of a picker or a grid as one interface: a picker's segments are its cells, its selected segment
// the current one.
class CellSource {
public:
    explicit CellSource(QWidget& widget)
        : widget_(&widget)
        , picker_(qobject_cast<SegmentedPickerBase*>(&widget))
        , cells_(picker_ ? nullptr : dynamic_cast<AccessibleCells*>(&widget))
    {
    }

    QWidget* widget() const { return widget_; }
    bool isPicker() const { return picker_ != nullptr; }
    int count() const
    {
        if (!widget_)
            return 0;
        return picker_ ? picker_->segmentCount() : cells_->accessibleCellCount();
    }
    QString name(int index) const { return picker_ ? picker_->segmentName(index) : cells_->accessibleCellName(index); }
    QRect rect(int index) const { return picker_ ? picker_->segmentRect(index) : cells_->accessibleCellRect(index); }
    bool isSelected(int index) const
    {
        return picker_ ? picker_->selectedSegment() == index : cells_->isAccessibleCellSelected(index);
    }
    int current() const { return picker_ ? picker_->selectedSegment() : cells_->accessibleCurrentCell(); }
    void press(int index) const
    {
        if (picker_)
            picker_->pressSegment(index);
        else
            cells_->pressAccessibleCell(index);
    }

private:
    QPointer<QWidget> widget_;
    SegmentedPickerBase* picker_;
    AccessibleCells* cells_;
};

// One cell: a page tab of a picker, a list item of a grid. It holds no object of its own: its widget's
// interface made it and deletes it when the widget goes. Once the widget is gone or has fewer cells, it is
// invalid and answers nothing.
class CellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CellAccessible(const CellSource& source, int index)
        : source_(source)
        , index_(index)
    {
    }

    bool isValid() const override { return index_ < source_.count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return isValid() ? source_.widget()->window()->windowHandle() : nullptr; }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(source_.widget()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        return isValid() && kind == QAccessible::Name ? source_.name(index_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid() || !source_.widget()->isVisible())
            return {};
        const QRect cell = source_.rect(index_);
        return {source_.widget()->mapToGlobal(cell.topLeft()), cell.size()};
    }
    QAccessible::Role role() const override
    {
        return source_.isPicker() ? QAccessible::PageTab : QAccessible::ListItem;
    }
    // As a stock tab's or list item's: visible, enabled and focusable with its widget; selected as the widget
    // says, and focused while it is the current cell of the focused widget.
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        const QWidget& widget = *source_.widget();
        state.invisible = !widget.isVisible();
        state.offscreen = state.invisible || widget.visibleRegion().intersected(source_.rect(index_)).isEmpty();
        state.disabled = !widget.isEnabled();
        state.focusable = true;
        state.selectable = true;
        state.selected = source_.isSelected(index_);
        state.focused = source_.current() == index_ && widget.hasFocus();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (isValid() && source_.widget()->isEnabled() && action == pressAction())
            source_.press(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    CellSource source_;
    int index_;
};

// Tells assistive technologies, when the widget takes the focus, that its focused object is its current
// cell: Qt says the widget itself took it, after the widget's own focus-in, so this follows once that is
// done. A child of the widget.
class FocusedCellNotifier : public QObject {
public:
    explicit FocusedCellNotifier(QWidget& widget)
        : QObject(&widget)
    {
        widget.installEventFilter(this);
    }

    static void attachTo(QWidget& widget)
    {
        const QObjectList& children = widget.children();
        const bool attached = std::any_of(children.cbegin(), children.cend(), [](const QObject* child) {
            return dynamic_cast<const FocusedCellNotifier*>(child) != nullptr;
        });
        if (!attached)
            new FocusedCellNotifier(widget);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            QTimer::singleShot(0, this, [widget = static_cast<QWidget*>(watched)] {
                if (!widget->hasFocus())
                    return;
                QAccessibleInterface* cells = QAccessible::queryAccessibleInterface(widget);
                if (QAccessibleInterface* cell = cells ? cells->focusChild() : nullptr) {
                    QAccessibleEvent focus(widget, QAccessible::Focus);
                    focus.setChild(cells->indexOfChild(cell));
                    QAccessible::updateAccessibility(&focus);
                }
            });
        }
        return false;
    }
};

// A segmented picker as a page tab list, a grid of cells as a list: its children are its cells. The cells'
// interfaces are made when first asked for and registered with the accessibility cache; they are deleted
// with this interface, which the cache deletes when the widget goes.
class CellsAccessible : public QAccessibleWidget {
public:
    explicit CellsAccessible(QWidget& widget)
        : QAccessibleWidget(&widget, CellSource(widget).isPicker() ? QAccessible::PageTabList : QAccessible::List)
        , source_(widget)
    {
        FocusedCellNotifier::attachTo(widget);
    }

    int childCount() const override { return source_.count(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (const QAccessible::Id id = cells_.value(index))
            return QAccessible::accessibleInterface(id);
        auto* cell = new CellAccessible(source_, index);
        cells_.insert(index, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto cell = cells_.cbegin(); cell != cells_.cend(); ++cell) {
            if (QAccessible::accessibleInterface(cell.value()) == child)
                return cell.key() < childCount() ? cell.key() : -1;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int index = 0; index < childCount(); ++index) {
            if (QAccessibleInterface* cell = child(index); cell->rect().contains(x, y))
                return cell;
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        return widget()->hasFocus() ? child(source_.current()) : nullptr;
    }

protected:
    ~CellsAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(cells_))
            QAccessible::deleteAccessibleInterface(id);
    }

private:
    CellSource source_;
    mutable QHash<int, QAccessible::Id> cells_;
};

// A control with a value, as a slider (or the role it gives).
class ValueAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    ValueAccessible(QWidget& widget, AccessibleValue& value)
        : QAccessibleWidget(&widget, value.accessibleValueRole())
        , value_(value)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? value_.accessibleValueText() : QAccessibleWidget::text(kind);
    }
    QVariant currentValue() const override { return value_.accessibleValue(); }
    void setCurrentValue(const QVariant& value) override
    {
        if (widget()->isEnabled())
            value_.setAccessibleValue(value.toDouble());
    }
    QVariant maximumValue() const override { return value_.accessibleRange().maximum; }
    QVariant minimumValue() const override { return value_.accessibleRange().minimum; }
    QVariant minimumStepSize() const override { return value_.accessibleRange().step; }

private:
    AccessibleValue& value_;
};

// The keyboard is on `action` of `menu` (a menu bar or a menu): its entry is the focused object.
void notifyFocusedEntry(QWidget& menu, QAction* action)
{
    const int index = int(menu.actions().indexOf(action));
    if (index < 0 || !QAccessible::isActive())
        return;
    QAccessibleEvent focus(&menu, QAccessible::Focus);
    focus.setChild(index);
    QAccessible::updateAccessibility(&focus);
}

// Follows the keyboard into the menu bar and the menus it opens; a child of the bar.
class MenuKeyboardFollower : public QObject {
public:
    explicit MenuKeyboardFollower(QMenuBar& bar)
        : QObject(&bar)
        , bar_(bar)
    {
        bar.installEventFilter(this);
        connect(&bar, &QMenuBar::hovered, this, [this](QAction* action) {
            if (bar_.hasFocus())
                notifyFocusedEntry(bar_, action);
        });
        for (QAction* entry : bar.actions()) {
            if (QMenu* menu = entry->menu())
                menu->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The bar takes the focus after its current entry is set; a menu shows its first entry before it is
        // shown.
        if (watched == &bar_ && event->type() == QEvent::FocusIn) {
            notifyFocusedEntry(bar_, bar_.activeAction());
        } else if (auto* menu = qobject_cast<QMenu*>(watched); menu && event->type() == QEvent::Show) {
            QTimer::singleShot(0, menu, [menu] {
                if (menu->isVisible())
                    notifyFocusedEntry(*menu, menu->activeAction());
            });
        }
        return false;
    }

private:
    QMenuBar& bar_;
};

const char* const announcerName = "pigmoAnnouncer";
const char* const roleProperty = "pigmoAccessibleRole";
const char* const selectedProperty = "pigmoAccessibleSelected";
const char* const checkedProperty = "pigmoAccessibleChecked";

bool hasViewStates(const QObject& object)
{
    return object.property(roleProperty).isValid() || object.property(selectedProperty).isValid() ||
           object.property(checkedProperty).isValid();
}

// A widget with the role and states its view gave it; a button among them is pressed as a click does.
class ViewStatesAccessible : public QAccessibleWidget {
public:
    explicit ViewStatesAccessible(QWidget& widget)
        : QAccessibleWidget(&widget, roleOf(widget))
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (const QVariant selected = widget()->property(selectedProperty); selected.isValid()) {
            state.selectable = true;
            state.selected = selected.toBool();
        }
        if (const QVariant checked = widget()->property(checkedProperty); checked.isValid()) {
            state.checkable = true;
            state.checked = checked.toBool();
        }
        return state;
    }
    QStringList actionNames() const override
    {
        return qobject_cast<QAbstractButton*>(widget()) ? QStringList{pressAction()} : QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        auto* button = qobject_cast<QAbstractButton*>(widget());
        if (button && action == pressAction() && button->isEnabled())
            button->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    static QAccessible::Role roleOf(const QWidget& widget)
    {
        if (const QVariant role = widget.property(roleProperty); role.isValid())
            return QAccessible::Role(role.toInt());
        return qobject_cast<const QAbstractButton*>(&widget) ? QAccessible::Button : QAccessible::Client;
    }
};

// Qt makes a widget's interface as soon as the widget is made (its first events ask for it): one made before
// the view gave the widget a role or a state is Qt's own, and goes, so that the next question makes ours.
void replaceQtsInterface(QWidget& widget)
{
    installAccessibleControls();
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget);
    if (made && !dynamic_cast<ViewStatesAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void setViewState(QWidget& widget, const char* property, bool on, void (*flag)(QAccessible::State&))
{
    const QVariant before = widget.property(property);
    if (before.isValid() && before.toBool() == on)
        return;
    widget.setProperty(property, on);
    if (!before.isValid())
        replaceQtsInterface(widget);
    QAccessible::State changed;
    flag(changed);
    QAccessibleStateChangeEvent event(&widget, changed);
    QAccessible::updateAccessibility(&event);
}

// A tab button, as a page tab: selected while checked, pressed as a click does.
class TabButtonAccessible : public QAccessibleWidget {
public:
    explicit TabButtonAccessible(TabButton& button)
        : QAccessibleWidget(&button, QAccessible::PageTab)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = static_cast<const TabButton*>(widget())->isChecked();
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && widget()->isEnabled())
            static_cast<TabButton*>(widget())->click();
    }
};

// A scroll area, with the children Qt's own interface gives it, and every index checked.
class ScrollAreaAccessible : public QAccessibleWidget {
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea& area)
        : QAccessibleWidget(&area, QAccessible::Client)
    {
    }

    int childCount() const override { return int(shownChildren().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QWidgetList children = shownChildren();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(shownChildren().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!widget()->isVisible())
            return nullptr;
        for (QWidget* child : shownChildren()) {
            if (QRect(child->mapToGlobal(QPoint(0, 0)), child->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(child);
        }
        return nullptr;
    }

private:
    // The viewport, the containers of the visible scroll bars and the visible corner widget, in that order.
    QWidgetList shownChildren() const
    {
        const auto* area = static_cast<const QAbstractScrollArea*>(widget());
        QWidgetList children;
        if (area->viewport())
            children.append(area->viewport());
        for (const QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
            if (bar && bar->isVisible() && bar->parentWidget())
                children.append(bar->parentWidget());
        }
        if (QWidget* corner = area->cornerWidget(); corner && corner->isVisible())
            children.append(corner);
        return children;
    }
};

// The program, as Qt's own interface of it shows it (its windows), and also with each shown pop-up that has no
// other parent in the tree: a context menu, a settings row's menu. Qt's leaves every pop-up out, so a reader
// walking the tree never finds an open menu; a menu of the menu bar stays where Qt puts it, under its entry.
class ApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QAccessibleInterface*> all = children();
        return index >= 0 && index < all.size() ? all[index] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QList<QAccessibleInterface*> all = children();
        for (int index = 0; child && index < all.size(); ++index) {
            if (all[index]->object() == child->object())
                return index;
        }
        return -1;
    }

private:
    QList<QAccessibleInterface*> children() const
    {
        QList<QAccessibleInterface*> all;
        for (int index = 0; index < QAccessibleApplication::childCount(); ++index) {
            if (QAccessibleInterface* window = QAccessibleApplication::child(index))
                all.append(window);
        }
        for (QWidget* popup : QApplication::topLevelWidgets()) {
            if (popup->windowType() != Qt::Popup || !popup->isVisible())
                continue;
            QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(popup);
            const QAccessibleInterface* parent = shown ? shown->parent() : nullptr;
            if (parent && parent->object() == qApp)
                all.append(shown);
        }
        return all;
    }
};

bool isScrollArea(const QString& className)
{
    return className == QLatin1String("QAbstractScrollArea") || className == QLatin1String("QScrollArea");
}

bool showsAPictureOnly(const QWidget& widget)
{
    return widget.focusPolicy() == Qt::NoFocus && widget.testAttribute(Qt::WA_TransparentForMouseEvents);
}

QAccessibleInterface* controlsFactory(const QString& className, QObject* object)
{
    if (object == qApp && qobject_cast<QApplication*>(object))
        return new ApplicationAccessible;
    if (hasViewStates(*object) && object->isWidgetType())
        return new ViewStatesAccessible(*static_cast<QWidget*>(object));
    if (className == QLatin1String(SegmentedPickerBase::staticMetaObject.className()))
        return new CellsAccessible(*static_cast<SegmentedPickerBase*>(object));
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && dynamic_cast<AccessibleCells*>(object))
        return new CellsAccessible(*widget);
    if (auto* value = dynamic_cast<AccessibleValue*>(object); widget && value)
        return new ValueAccessible(*widget, *value);
    if (className == QLatin1String(TabButton::staticMetaObject.className()))
        return new TabButtonAccessible(*static_cast<TabButton*>(object));
    if (className == QLatin1String(TabBar::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<TabBar*>(object), QAccessible::PageTabList);
    if (isScrollArea(className))
        return new ScrollAreaAccessible(*static_cast<QAbstractScrollArea*>(object));
    const bool pictureButton = className == QLatin1String(ColorSwatch::staticMetaObject.className()) ||
                               className == QLatin1String(SymbolButton::staticMetaObject.className());
    if (pictureButton && showsAPictureOnly(*static_cast<QWidget*>(object)))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

} // namespace

void installAccessibleControls()
{
    static const bool installed = [] {
        QAccessible::installFactory(controlsFactory);
        return true;
    }();
    (void)installed;
    // The program's interface may have been made before, by Qt's own factory: it goes, and ours is made next.
    QAccessibleInterface* program = qApp ? QAccessible::queryAccessibleInterface(qApp) : nullptr;
    if (program && !dynamic_cast<ApplicationAccessible*>(program))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(program));
}

void setAccessibleRole(QWidget& widget, QAccessible::Role role)
{
    widget.setProperty(roleProperty, int(role));
    replaceQtsInterface(widget);
}

void setAccessibleSelected(QWidget& widget, bool selected)
{
    setViewState(widget, selectedProperty, selected, [](QAccessible::State& state) { state.selected = true; });
}

void setAccessibleChecked(QWidget& widget, bool checked)
{
    setViewState(widget, checkedProperty, checked, [](QAccessible::State& state) { state.checked = true; });
}

QWidget* announcerOf(const QWidget& window)
{
    return window.findChild<QWidget*>(QLatin1String(announcerName), Qt::FindDirectChildrenOnly);
}

void announce(QWidget& widget, const QString& text)
{
    QWidget& window = *widget.window();
    QWidget* announcer = announcerOf(window);
    if (!announcer) {
        announcer = new QWidget(&window);
        announcer->setObjectName(QLatin1String(announcerName));
        announcer->setAttribute(Qt::WA_TransparentForMouseEvents);
        announcer->setFocusPolicy(Qt::NoFocus);
        setAccessibleRole(*announcer, QAccessible::Notification);
        announcer->setGeometry(0, 0, 1, 1); // under every other child: it covers nothing
    }
    announcer->hide();
    setAccessibleNameOf(*announcer, text);
    announcer->lower();
    if (window.isVisible())
        announcer->show();
}

void setAccessibleNameOf(QWidget& widget, const QString& name)
{
    if (widget.accessibleName() != name)
        widget.setAccessibleName(name);
}

void setAccessibleDescriptionOf(QWidget& widget, const QString& description)
{
    if (widget.accessibleDescription() != description)
        widget.setAccessibleDescription(description);
}

void notifyCellSelection(QWidget& cells, int from, int to)
{
    notifySegmentSelection(cells, from, to);
}

void notifyCurrentCell(QWidget& cells, int index)
{
    if (index < 0 || !QAccessible::isActive())
        return;
    QAccessibleEvent active(&cells, QAccessible::ActiveDescendantChanged);
    active.setChild(index);
    QAccessible::updateAccessibility(&active);
    if (cells.hasFocus()) {
        QAccessibleEvent focus(&cells, QAccessible::Focus);
        focus.setChild(index);
        QAccessible::updateAccessibility(&focus);
    }
}

void followKeyboardInMenus(QMenuBar& bar)
{
    new MenuKeyboardFollower(bar);
}

void notifyValueChanged(QWidget& control)
{
    auto* value = dynamic_cast<AccessibleValue*>(&control);
    if (!value || !QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent changed(&control, value->accessibleValue());
    QAccessible::updateAccessibility(&changed);
}

void notifySegmentSelection(QWidget& picker, int from, int to)
{
    if (from == to)
        return;
    QAccessible::State selection;
    selection.selected = true;
    for (const int index : {from, to}) {
        if (index < 0)
            continue;
        QAccessibleStateChangeEvent changed(&picker, selection);
        changed.setChild(index);
        QAccessible::updateAccessibility(&changed);
    }
    if (to >= 0 && picker.hasFocus()) {
        QAccessibleEvent focus(&picker, QAccessible::Focus);
        focus.setChild(to);
        QAccessible::updateAccessibility(&focus);
    }
}

} // namespace pigmo::ui

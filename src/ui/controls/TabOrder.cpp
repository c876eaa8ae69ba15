/*
 * Orders keyboard focus in two ways. orderTabsAsRead walks the widget tree: for each widget it
 * lists the children its layout places (grids by row then column, nested layouts in line), then
 * the remaining children by position. It then chains every Tab-focusable widget found with
 * setTabOrder. makeArrowGroup attaches an ArrowGroup event filter to a list of widgets. The filter
 * handles arrow, Home and End keys among them and gives StrongFocus to one member, its Tab stop,
 * and ClickFocus to the rest. The group is parented to its first member, which is how a later call
 * finds and deletes it.
 */
#include "ui/controls/TabOrder.h"

#include "ui/controls/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <tuple>

namespace pigmo::ui {
namespace {

void addLayout(QLayout& layout, QList<QWidget*>& into)
{
    auto* grid = qobject_cast<QGridLayout*>(&layout);
    // Items of a non-grid layout all stay at (0, 0), so the stable sort keeps their index order.
    // Grid items sort by row, then column, then index.
    QList<std::tuple<int, int, int>> items; // row, column, index
    for (int index = 0; index < layout.count(); ++index) {
        int row = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        if (grid)
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        items.append({row, column, index});
    }
    std::stable_sort(items.begin(), items.end());
    for (const auto& [row, column, index] : items) {
        QLayoutItem* item = layout.itemAt(index);
        // A widget already collected is not added twice. An item that holds a nested layout is
        // walked in place.
        if (QWidget* widget = item->widget(); widget && !into.contains(widget))
            into.append(widget);
        else if (QLayout* inner = item->layout())
            addLayout(*inner, into);
    }
}

QList<QWidget*> childrenAsRead(const QWidget& widget)
{
    QList<QWidget*> laidOut;
    if (QLayout* layout = widget.layout())
        addLayout(*layout, laidOut);
    // Drops laid-out widgets that are not direct children; they are reached from their own parent
    // instead.
    laidOut.removeIf([&widget](const QWidget* child) { return child->parentWidget() != &widget; });
    QList<QWidget*> placed;
    for (QObject* object : widget.children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // Children that are windows are left out. Unplaced children are then sorted by y and then
        // x.
        if (child && !child->isWindow() && !laidOut.contains(child))
            placed.append(child);
    }
    std::stable_sort(placed.begin(), placed.end(), [](const QWidget* a, const QWidget* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    return laidOut + placed;
}

void collect(const QWidget& widget, QList<QWidget*>& into)
{
    for (QWidget* child : childrenAsRead(widget)) {
        // Each widget comes before its descendants. The walk also descends into widgets that are
        // not focusable themselves.
        if (child->focusPolicy() & Qt::TabFocus)
            into.append(child);
        collect(*child, into);
    }
}

// Moves the focus among the members of one group with the arrow keys, and keeps the last one moved to as the
// group's one Tab stop. A child of the first member; the members it holds may go before it.
class ArrowGroup : public QObject {
public:
    // Parenting to members.first() requires a non-empty list, which makeArrowGroup checks.
    // QPointer turns deleted members into null, and null members are skipped.
    ArrowGroup(const QList<QWidget*>& members, int columns)
        : QObject(members.first())
        , columns_(std::max(1, columns))
    {
        for (QWidget* member : members) {
            members_.append(member);
            member->installEventFilter(this);
        }
        const auto focused = std::find(members_.cbegin(), members_.cend(), QApplication::focusWidget());
        // The starting stop is the member that holds application focus, or else the first member.
        makeStop(focused == members_.cend() ? 0 : int(focused - members_.cbegin()));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // Whether focus arrives by Tab or by click, that member becomes the stop.
            makeStop(indexOf(watched));
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const int from = indexOf(watched);
        const int to = target(from, static_cast<QKeyEvent*>(event)->key());
        // Other keys and unknown watched objects pass through. A handled key is consumed even when
        // it cannot move, such as Left on the first member.
        if (from < 0 || to < 0)
            return false;
        if (to != from && members_[to]) {
            members_[to]->setFocus(Qt::OtherFocusReason);
            noteKeyboardNavigation(*members_[to]);
            members_[to]->update();
        }
        return true;
    }

private:
    int indexOf(const QObject* member) const
    {
        for (int index = 0; index < members_.size(); ++index) {
            if (members_[index] == member)
                return index;
        }
        return -1;
    }

    // The member an arrow, Home or End key moves to from `from`; -1 for other keys.
    int target(int from, int key) const
    {
        const int last = int(members_.size()) - 1;
        switch (key) {
        case Qt::Key_Left:
            return std::max(0, from - 1);
        case Qt::Key_Right:
            return std::min(last, from + 1);
        case Qt::Key_Up:
            // Example with 6 columns and 10 members: Up from 8 gives 2, Up from 2 stays, Down from
            // 3 gives 9, and Down from 5 stays because 11 > 9. Left and Right follow list order
            // across row ends: Right from 5 goes to 6.
            return from - columns_ >= 0 ? from - columns_ : from;
        case Qt::Key_Down:
            return from + columns_ <= last ? from + columns_ : from;
        case Qt::Key_Home:
            return 0;
        case Qt::Key_End:
            return last;
        default:
            return -1;
        }
    }

    void makeStop(int stop)
    {
        if (stop < 0)
            return;
        for (int index = 0; index < members_.size(); ++index) {
            if (members_[index])
                members_[index]->setFocusPolicy(index == stop ? Qt::StrongFocus : Qt::ClickFocus);
        }
    }

    QList<QPointer<QWidget>> members_;
    int columns_;
};

} // namespace

void orderTabsAsRead(QWidget& root)
{
    QList<QWidget*> chain;
    collect(root, chain);
    // Links each collected widget to the next, in the order found.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void makeArrowGroup(const QList<QWidget*>& members, int columns)
{
    // A group made anew over members of one before (a grid listed again) replaces it: the old one is a child
    // of its first member, which is either among these or gone with its group.
    if (members.isEmpty())
        return;
    for (QWidget* member : members) {
        // The children are copied first because deleting a child changes the list. Destroying the
        // old ArrowGroup also removes it as an event filter.
        const QObjectList children = member->children();
        for (QObject* child : children) {
            if (dynamic_cast<ArrowGroup*>(child))
                delete child;
        }
    }
    new ArrowGroup(members, columns);
}

} // namespace pigmo::ui

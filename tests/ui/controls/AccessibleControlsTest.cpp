/*
 * Checks, through Qt's accessibility API, what a screen reader sees of the program's controls.
 * Segmented pickers and tab bars appear as page tab lists, swatches and symbol buttons as buttons
 * or pictures, and painted cells as a list, and the ui helpers give plain widgets a role, state or
 * announcement. Each test asks QAccessible for a widget's interface and walks its children,
 * reading role, name, state and rectangle and driving the press action. Several tests call
 * ui::installAccessibleControls first, so the queried interfaces are the program's own. Some show
 * the widget first because screen rectangles and focus need a shown window.
 */
#include "ui/controls/AccessibleControls.h"

#include "ui/controls/ColorSwatch.h"
#include "ui/controls/SegmentedPicker.h"
#include "ui/controls/SymbolView.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <memory>

using namespace pigmo;

namespace {

// The three segment values in picker order, so libraries[1] is the picker's segment 1.
const QStringList libraries{QStringLiteral("Lucide"), QStringLiteral("Symbols"), QStringLiteral("Emojis")};

// Builds a picker bound to the caller's string, so a press writes straight into it. Every segment
// is 60 by 24 and paints nothing, and the last lambda names it as the library plus " icons", which
// the first test reads back as the segment's accessible name.
std::unique_ptr<SegmentedPicker<QString>> makePicker(QString& selected)
{
    return std::make_unique<SegmentedPicker<QString>>(
        Binding<QString>::of(selected), libraries, [](const QString&) { return QSize(60, 24); },
        [](QPainter&, const QRectF&, const QString&, double) {},
        [](const QString& library) { return library + QStringLiteral(" icons"); });
}

// Returns the picker's segment interface at an index, or null when Qt gives the picker no
// interface at all.
QAccessibleInterface* segment(SegmentedPickerBase& picker, int index)
{
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(&picker);
    return bar ? bar->child(index) : nullptr;
}

} // namespace

TEST(AccessibleControlsTest, APickerIsAPageTabListOfNamedSegmentsThatArePressedThroughTheirAction)
{
    // Starts on the middle segment so the loop can tell the selected one from the two others.
    QString selected = libraries[1];
    const auto picker = makePicker(selected);
    picker->show();
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(picker.get());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->role(), QAccessible::PageTabList);
    ASSERT_EQ(bar->childCount(), 3);
    for (int index = 0; index < 3; ++index) {
        QAccessibleInterface* tab = bar->child(index);
        ASSERT_TRUE(tab && tab->isValid());
        EXPECT_EQ(tab, bar->child(index)) << "asked again, the same segment";
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), libraries[index] + QStringLiteral(" icons"));
        EXPECT_EQ(tab->state().selected, index == 1) << index;
        EXPECT_TRUE(tab->state().selectable);
        EXPECT_EQ(tab->parent(), bar);
        EXPECT_EQ(bar->indexOfChild(tab), index);
        // A segment's accessible rect is its widget-local segmentRect moved to screen coordinates
        // with mapToGlobal.
        const QRect area = picker->segmentRect(index);
        EXPECT_EQ(tab->rect(), QRect(picker->mapToGlobal(area.topLeft()), area.size()));
        // Hit testing at the centre of that screen rect must find the same cached segment object,
        // so childAt also works in screen coordinates.
        EXPECT_EQ(bar->childAt(tab->rect().center().x(), tab->rect().center().y()), tab);
        ASSERT_TRUE(tab->actionInterface());
        EXPECT_EQ(tab->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    }

    // Pressing through the action writes libraries[2] into the bound string and moves the selected
    // state from segment 1 to segment 2.
    bar->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(selected, libraries[2]);
    EXPECT_TRUE(bar->child(2)->state().selected);
    EXPECT_FALSE(bar->child(1)->state().selected);
    EXPECT_EQ(bar->focusChild(), nullptr) << "the picker has no focus";
    // setFocus can fail when the test window is not active, so the focus checks run only if focus
    // arrived; the focused segment is then the selected one.
    picker->setFocus();
    if (picker->hasFocus()) {
        EXPECT_EQ(bar->focusChild(), bar->child(2));
        EXPECT_TRUE(bar->child(2)->state().focused);
    }

    // A disabled picker must ignore the press action, leaving the bound string at the last chosen
    // value.
    picker->setEnabled(false);
    bar->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(selected, libraries[2]) << "a disabled picker takes no press";
}

TEST(AccessibleControlsTest, TheSegmentsGoWithTheirPicker)
{
    QString selected = libraries[0];
    auto picker = makePicker(selected);
    // The ids, not the pointers, are kept, so that after the picker is destroyed the test can ask
    // QAccessible whether each segment is still registered.
    QList<QAccessible::Id> segments;
    for (int index = 0; index < 3; ++index)
        segments.append(QAccessible::uniqueId(segment(*picker, index)));
    for (const QAccessible::Id id : segments)
        ASSERT_TRUE(QAccessible::accessibleInterface(id));
    // Destroying the picker must unregister every segment interface it created, so none of the ids
    // resolves afterwards.
    picker.reset();
    for (const QAccessible::Id id : segments)
        EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr) << "no segment is left to answer for a gone picker";
}

TEST(AccessibleControlsTest, ATabBarIsAPageTabListOfTabButtonsSelectedWhileChecked)
{
    TabBar bar;
    auto* row = new QHBoxLayout(&bar);
    TabButton* tabs[2] = {new TabButton, new TabButton};
    for (TabButton* tab : tabs) {
        // Fixed sizes give each button its own area in the bar; the bar's children follow the
        // layout order, so child 0 is tabs[0].
        tab->setFixedSize(80, 30);
        row->addWidget(tab);
    }
    tabs[0]->setAccessibleName(QStringLiteral("All changes"));
    // Only the first tab starts checked, and the selected state mirrors the checked state.
    tabs[0]->setChecked(true);
    bar.show();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    ASSERT_EQ(list->childCount(), 2);
    QAccessibleInterface* first = list->child(0);
    QAccessibleInterface* second = list->child(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->role(), QAccessible::PageTab);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("All changes"));
    EXPECT_TRUE(first->state().selected);
    EXPECT_FALSE(second->state().selected);
    ASSERT_TRUE(second->actionInterface());
    EXPECT_EQ(second->actionInterface()->actionNames().value(0), QAccessibleActionInterface::pressAction());
    // Pressing the second tab checks it and unchecks the first, so the widget's checked state
    // follows the accessible action and one tab stays current.
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(second->state().selected);
    EXPECT_FALSE(first->state().selected) << "one tab is current at a time";
    EXPECT_TRUE(tabs[1]->isChecked());
}

TEST(AccessibleControlsTest, ASwatchOrSymbolThatTakesNeitherFocusNorClicksIsAPicture)
{
    // The plain swatch and the clear button keep their default focus and clicks, so they stay
    // buttons. The decorative swatch becomes a picture, and so does the magnifier, which takes no
    // focus and lets mouse events through.
    ColorSwatch swatch(ColorSwatch::Shape::circle, 20);
    ColorSwatch decorative(ColorSwatch::Shape::roundedSquare, 20);
    decorative.setDecorative();
    SymbolButton clear(QStringLiteral("xmark.circle.fill"), 16, 14);
    SymbolButton glass(QStringLiteral("magnifyingglass"), 16, 14);
    glass.setFocusPolicy(Qt::NoFocus);
    glass.setAttribute(Qt::WA_TransparentForMouseEvents);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&swatch)->role(), QAccessible::Button);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&clear)->role(), QAccessible::Button);
    for (QWidget* picture : {static_cast<QWidget*>(&decorative), static_cast<QWidget*>(&glass)}) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(picture);
        EXPECT_EQ(element->role(), QAccessible::Graphic);
        EXPECT_FALSE(element->state().focusable);
        // An absent action interface counts as zero actions, so a picture passes either way.
        EXPECT_EQ(element->actionInterface() ? element->actionInterface()->actionNames().size() : 0, 0);
    }
}

namespace {

// A painted grid of three named cells, the second one chosen.
class ThreeCells : public QWidget, public ui::AccessibleCells {
public:
    int accessibleCellCount() const override { return count; }
    QString accessibleCellName(int index) const override { return QStringLiteral("cell %1").arg(index); }
    // Cells sit side by side, 20 wide, so cell 2 is (40, 0, 20, 20); the test resizes the widget
    // to 60 by 20 to hold all three.
    QRect accessibleCellRect(int index) const override { return {index * 20, 0, 20, 20}; }
    bool isAccessibleCellSelected(int index) const override { return index == 1; }
    // Returns the field, so the test decides which cell counts as focused, apart from the selected
    // cell 1.
    int accessibleCurrentCell() const override { return current; }
    void pressAccessibleCell(int index) override { pressed = index; }

    // Public and read through the interface on each call, so lowering it after a cell interface
    // exists makes that cell vanish.
    int count = 3;
    int current = 2;
    // Stays -1 until the press action hands pressAccessibleCell an index.
    int pressed = -1;
};

} // namespace

// Qt's own scroll area reads past the end of its list for an index past its last child, which a screen
// reader asks for with a count read a moment before a scroll bar hid.
TEST(AccessibleControlsTest, AScrollAreaAnswersNothingForAChildPastItsLast)
{
    // Installs the program's interfaces before the scroll area is made, so the queried interface
    // is the one under test.
    ui::installAccessibleControls();
    QScrollArea area;
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area.setWidget(new QWidget);
    area.resize(200, 100);
    area.show();
    QAccessibleInterface* scroll = QAccessible::queryAccessibleInterface(&area);
    ASSERT_TRUE(scroll);
    ASSERT_EQ(scroll->childCount(), 2) << "the viewport and the vertical scroll bar";
    EXPECT_EQ(scroll->child(0)->object(), area.viewport());
    EXPECT_EQ(scroll->indexOfChild(scroll->child(1)), 1);
    // Hiding the scroll bar drops the child count to 1 while the interface stays, so index 1 is
    // now past the last child, like a stale count.
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const int index : {1, 2, 100, -1})
        EXPECT_EQ(scroll->child(index), nullptr) << index;
    EXPECT_EQ(scroll->childCount(), 1);
}

TEST(AccessibleControlsTest, PaintedCellsAreAListOfNamedItemsSelectedFocusedAndPressed)
{
    ui::installAccessibleControls();
    ThreeCells cells;
    cells.resize(60, 20);
    cells.show();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&cells);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 3);
    for (int index = 0; index < 3; ++index) {
        QAccessibleInterface* cell = list->child(index);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->role(), QAccessible::ListItem);
        EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("cell %1").arg(index));
        EXPECT_EQ(cell->state().selected, index == 1);
        EXPECT_FALSE(cell->state().focused) << "the grid has no focus";
        EXPECT_EQ(list->indexOfChild(cell), index);
    }
    EXPECT_EQ(list->child(3), nullptr);
    // Focus is checked only when it arrives; the focused item is the one accessibleCurrentCell
    // names, cell 2, not the selected cell 1.
    cells.setFocus();
    if (cells.hasFocus()) {
        EXPECT_EQ(list->focusChild(), list->child(2));
        EXPECT_TRUE(list->child(2)->state().focused);
    }
    // The press action forwards the item's index, 0, to pressAccessibleCell.
    list->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(cells.pressed, 0);

    // The interface for cell 2 is taken before the count drops to 2, so it then stands for a cell
    // that no longer exists.
    QAccessibleInterface* last = list->child(2);
    cells.count = 2;
    EXPECT_FALSE(last->isValid()) << "a cell that went answers nothing";
    EXPECT_EQ(list->indexOfChild(last), -1);
}

// (That a name set again to itself sends no event is seen through the real bus: ProgramTest.)
TEST(AccessibleControlsTest, AViewGivesAWidgetTheRoleAndStatesQtsOwnInterfaceLacks)
{
    ui::installAccessibleControls();
    QWidget row;
    // Role and states are given before any interface is queried. setAccessibleChecked is called
    // twice on the button, and only the last value, true, must show.
    ui::setAccessibleRole(row, QAccessible::ListItem);
    QPushButton page;
    ui::setAccessibleChecked(page, false);
    ui::setAccessibleSelected(row, true);
    ui::setAccessibleChecked(page, true);

    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(&row);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_TRUE(item->state().selectable && item->state().selected);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(&page);
    // A checked state given this way keeps Qt's Button role and press action, and pressing emits
    // clicked exactly once.
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_TRUE(button->state().checkable && button->state().checked);
    ASSERT_TRUE(button->actionInterface());
    int clicks = 0;
    QObject::connect(&page, &QPushButton::clicked, [&clicks] { ++clicks; });
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);
}

TEST(AccessibleControlsTest, AnAnnouncementIsANotificationThatAppearsWithTheText)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // No announcer exists before the first announcement.
    EXPECT_EQ(ui::announcerOf(window), nullptr);
    ui::installAccessibleControls();
    // The first announcement creates the window's announcer, shows it and names it with the text.
    ui::announce(window, QStringLiteral("3 icons changed"));
    QWidget* announcer = ui::announcerOf(window);
    ASSERT_TRUE(announcer);
    QAccessibleInterface* notification = QAccessible::queryAccessibleInterface(announcer);
    EXPECT_EQ(notification->role(), QAccessible::Notification);
    EXPECT_EQ(notification->text(QAccessible::Name), QStringLiteral("3 icons changed"));
    EXPECT_TRUE(announcer->isVisible());
    // A second announcement reuses the same widget and interface and only replaces the name.
    ui::announce(window, QStringLiteral("1 icon changed"));
    EXPECT_EQ(ui::announcerOf(window), announcer) << "one per window";
    EXPECT_EQ(notification->text(QAccessible::Name), QStringLiteral("1 icon changed"));
    // The announcer stays out of the Tab chain and lets clicks pass through to what is under it.
    EXPECT_FALSE(announcer->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(announcer->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// Qt makes a widget's interface as soon as the widget is made with a parent: a state given after that still
// takes effect.
TEST(AccessibleControlsTest, AStateGivenAfterQtMadeTheInterfaceTakesEffect)
{
    ui::installAccessibleControls();
    QWidget menu;
    auto* entry = new QPushButton(QStringLiteral("Dark"), &menu);
    // Querying here makes Qt create the entry's interface before the state is given.
    ASSERT_TRUE(QAccessible::queryAccessibleInterface(entry));
    ui::setAccessibleChecked(*entry, true);
    QAccessibleInterface* checkable = QAccessible::queryAccessibleInterface(entry);
    EXPECT_TRUE(checkable->state().checkable && checkable->state().checked);
}

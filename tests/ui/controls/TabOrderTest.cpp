#include "ui/controls/TabOrder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <string>

using namespace pigmo;

namespace {

// The names of the widgets Tab reaches from `first`, in order, once round.
std::string tabRound(QWidget& window, QWidget* first)
{
    QStringList names;
    first->setFocus(Qt::TabFocusReason);
    for (int step = 0; step < 40; ++step) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || (step > 0 && focus == first))
            break;
        names.append(focus->objectName());
        QTest::keyClick(&window, Qt::Key_Tab);
    }
    return names.join(u',').toStdString();
}

QPushButton* button(const char* name)
{
    auto* made = new QPushButton(QString::fromLatin1(name));
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

} // namespace

// A column of rows beside a pane, made in an order unlike the reading one (the pane first, a row added
// last), is read column by column, each top to bottom and left to right.
TEST(TabOrderTest, TabFollowsTheLayoutsNotTheOrderTheWidgetsWereMade)
{
    QWidget window;
    auto* columns = new QHBoxLayout(&window);
    auto* left = new QWidget;
    auto* right = new QWidget;
    auto* pane = new QVBoxLayout(right);
    pane->addWidget(button("pane top"));
    pane->addWidget(button("pane bottom"));
    auto* rows = new QGridLayout(left);
    QPushButton* late = button("row 2 0");
    rows->addWidget(button("row 1 1"), 1, 1);
    rows->addWidget(button("row 0 0"), 0, 0);
    rows->addWidget(button("row 1 0"), 1, 0);
    columns->addWidget(left);
    columns->addWidget(right);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    rows->addWidget(late, 2, 0); // a row added later, shown once the event loop runs
    QApplication::processEvents();
    ui::orderTabsAsRead(window);
    EXPECT_EQ(tabRound(window, window.findChild<QWidget*>(QStringLiteral("row 0 0"))),
              "row 0 0,row 1 0,row 1 1,row 2 0,pane top,pane bottom");
}

TEST(TabOrderTest, AnArrowGroupIsOneTabStopMovedThroughByTheArrows)
{
    QWidget window;
    auto* stack = new QVBoxLayout(&window);
    QPushButton* before = button("before");
    stack->addWidget(before);
    auto* grid = new QGridLayout;
    QList<QWidget*> swatches;
    for (int i = 0; i < 6; ++i) {
        swatches.append(button(QStringLiteral("swatch %1").arg(i).toLatin1().constData()));
        grid->addWidget(swatches.last(), i / 3, i % 3);
    }
    stack->addLayout(grid);
    stack->addWidget(button("after"));
    ui::makeArrowGroup(swatches, 3);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ui::orderTabsAsRead(window);
    EXPECT_EQ(tabRound(window, before), "before,swatch 0,after");

    swatches[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(swatches[0], Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), swatches[1]);
    QTest::keyClick(swatches[1], Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), swatches[4]);
    QTest::keyClick(swatches[4], Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), swatches[4]) << "no row below";
    QTest::keyClick(swatches[4], Qt::Key_End);
    EXPECT_EQ(QApplication::focusWidget(), swatches[5]);
    QTest::keyClick(swatches[5], Qt::Key_Home);
    EXPECT_EQ(QApplication::focusWidget(), swatches[0]);
    QTest::keyClick(swatches[0], Qt::Key_Right);
    // Tab leaves the group and comes back to the member last moved to.
    ui::orderTabsAsRead(window);
    EXPECT_EQ(tabRound(window, before), "before,swatch 1,after");
}

/*
 * Checks how ProgramStyle draws the menu bar. When Alt brings the keyboard to the bar, its first
 * entry is painted in the palette's highlight colour, and after Escape it is not. The check counts
 * highlight-coloured pixels inside that entry's rectangle in an image grabbed from the bar.
 */
#include "ui/controls/ProgramStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

using namespace pigmo;

// Alt takes the keyboard to the menu bar: its first entry shows highlighted, as when its menu is open, and the
// highlight goes when the keyboard leaves the bar.
TEST(ProgramStyleTest, TheMenuBarEntryTheKeyboardIsOnIsHighlighted)
{
    // Declared before the window so it is destroyed after it; the bar, owned by the window through
    // setMenuBar, goes first.
    ui::ProgramStyle style;
    QMainWindow window;
    auto* bar = new QMenuBar;
    bar->setStyle(&style);
    bar->addMenu(QStringLiteral("Pigmo"))->addAction(QStringLiteral("Quit"));
    bar->addMenu(QStringLiteral("Edit"))->addAction(QStringLiteral("Copy"));
    window.setMenuBar(bar);
    auto* field = new QLineEdit;
    window.setCentralWidget(field);
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The keyboard starts in the field so that Escape has a widget to return it to.
    field->setFocus();
    const QRect first = bar->actionGeometry(bar->actions().first());
    const auto highlighted = [&] {
        const QImage shown = bar->grab().toImage();
        const QColor highlight = bar->palette().color(QPalette::Highlight);
        int pixels = 0;
        for (int y = first.top(); y <= first.bottom(); ++y) {
            for (int x = first.left(); x <= first.right(); ++x)
                pixels += shown.pixelColor(x, y) == highlight ? 1 : 0;
        }
        // More than a third of the entry's pixels must be highlight-coloured; a 40 by 20 entry,
        // for example, needs over 266.
        return pixels > first.width() * first.height() / 3;
    };
    EXPECT_FALSE(highlighted());

    // A press carrying the Alt modifier followed by a bare release is what pressing Alt on its own
    // produces.
    QTest::keyPress(field, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(field, Qt::Key_Alt);
    ASSERT_EQ(bar->activeAction(), bar->actions().first()) << "Alt reaches the bar";
    EXPECT_TRUE(highlighted());

    QTest::keyClick(bar, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), field) << "Escape gives the keyboard back";
    EXPECT_FALSE(highlighted());
}

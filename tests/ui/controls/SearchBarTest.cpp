/*
 * Checks the search bar bound to a QString query. Typing writes the query, and the clear button
 * shows only while there is text; pressing it empties both query and field. The placeholder is
 * looked up by its localization key, falling back to the key itself. Clearing by the keyboard
 * keeps the focus in the field.
 */
#include "ui/controls/SearchBar.h"

#include "services/LocalizationManager.h"
#include "ui/controls/ColorSwatch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace pigmo;

TEST(SearchBarTest, TheClearButtonComesWithTheFirstCharacterAndEmptiesTheQuery)
{
    QString query;
    LocalizationManager localization{QStringList{QStringLiteral("en")}};
    SearchBar bar(Binding<QString>::of(query), QStringLiteral("search"), localization);
    bar.show();
    // With an empty query the clear button stays hidden.
    EXPECT_FALSE(bar.clearButton()->isVisible());
    bar.field()->setFocus();
    QTest::keyClicks(bar.field(), QStringLiteral("f"));
    EXPECT_EQ(query, QStringLiteral("f"));
    EXPECT_TRUE(bar.clearButton()->isVisible());
    // keyClicks appends to the field's text, so "f" then "older" gives "folder".
    QTest::keyClicks(bar.field(), QStringLiteral("older"));
    EXPECT_EQ(query, QStringLiteral("folder"));
    QTest::mouseClick(bar.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(query.isEmpty());
    EXPECT_TRUE(bar.field()->text().isEmpty());
    EXPECT_FALSE(bar.clearButton()->isVisible());
}

TEST(SearchBarTest, ThePlaceholderIsTheKeysTextOrTheKeyItself)
{
    QString query;
    LocalizationManager localization{QStringList{QStringLiteral("fr")}};
    // French is made current, so the known key resolves to its French text and the unknown key
    // falls back to itself.
    localization.setCurrentLanguage(QStringLiteral("fr"));
    SearchBar known(Binding<QString>::of(query), QStringLiteral("search"), localization);
    EXPECT_EQ(known.field()->placeholderText(), QStringLiteral("Rechercher"));
    SearchBar missing(Binding<QString>::of(query), QStringLiteral("no_such_key"), localization);
    EXPECT_EQ(missing.field()->placeholderText(), QStringLiteral("no_such_key"));
}

// The clear button hides once pressed: its focus goes to the field, not to whatever follows the bar.
TEST(SearchBarTest, ClearingByTheKeyboardLeavesTheFocusInTheField)
{
    QString query = QStringLiteral("folder");
    LocalizationManager localization{QStringList{QStringLiteral("en")}};
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* bar = new SearchBar(Binding<QString>::of(query), QStringLiteral("search"), localization);
    column->addWidget(bar);
    // Gives the focus somewhere else to go if the hidden button passed it on by tab order.
    column->addWidget(new QLineEdit); // what follows the bar
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Brings the bar in line with the already filled query before the clear button is focused.
    bar->refresh();
    bar->clearButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bar->clearButton(), Qt::Key_Space);
    EXPECT_TRUE(query.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), bar->field());
}

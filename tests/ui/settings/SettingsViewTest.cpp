/*
 * Exercises the settings page against the test managers from SettingsFixture: menus for theme,
 * display mode, language, folder languages and icon library, the layout of the centred column, and
 * the static helpers for flags, summaries and the version. A row's menu opens from a click or a
 * key press on its button. Picking an option writes the value to Preferences, updates the matching
 * manager, and closes the menu, except for the folder-languages menu, which stays open. The
 * fixture's managers record side effects, such as applied palettes, tray visibility and index
 * rebuilds, so tests clear or zero them before acting and read them afterwards.
 */
#include "ui/settings/SettingsView.h"

#include "base/Executors.h"
#include "storage/ColorizationHistoryStore.h"
#include "storage/Preferences.h"
#include "ui/controls/LocalizedText.h"
#include "ui/history/HistoryView.h"
#include "ui/settings/SettingsFixture.h"
#include "ui/settings/SettingsMenu.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

using namespace pigmo;

namespace {

// managers is declared before view so it exists when view is built from its services.
class SettingsViewTest : public ::testing::Test {
protected:
    test::SettingsManagers managers;
    SettingsView view{managers.services()};

    void SetUp() override
    {
        view.resize(700, 560);
        view.show();
    }

    // Opens a row's menu with a click on its button, as the user does.
    SettingsMenuPopup* openMenu(SettingsMenuRow* row)
    {
        QTest::mouseClick(row->menuButton(), Qt::LeftButton);
        return row->menu();
    }

    static QStringList labelTexts(QWidget* widget)
    {
        QStringList texts;
        for (const QLabel* label : widget->findChildren<QLabel*>())
            texts.append(label->text());
        return texts;
    }
};

TEST_F(SettingsViewTest, TheThemeMenuStoresAppliesAndClosesEvenForTheCurrentTheme)
{
    SettingsMenuPopup* menu = openMenu(view.themeRow());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->options().size(), 3);
    EXPECT_EQ(menu->width(), SettingsMenuPopup::menuWidth);
    // The list is cleared so only the palettes applied by this choice are counted; each
    // application appends one bool.
    managers.appliedPalettes.clear();
    QTest::mouseClick(menu->options()[1], Qt::LeftButton); // dark
    EXPECT_EQ(managers.appearance.currentTheme(), AppTheme::dark);
    EXPECT_EQ(Preferences::value(prefs::selectedTheme), QStringLiteral("dark"));
    EXPECT_EQ(managers.appliedPalettes, QList<bool>{true});
    EXPECT_FALSE(view.themeRow()->isMenuPresented());
    EXPECT_TRUE(labelTexts(view.themeRow()->menuButton()).contains(QStringLiteral("Dark")));

    menu = openMenu(view.themeRow());
    // Choosing the theme that is already current still applies it again and closes the menu, so
    // the list grows to two entries.
    QTest::mouseClick(menu->options()[1], Qt::LeftButton); // dark again: applied again
    EXPECT_EQ(managers.appliedPalettes, (QList<bool>{true, true}));
    EXPECT_FALSE(view.themeRow()->isMenuPresented());
}

TEST_F(SettingsViewTest, TheDisplayModeIsStoredAndTheTrayFollowsAtOnce)
{
    managers.trayShown.clear();
    // Options are ordered tray only, dock, both; their stored values are "menu_bar", "dock" and
    // "menu_bar_dock".
    QTest::mouseClick(openMenu(view.displayRow())->options()[1], Qt::LeftButton); // dock
    EXPECT_EQ(Preferences::value(prefs::appDisplayMode), QStringLiteral("dock"));
    EXPECT_EQ(managers.trayShown.last(), false);
    // Dock alone hides the tray and uses the regular policy. Tray only uses accessory, and both
    // keeps the tray with the regular policy.
    EXPECT_EQ(managers.displayMode.activationPolicy(), ActivationPolicy::regular);

    QTest::mouseClick(openMenu(view.displayRow())->options()[0], Qt::LeftButton); // tray only
    EXPECT_EQ(Preferences::value(prefs::appDisplayMode), QStringLiteral("menu_bar"));
    EXPECT_EQ(managers.trayShown.last(), true);
    EXPECT_EQ(managers.displayMode.activationPolicy(), ActivationPolicy::accessory);

    QTest::mouseClick(openMenu(view.displayRow())->options()[2], Qt::LeftButton); // both
    EXPECT_EQ(Preferences::value(prefs::appDisplayMode), QStringLiteral("menu_bar_dock"));
    EXPECT_EQ(managers.trayShown.last(), true);
    EXPECT_EQ(managers.displayMode.activationPolicy(), ActivationPolicy::regular);
    EXPECT_FALSE(view.displayRow()->isMenuPresented());
}

TEST_F(SettingsViewTest, ALanguageChoiceIsStoredAndRelabelsEveryOpenView)
{
    Executors executors;
    ColorizationHistoryStore store;
    // The history view shares managers.localization with the settings view, so one language choice
    // must relabel both.
    HistoryView history(store, managers.localization, executors);
    history.show();
    const auto titles = [](QWidget* widget) {
        QStringList texts;
        for (const LocalizedText* text : widget->findChildren<LocalizedText*>())
            texts.append(text->text());
        return texts;
    };
    EXPECT_TRUE(titles(&view).contains(QStringLiteral("Appearance")));
    EXPECT_TRUE(titles(history.tabButton(HistoryView::Tab::chronological)).contains(QStringLiteral("All changes")));

    SettingsMenuPopup* menu = openMenu(view.languageRow());
    // The language menu lists every supported language, and entry 3 is German in its own name.
    ASSERT_EQ(menu->options().size(), LocalizationManager::supportedLanguages().size());
    EXPECT_TRUE(menu->options()[3]->accessibleName().contains(QStringLiteral("Deutsch")));
    QTest::mouseClick(menu->options()[3], Qt::LeftButton); // Deutsch
    // The choice is stored as the code "de". The row's button then shows the flag and the native
    // name, and old English titles are gone.
    EXPECT_EQ(Preferences::value(prefs::appLanguage), QStringLiteral("de"));
    EXPECT_TRUE(titles(&view).contains(QStringLiteral("Erscheinungsbild")));
    EXPECT_FALSE(titles(&view).contains(QStringLiteral("Appearance")));
    EXPECT_TRUE(titles(history.tabButton(HistoryView::Tab::chronological)).contains(QStringLiteral("Alle Änderungen")));
    const QStringList label = labelTexts(view.languageRow()->menuButton());
    EXPECT_TRUE(label.contains(SettingsView::flagEmoji(QStringLiteral("de"))));
    EXPECT_TRUE(label.contains(QStringLiteral("Deutsch")));
}

TEST_F(SettingsViewTest, FolderLanguagesStayOpenAndRebuildTheIndexOnceWhenTheMenuCloses)
{
    managers.folderLanguages.setSelectedLanguages({QStringLiteral("en")});
    managers.folderLanguages.commitChanges();
    managers.indexRebuilds = 0;

    SettingsMenuPopup* menu = openMenu(view.folderLanguagesRow());
    // English is the only selected language, and clicking it leaves it selected, so the selection
    // never becomes empty from this menu.
    QTest::mouseClick(menu->options()[0], Qt::LeftButton); // English, the last one: stays
    EXPECT_EQ(managers.folderLanguages.selectedLanguages(), QSet<QString>{QStringLiteral("en")});
    QTest::mouseClick(menu->options()[1], Qt::LeftButton); // Français
    QTest::mouseClick(menu->options()[3], Qt::LeftButton); // Deutsch
    EXPECT_TRUE(view.folderLanguagesRow()->isMenuPresented());
    // Each toggle is stored at once (three languages now), and the button shows the first one plus
    // a count, but the index is not rebuilt yet.
    EXPECT_EQ(Preferences::value(prefs::folderLanguages).size(), 3);
    EXPECT_TRUE(labelTexts(view.folderLanguagesRow()->menuButton()).contains(QStringLiteral("English +2")));
    EXPECT_EQ(managers.indexRebuilds, 0);
    menu->close();
    // Closing the menu rebuilds the index exactly once for all the toggles made while it was open.
    EXPECT_EQ(managers.indexRebuilds, 1);
    EXPECT_FALSE(view.folderLanguagesRow()->isMenuPresented());

    // On and off again within one visit: no net change, no rebuild.
    menu = openMenu(view.folderLanguagesRow());
    QTest::mouseClick(menu->options()[2], Qt::LeftButton);
    // Toggling the same entry on and off leaves the set unchanged, so closing, here by clicking
    // the button, triggers no rebuild.
    QTest::mouseClick(menu->options()[2], Qt::LeftButton);
    QTest::mouseClick(view.folderLanguagesRow()->menuButton(), Qt::LeftButton); // the label closes it too
    EXPECT_FALSE(view.folderLanguagesRow()->isMenuPresented());
    EXPECT_EQ(managers.indexRebuilds, 1);
}

TEST_F(SettingsViewTest, TheIconLibraryMenuStoresItsRawValue)
{
    QTest::mouseClick(openMenu(view.iconStyleRow())->options()[1], Qt::LeftButton);
    EXPECT_EQ(managers.iconStyle.preferredLibrary(), IconLibrary::emoji);
    // The preference holds the library's raw value: option 1 stores "emoji" and option 0 stores
    // "lucide".
    EXPECT_EQ(Preferences::value(prefs::preferredIconLibrary), QStringLiteral("emoji"));
    EXPECT_FALSE(view.iconStyleRow()->isMenuPresented());
    QTest::mouseClick(openMenu(view.iconStyleRow())->options()[0], Qt::LeftButton);
    EXPECT_EQ(Preferences::value(prefs::preferredIconLibrary), QStringLiteral("lucide"));
}

TEST_F(SettingsViewTest, TheColumnIsAtMostItsWidthAndCentredAndTheVersionShows)
{
    QApplication::processEvents();
    const QWidget* column = view.themeRow()->parentWidget();
    EXPECT_LE(column->width(), SettingsView::columnWidth);
    const int left = column->mapTo(view.scrollArea()->widget(), QPoint()).x();
    // The margins left and right of the column must match within one pixel, which allows for an
    // odd leftover width when it is centred.
    EXPECT_NEAR(left, view.scrollArea()->widget()->width() - left - column->width(), 1);
    EXPECT_TRUE(view.versionLabel()->text().startsWith(u'v'));
}

TEST(SettingsViewFunctionsTest, FlagsAreExactCodesOnly)
{
    // A regional code gets its region's flag and a bare language gets the flag of the language's
    // default region.
    EXPECT_EQ(SettingsView::flagEmoji(QStringLiteral("pt-BR")), QStringLiteral("🇧🇷"));
    EXPECT_EQ(SettingsView::flagEmoji(QStringLiteral("pt")), QStringLiteral("🇵🇹"));
    EXPECT_EQ(SettingsView::flagEmoji(QStringLiteral("en")), QStringLiteral("🇺🇸"));
    EXPECT_EQ(SettingsView::flagEmoji(QStringLiteral("zh-Hant")), QStringLiteral("🇹🇼"));
    // Matching is exact and case-sensitive: "EN" and an unknown code both give an empty string.
    EXPECT_EQ(SettingsView::flagEmoji(QStringLiteral("EN")), QString());
    EXPECT_EQ(SettingsView::flagEmoji(QStringLiteral("xx")), QString());
}

TEST(SettingsViewFunctionsTest, TheSummaryFollowsTheListsOrderNotTheSelections)
{
    LocalizationManager localization{QStringList{QStringLiteral("en")}};
    localization.setCurrentLanguage(QStringLiteral("en"));
    // Codes not in the supported list are ignored, so "xx" alone counts as none, and the word
    // "None" follows the interface language.
    EXPECT_EQ(SettingsView::folderLanguagesSummary({}, localization), QStringLiteral("None"));
    EXPECT_EQ(SettingsView::folderLanguagesSummary({QStringLiteral("xx")}, localization), QStringLiteral("None"));
    EXPECT_EQ(SettingsView::folderLanguagesSummary({QStringLiteral("en")}, localization), QStringLiteral("English"));
    // Names follow the order of the supported-languages list, not the order of the argument, so
    // "en" comes first.
    EXPECT_EQ(SettingsView::folderLanguagesSummary({QStringLiteral("fr"), QStringLiteral("en")}, localization),
              QStringLiteral("English, Français"));
    EXPECT_EQ(SettingsView::folderLanguagesSummary({QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("en")},
                                                   localization),
              QStringLiteral("English +2"));
    localization.setCurrentLanguage(QStringLiteral("de"));
    EXPECT_EQ(SettingsView::folderLanguagesSummary({}, localization), QStringLiteral("Keine"));
}

TEST(SettingsViewFunctionsTest, TheVersionIsPrefixedOnlyWhenThereIsOne)
{
    EXPECT_EQ(SettingsView::appVersion(QStringLiteral("2.1")), QStringLiteral("v2.1"));
    // An empty version gives empty text, not a bare "v".
    EXPECT_EQ(SettingsView::appVersion(QString()), QString());
}

} // namespace

namespace {

TEST_F(SettingsViewTest, MenusAreUsableFromTheKeyboard)
{
    view.displayRow()->menuButton()->setFocus(Qt::TabFocusReason);
    // Space on the focused button opens the menu, the same as a click.
    QTest::keyClick(view.displayRow()->menuButton(), Qt::Key_Space);
    SettingsMenuPopup* menu = view.displayRow()->menu();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Down);
    // Down moves from the first entry to the second, and Return picks it, storing dock and closing
    // the menu.
    QTest::keyClick(menu, Qt::Key_Return); // the second entry: the taskbar alone
    EXPECT_EQ(managers.displayMode.displayMode(), AppDisplayMode::dock);
    EXPECT_FALSE(view.displayRow()->isMenuPresented());

    QTest::keyClick(view.displayRow()->menuButton(), Qt::Key_Space);
    ASSERT_TRUE(view.displayRow()->isMenuPresented());
    QTest::keyClick(view.displayRow()->menu(), Qt::Key_Escape);
    EXPECT_FALSE(view.displayRow()->isMenuPresented());
    // Escape closes the menu without changing the display mode.
    EXPECT_EQ(managers.displayMode.displayMode(), AppDisplayMode::dock);
}

} // namespace

// A row reads its title and the value it shows; a menu's entries read checked as their checkmark shows, one
// in a menu of one choice, every selected one in the folder languages.
TEST_F(SettingsViewTest, RowsSayTheirValueAndMenuEntriesTheirCheckedState)
{
    managers.folderLanguages.setSelectedLanguages({QStringLiteral("en")});
    managers.folderLanguages.commitChanges();
    // An entry counts as checked only if it is both checkable and checked, as its accessible
    // interface reports.
    const auto checked = [](QWidget* option) {
        const QAccessible::State state = QAccessible::queryAccessibleInterface(option)->state();
        return state.checkable && state.checked;
    };
    SettingsMenuPopup* menu = openMenu(view.themeRow());
    QTest::mouseClick(menu->options()[1], Qt::LeftButton); // dark
    // The button's accessible description is the value it shows, here "Dark".
    EXPECT_EQ(view.themeRow()->menuButton()->accessibleDescription(), QStringLiteral("Dark"));
    menu = openMenu(view.themeRow());
    const QList<PlainButton*> themes = menu->options();
    // Exactly one theme entry reads as checked: the current one.
    EXPECT_EQ(std::count_if(themes.cbegin(), themes.cend(), checked), 1);
    EXPECT_TRUE(checked(menu->options()[1]));
    menu->close();

    menu = openMenu(view.folderLanguagesRow());
    EXPECT_TRUE(checked(menu->options()[0]));
    EXPECT_FALSE(checked(menu->options()[1]));
    QTest::mouseClick(menu->options()[1], Qt::LeftButton); // Français, the menu stays open
    EXPECT_TRUE(checked(menu->options()[1]));
    menu->close();
    // After adding Français, both checked entries read as checked, and the description lists them
    // in the supported-list order.
    EXPECT_EQ(view.folderLanguagesRow()->menuButton()->accessibleDescription(), QStringLiteral("English, Français"));
}

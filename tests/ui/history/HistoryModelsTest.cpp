/*
 * Checks the history models without a view: how displayPath shortens the home, how historyDateText
 * formats dates per language, how HistoryLogModel keys its rows over a store's chronological log,
 * and how FolderStylesModel groups the current styles. Each log test fills the store with
 * test::writeLog and calls loadChronologicalLog before building the model over it. Later changes
 * go through record, which the models follow at once. Signal spies confirm that an append is one
 * row insertion at the top and not a reset, and that a language change emits dataChanged.
 */
#include "ui/history/HistoryModels.h"

#include "ui/history/HistoryFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pigmo;

TEST(HistoryModelsTest, TheHomeIsShortenedOnlyAtAPathBoundary)
{
    const QString home = QStringLiteral("/home/me");
    EXPECT_EQ(displayPath(QStringLiteral("/home/me/Desktop/Work"), home), QStringLiteral("~/Desktop/Work"));
    EXPECT_EQ(displayPath(QStringLiteral("/home/me"), home), QStringLiteral("~"));
    // The home is replaced only where it ends at a separator, so "/home/me2" and "/home/meadow"
    // share its prefix but keep their full text.
    EXPECT_EQ(displayPath(QStringLiteral("/home/me2/Work"), home), QStringLiteral("/home/me2/Work"));
    EXPECT_EQ(displayPath(QStringLiteral("/home/meadow"), home), QStringLiteral("/home/meadow"));
    EXPECT_EQ(displayPath(QStringLiteral("/srv/data"), home), QStringLiteral("/srv/data"));
    // A trailing slash on the home still matches, but a home of "/" does not turn "/etc" into
    // "~/etc".
    EXPECT_EQ(displayPath(QStringLiteral("/home/me/a"), QStringLiteral("/home/me/")), QStringLiteral("~/a"));
    EXPECT_EQ(displayPath(QStringLiteral("/etc"), QStringLiteral("/")), QStringLiteral("/etc"));
}

TEST(HistoryModelsTest, DatesAreMediumDatesWithShortTimesInTheInterfaceLanguage)
{
    const QDateTime noon(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    // The text is in local time, so the expected day is taken from the local date; in time zones
    // far from UTC, noon UTC falls on a neighbouring day.
    const QDateTime local = noon.toLocalTime();
    const QString english = historyDateText(noon, QStringLiteral("en"));
    EXPECT_TRUE(english.startsWith(QStringLiteral("Mar %1, 2025").arg(local.date().day()))) << english.toStdString();
    // A medium date abbreviates the month and leaves out the long weekday name, and so does the
    // German form below.
    EXPECT_FALSE(english.contains(QStringLiteral("Saturday")));
    const QString german = historyDateText(noon, QStringLiteral("de"));
    EXPECT_TRUE(german.contains(QStringLiteral("2025"))) << german.toStdString();
    EXPECT_FALSE(german.contains(QStringLiteral("Samstag")));
    EXPECT_NE(english, german);
    // Japanese puts the year first, so the same moment gives a different layout, not just
    // translated words.
    EXPECT_TRUE(historyDateText(noon, QStringLiteral("ja")).startsWith(QStringLiteral("2025年3月")));
}

TEST(HistoryModelsTest, AppendedEntriesAreInsertedAtTheTopAndKeysNeverMove)
{
    ColorizationHistoryStore store;
    test::writeLog(store, 2, QStringLiteral("/srv"));
    store.loadChronologicalLog();
    HistoryLogModel model(store);
    ASSERT_EQ(model.rowCount(), 2);
    // Rows run newest first while keys follow the order the entries were written: with two
    // entries, row 0 holds key "1" and row 1 holds key "0".
    EXPECT_EQ(model.key(0), QStringLiteral("1"));
    EXPECT_EQ(model.key(1), QStringLiteral("0"));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    store.record(QStringLiteral("/srv/New"), test::styleWithHue(5));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    // Argument 1 of rowsInserted is the first inserted row, so 0 means the new entry went in at
    // the top and the older rows only shifted.
    EXPECT_EQ(inserted.first().at(1).toInt(), 0);
    EXPECT_EQ(model.key(0), QStringLiteral("2"));
    EXPECT_EQ(model.rowOfKey(QStringLiteral("1")), 1);
    // Both a numeric key past the last entry and a key that is not a number give -1.
    EXPECT_EQ(model.rowOfKey(QStringLiteral("7")), -1);
    EXPECT_EQ(model.rowOfKey(QStringLiteral("x")), -1);
    EXPECT_EQ(model.data(model.index(0), HistoryLogModel::PathRole).toString(), QStringLiteral("/srv/New"));
}

// A screen reader reads an entry as the folder's name, its place (the home as "~") and the date in the
// interface language, not as a bare absolute path.
TEST(HistoryModelsTest, AnEntryIsReadAsItsFolderItsPlaceAndItsDate)
{
    ColorizationHistoryStore store;
    test::writeLog(store, 1, QDir::homePath() + QStringLiteral("/Projects"));
    store.loadChronologicalLog();
    HistoryLogModel model(store);
    model.setLanguage(QStringLiteral("en"));
    const QDateTime stamp = store.chronologicalLog().first().timestamp;
    // For a log under the home, the text is the folder's name, then its parent with the home
    // shortened to "~", then the date in the model's language.
    EXPECT_EQ(model.data(model.index(0), Qt::AccessibleTextRole).toString(),
              QStringLiteral("Folder 0, ~/Projects, ") + historyDateText(stamp, QStringLiteral("en")));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setLanguage(QStringLiteral("de"));
    // Changing the language emits exactly one dataChanged, and the date part of the accessible
    // text now uses the new language.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(model.data(model.index(0), Qt::AccessibleTextRole)
                    .toString()
                    .endsWith(historyDateText(stamp, QStringLiteral("de"))));
}

// The current styles grouped by parent: groups and folders in the locale's case-insensitive order, ties in
// the order of the paths' code points; a change of the styles regroups the rows.
TEST(HistoryModelsTest, TheStylesAreGroupedByParentIgnoringCase)
{
    ColorizationHistoryStore store;
    FolderStylesModel model(store);
    EXPECT_EQ(model.rowCount(), 0);
    // The paths differ in case only ("x", "X", "Y"), and one has a trailing slash, which must
    // still yield the name "X" under parent "/a/b".
    for (const char* path : {"/a/b/Y", "/a/c", "/a/b/x", "/a/b/X/"})
        store.record(QString::fromUtf8(path), test::styleWithHue(1));
    QStringList shape;
    for (const FolderStylesModel::Group& group : model.groups()) {
        QStringList names;
        for (const FolderStylesModel::Folder& folder : group.folders)
            names.append(folder.name + "=" + folder.path);
        shape.append(group.parentPath + ": " + names.join(", "));
    }
    // "/a" sorts before "/a/b". Inside "/a/b", "X" and "x" tie when case is ignored, and the tie
    // goes to the lower code point ('X' before 'x'). "Y" comes after both.
    EXPECT_EQ(shape, (QStringList{"/a: c=/a/c", "/a/b: X=/a/b/X/, x=/a/b/x, Y=/a/b/Y"}));
    // rowOfFolder gives the row of the group that holds the folder: "/a/b/x" is in the second
    // group, row 1.
    EXPECT_EQ(model.rowOfFolder(QStringLiteral("/a/b/x")), 1);
    EXPECT_EQ(model.rowOfFolder(QStringLiteral("/a/none")), -1);
}

/*
 * Tests the one-time move of history held in the legacyHistoryIDs preference into a
 * ColorizationHistoryStore's files. migrateLegacyHistoryIfNeeded runs against a store. Records it
 * can decode become log entries and folder styles, after which the preference and the
 * ColorizedImages folder under Documents are removed. Each test checks that historyStoreMigrated
 * is set, whether the preference decodes or not. Bytes that cannot be decoded stay in the
 * preference, and once the flag is set a later call does nothing.
 */
#include "storage/LegacyHistoryMigration.h"

#include "storage/ColorizationHistoryStore.h"
#include "storage/Preferences.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace pigmo;

namespace {

class LegacyHistoryMigrationTest : public ::testing::Test {
protected:
    // Installs the preferences file of an earlier version before anything reads the preferences.
    static void installLegacyPreferences()
    {
        // QFile::copy does not make folders, so the preference file's folder is made first.
        QDir().mkpath(QFileInfo(Preferences::filePath()).path());
        ASSERT_TRUE(QFile::copy(PIGMO_TEST_DATA_DIR "/storage/legacy-preferences.ini", Preferences::filePath()));
    }
    static QString imageFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/ColorizedImages";
    }
    QString file(const QString& name) const { return store->storageDirectory() + "/" + name; }

    test::LogCapture log;
    // Held through a pointer so each test builds the store only after its preferences are set.
    std::unique_ptr<ColorizationHistoryStore> store;
};

} // namespace

TEST_F(LegacyHistoryMigrationTest, MigratesTheLegacyPreferenceOnceAndRemovesItsImages)
{
    installLegacyPreferences();
    // A subfolder inside shows that removing the image folder takes its contents too.
    ASSERT_TRUE(QDir().mkpath(imageFolder() + "/thumbs"));
    store = std::make_unique<ColorizationHistoryStore>();
    migrateLegacyHistoryIfNeeded(*store);

    EXPECT_FALSE(QFileInfo::exists(imageFolder()));
    EXPECT_TRUE(Preferences::value(prefs::historyStoreMigrated));
    EXPECT_FALSE(Preferences::contains(prefs::legacyHistoryIDs));

    // The log is loaded explicitly before chronologicalLog is read.
    store->loadChronologicalLog();
    const QList<HistoryLogEntry>& entries = store->chronologicalLog();
    ASSERT_EQ(entries.size(), 3) << "the record without a URL adds nothing";
    EXPECT_EQ(entries[0].folderPath, "/home/ana/Projects");
    EXPECT_EQ(entries[1].folderPath, "/home/ana/Music Library");
    EXPECT_EQ(entries[1].data.icon->emoji, QStringLiteral("🎵"));
    // Legacy records give no time of their own here; each entry is stamped when it is migrated,
    // within five seconds of now.
    EXPECT_LE(entries[0].timestamp.secsTo(QDateTime::currentDateTimeUtc()), 5) << "stamped with the migration time";

    // A second store reads the styles from disk, showing they were written and not only held in
    // memory.
    ColorizationHistoryStore reloaded;
    EXPECT_EQ(reloaded.folderStyles().size(), 2);
    EXPECT_EQ(reloaded.folderStyles().value("/home/ana/Projects").iconStyle, IconStyle::original())
        << "the later record of one folder wins";

    // Second run: the flag is already set, so even with the log file removed and the preference
    // back as "[]", nothing is migrated, the preference stays and no log file is written.
    const QStringList before = QDir(store->storageDirectory()).entryList(QDir::Files | QDir::Hidden);
    QFile::remove(file(HistoryLogFile::name));
    Preferences::setValue(prefs::legacyHistoryIDs, QByteArray("[]"));
    migrateLegacyHistoryIfNeeded(*store);
    EXPECT_TRUE(Preferences::contains(prefs::legacyHistoryIDs));
    EXPECT_FALSE(QFileInfo::exists(file(HistoryLogFile::name))) << "and writes nothing";
    EXPECT_TRUE(before.contains(HistoryLogFile::name));
}

TEST_F(LegacyHistoryMigrationTest, NothingToMigrateOnlySetsTheFlag)
{
    store = std::make_unique<ColorizationHistoryStore>();
    migrateLegacyHistoryIfNeeded(*store);
    EXPECT_TRUE(Preferences::value(prefs::historyStoreMigrated));
    EXPECT_TRUE(QDir(store->storageDirectory()).isEmpty());
}

TEST_F(LegacyHistoryMigrationTest, DeeplyNestedLegacyBytesCountAsUndecodable)
{
    // 100000 nested brackets inside data count as undecodable; the bytes stay in the preference
    // unchanged and the flag is still set.
    const QByteArray deep = "[{\"data\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}]";
    Preferences::setValue(prefs::legacyHistoryIDs, deep);
    store = std::make_unique<ColorizationHistoryStore>();
    migrateLegacyHistoryIfNeeded(*store);
    EXPECT_TRUE(Preferences::value(prefs::historyStoreMigrated)) << "marked done: the next start reads only the flag";
    EXPECT_EQ(Preferences::value(prefs::legacyHistoryIDs), deep);
    EXPECT_TRUE(QDir(store->storageDirectory()).isEmpty());
}

TEST_F(LegacyHistoryMigrationTest, UndecodableLegacyBytesStayWhereTheyAre)
{
    // An object where an array is expected cannot be decoded, so both the preference and the image
    // folder stay.
    Preferences::setValue(prefs::legacyHistoryIDs, QByteArray(R"({"data":1})"));
    ASSERT_TRUE(QDir().mkpath(imageFolder()));
    store = std::make_unique<ColorizationHistoryStore>();
    migrateLegacyHistoryIfNeeded(*store);
    EXPECT_TRUE(Preferences::value(prefs::historyStoreMigrated));
    EXPECT_EQ(Preferences::value(prefs::legacyHistoryIDs), QByteArray(R"({"data":1})"));
    EXPECT_TRUE(QFileInfo::exists(imageFolder()));
}

TEST_F(LegacyHistoryMigrationTest, EmptyLegacyArraySavesTheCurrentStylesAndRemovesThePreference)
{
    Preferences::setValue(prefs::legacyHistoryIDs, QByteArray("[]"));
    store = std::make_unique<ColorizationHistoryStore>();
    // A style recorded before migration; an empty legacy array still has the current styles saved,
    // and a fresh store reads "/kept".
    store->record(QStringLiteral("/kept"), ColorizationData{});

    migrateLegacyHistoryIfNeeded(*store);
    EXPECT_FALSE(Preferences::contains(prefs::legacyHistoryIDs));
    EXPECT_EQ(ColorizationHistoryStore().folderStyles().keys(), QStringList{"/kept"});
}

TEST_F(LegacyHistoryMigrationTest, AMigratedFolderAlreadyInTheStylesFileTakesTheMigratedStyle)
{
    installLegacyPreferences();
    {
        // A store from an earlier run writes an inverted style for a folder the legacy records
        // also hold.
        ColorizationHistoryStore earlier;
        earlier.record("/home/ana/Projects",
                       ColorizationData{HSL{10, 20, 30}, 0.5, std::nullopt, 170, IconStyle::inverted()});
    }
    store = std::make_unique<ColorizationHistoryStore>();
    migrateLegacyHistoryIfNeeded(*store);
    ColorizationHistoryStore reloaded;
    EXPECT_EQ(reloaded.folderStyles().size(), 2);
    // The migrated record replaces what the file held for that folder, and the reloaded styles
    // match the store's own.
    EXPECT_EQ(reloaded.folderStyles().value("/home/ana/Projects").iconStyle, IconStyle::original())
        << "not the style the file held before";
    EXPECT_EQ(reloaded.folderStyles(), store->folderStyles());
}

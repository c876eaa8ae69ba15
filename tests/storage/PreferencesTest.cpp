#include "storage/Preferences.h"

#include "base/FileLock.h"
#include "support/FullDisk.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>

#include <unistd.h>

using namespace pigmo;
using namespace std::chrono_literals;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString directory()
{
    return QFileInfo(Preferences::filePath()).path();
}

// What the file holds for `key`, read by QSettings itself.
QVariant stored(const char* key)
{
    return QSettings(Preferences::filePath(), QSettings::IniFormat).value(QLatin1String(key));
}

} // namespace

// A write that runs out of room (QSettings itself would replace the file with a cut-short one and call it
// done) leaves the file byte for byte as it was, says so and keeps the value, which the next write writes.
TEST(PreferencesTest, AWriteThatRunsOutOfRoomKeepsTheFileAndTheValueForTheNextWrite)
{
    const QString directory = QFileInfo(Preferences::filePath()).path();
    test::FullDisk disk(directory);
    test::LogCapture log;
    ASSERT_TRUE(Preferences::setValue(prefs::selectedTheme, QStringLiteral("dark")));
    const QByteArray before = contents(Preferences::filePath());

    disk.fill(4096);
    const QByteArray colors(6000, 'c'); // more than the room
    EXPECT_FALSE(Preferences::setValue(prefs::customColors, colors));
    disk.empty();
    EXPECT_EQ(contents(Preferences::filePath()), before);
    EXPECT_EQ(log.count("Error saving preferences to " + Preferences::filePath()), 1);
    EXPECT_EQ(Preferences::value(prefs::customColors), colors) << "kept";

    ASSERT_TRUE(Preferences::setValue(prefs::appLanguage, QStringLiteral("fr")));
    const QByteArray after = contents(Preferences::filePath());
    EXPECT_TRUE(after.contains("selectedTheme=dark\n"));
    EXPECT_TRUE(after.contains("customColors=@ByteArray(" + colors + ")\n")) << "written with the next change";
    EXPECT_TRUE(after.contains("AppLanguage=fr\n"));
    EXPECT_EQ(QDir(directory).entryList(QDir::Files | QDir::Hidden), QStringList{"preferences.ini"});
}

// 5,000 random bytes: moved aside byte for byte with one line, and the preferences start afresh; every change
// from then on is written (QSettings would read keys of garbage, which never read back as written).
TEST(PreferencesTest, AFileThatCannotBeReadAsSettingsIsMovedAsideAndWrittenAfresh)
{
    QRandomGenerator random(40);
    QByteArray damaged(5000, Qt::Uninitialized);
    for (char& byte : damaged)
        byte = char(random.bounded(256));
    ASSERT_TRUE(QDir().mkpath(directory()));
    QFile file(Preferences::filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(damaged) == damaged.size());
    file.close();
    test::LogCapture log;

    EXPECT_EQ(Preferences::value(prefs::selectedTheme), prefs::selectedTheme.defaultValue);
    const QStringList aside = QDir(directory()).entryList({QStringLiteral("preferences.ini.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(contents(QDir(directory()).filePath(aside[0])), damaged);
    EXPECT_EQ(log.count(Preferences::filePath()), 1) << "one line";

    EXPECT_TRUE(Preferences::setValue(prefs::hasCompletedOnboarding, true));
    EXPECT_TRUE(Preferences::setValue(prefs::folderWatcherEnabled, true));
    EXPECT_EQ(stored(prefs::hasCompletedOnboarding.name), QStringLiteral("true"));
    EXPECT_EQ(stored(prefs::folderWatcherEnabled.name), QStringLiteral("true"));
    EXPECT_EQ(QDir(directory()).entryList(QDir::Files | QDir::Hidden), (QStringList{"preferences.ini", aside[0]}));
    EXPECT_EQ(log.count(Preferences::filePath()), 1);
}

// A folder where the file should be: said once, the preferences live in memory (every read sees the
// changes), and once it is gone the next change writes them all.
TEST(PreferencesTest, AFileInTheWayIsSaidOnceAndThePreferencesLiveInMemoryUntilItGoes)
{
    const QString path = Preferences::filePath();
    ASSERT_TRUE(QDir().mkpath(path));
    test::LogCapture log;

    EXPECT_EQ(Preferences::value(prefs::selectedTheme), prefs::selectedTheme.defaultValue);
    EXPECT_FALSE(Preferences::setValue(prefs::selectedTheme, QStringLiteral("dark")));
    EXPECT_FALSE(Preferences::setValue(prefs::appLanguage, QStringLiteral("fr")));
    EXPECT_EQ(Preferences::value(prefs::selectedTheme), QStringLiteral("dark"));
    const std::optional<Preferences::Obstacle> obstacle = Preferences::obstacle();
    ASSERT_TRUE(obstacle);
    EXPECT_EQ(obstacle->file, path);
    EXPECT_EQ(obstacle->reason, path + QStringLiteral(" is a folder, not a regular file"));
    EXPECT_EQ(log.count(path), 1) << "said once";
    EXPECT_TRUE(QFileInfo(path).isDir()) << "left as it is";

    ASSERT_TRUE(QDir().rmdir(path));
    EXPECT_TRUE(Preferences::setValue(prefs::fdaSuppressed, true));
    EXPECT_EQ(stored(prefs::selectedTheme.name), QStringLiteral("dark"));
    EXPECT_EQ(stored(prefs::appLanguage.name), QStringLiteral("fr"));
    EXPECT_EQ(stored(prefs::fdaSuppressed.name), QStringLiteral("true"));
    EXPECT_EQ(Preferences::obstacle(), std::nullopt);
}

// Another writer holding the lock is waited for two seconds at most; the change is kept, and written with the
// next one once the lock is free. A busy lock is no obstacle to show.
TEST(PreferencesTest, AWriterHoldingTheLockIsWaitedForTwoSecondsAtMost)
{
    ASSERT_TRUE(QDir().mkpath(directory()));
    std::optional<FileLock> held = FileLock::take(Preferences::filePath() + QStringLiteral(".lock"), 0ms);
    ASSERT_TRUE(held->held());
    test::LogCapture log;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Preferences::setValue(prefs::selectedTheme, QStringLiteral("dark")));
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(Preferences::value(prefs::selectedTheme), QStringLiteral("dark"));
    EXPECT_EQ(Preferences::obstacle(), std::nullopt);

    held.reset();
    EXPECT_TRUE(Preferences::setValue(prefs::appLanguage, QStringLiteral("fr")));
    EXPECT_EQ(stored(prefs::selectedTheme.name), QStringLiteral("dark"));
    EXPECT_EQ(stored(prefs::appLanguage.name), QStringLiteral("fr"));
}

/*
 * Tests ExtendedAttributesManager against a real folder under a temporary directory, with a folder
 * name that holds a space and non-ASCII letters. Each test gets a fresh fixture. SetUp creates the
 * folder and skips the test when its file system refuses user attributes. stored() reads the raw
 * attribute bytes through the xattr layer, apart from the manager, so tests can compare what the
 * manager wrote with json::encode. LogCapture collects the log so tests can count error lines.
 */
#include "storage/ExtendedAttributesManager.h"

#include "model/StyleJson.h"
#include "support/FileSystem.h"
#include "support/LogCapture.h"
#include "xattr/ExtendedAttributeHandler.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <limits>

using namespace pigmo;

namespace {

class ExtendedAttributesManagerTest : public ::testing::Test {
protected:
    // The attribute probe runs on the created folder, so mkpath has to succeed before it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(path));
        if (!test::userAttributesSupported(path))
            GTEST_SKIP() << "the file system of " << dir.path().toStdString() << " refuses user attributes";
    }

    // Any XAttrError, whether the attribute or the file is missing, becomes the one marker
    // "<absent>", so "never written" and "removed" compare with a single value.
    QByteArray stored() const
    {
        try {
            return xattr::FilePathAttributes(path).extendedAttribute(ExtendedAttributesManager::attributeName);
        } catch (const xattr::XAttrError&) {
            return "<absent>";
        }
    }

    QTemporaryDir dir;
    // path and folder hold the same string: path is used for direct attribute access and folder
    // for manager calls.
    const QString path = dir.filePath(QStringLiteral("Mes dossiers/été 2024"));
    const QString folder = path;
    // The manager is const, so every manager call in these tests is made on a const instance.
    const ExtendedAttributesManager manager{};
    test::LogCapture log;
};

const ColorizationData style{HSL{195, 100, 50}, 0.6, Icon{{}, {}, QStringLiteral("📁"), QStringLiteral("folder"), {}},
                             170, IconStyle::vibrant()};

} // namespace

TEST_F(ExtendedAttributesManagerTest, NeverStyledFolderReadsNothing)
{
    EXPECT_EQ(manager.readSettings(folder), std::nullopt);
    EXPECT_EQ(stored(), "<absent>");
}

// The stored bytes must equal the compact encoding exactly. The second style differs only in
// iconStyle, so reading it back shows the second write replaced the first.
TEST_F(ExtendedAttributesManagerTest, WriteThenReadGivesTheSameStyleAndTheLastWriteWins)
{
    EXPECT_TRUE(manager.writeSettings(style, folder));
    EXPECT_EQ(stored(), *json::encode(style)) << "the compact JSON, no terminator";
    ColorizationData second = style;
    second.iconStyle = IconStyle::color(HSL{10, 20, 30});
    EXPECT_TRUE(manager.writeSettings(second, folder));
    EXPECT_EQ(manager.readSettings(folder), second);
}

// readSettings and storedSettings each log one line for this record, so each expected count is 2.
TEST_F(ExtendedAttributesManagerTest, RecordWithoutIconStyleIsAReadError)
{
    xattr::FilePathAttributes(path).setExtendedAttribute(
        R"({"color":{"hue":1,"saturation":2,"lightness":3},"intensity":1})", ExtendedAttributesManager::attributeName);
    EXPECT_EQ(manager.readSettings(folder), std::nullopt);
    EXPECT_EQ(manager.storedSettings(folder), std::nullopt);
    // The line that says why names the folder and the missing member.
    EXPECT_EQ(log.count("Error reading extended attribute 'io.velmar.PaintDirs.settings' for " + path + ": "), 2);
    EXPECT_EQ(log.count("iconStyle"), 2);
}

// The second remove runs with no attribute present and must leave the folder unchanged.
TEST_F(ExtendedAttributesManagerTest, RemovingTwiceLeavesNoAttribute)
{
    manager.writeSettings(style, folder);
    manager.removeSettings(folder);
    EXPECT_EQ(stored(), "<absent>");
    manager.removeSettings(folder);
    EXPECT_EQ(stored(), "<absent>");
    EXPECT_EQ(manager.readSettings(folder), std::nullopt);
}

TEST_F(ExtendedAttributesManagerTest, MissingFolderFailsWithTheSystemsReason)
{
    // The expected error is the system text for ENOENT, in local encoding, exactly as
    // writeSettings returns it.
    const QString missing = dir.filePath(QStringLiteral("gone"));
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOENT));
    EXPECT_EQ(manager.readSettings(missing), std::nullopt);
    const Result<void> written = manager.writeSettings(style, missing);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), reason);
    manager.removeSettings(missing);
    EXPECT_FALSE(QFileInfo::exists(missing)); // nothing made on the way
}

// A NaN hue is refused before the attribute is touched, so the bytes stored earlier stay.
TEST_F(ExtendedAttributesManagerTest, NonFiniteStyleIsRefusedAndTheOldOneKept)
{
    manager.writeSettings(style, folder);
    const QByteArray before = stored();
    ColorizationData broken = style;
    broken.iconStyle = IconStyle::color(HSL{std::numeric_limits<double>::quiet_NaN(), 1, 1});
    EXPECT_FALSE(manager.writeSettings(broken, folder));
    EXPECT_EQ(stored(), before);
}

TEST_F(ExtendedAttributesManagerTest, CustomImageTooLargeForTheFileSystemFailsCleanly)
{
    manager.writeSettings(style, folder);
    const QByteArray before = stored();
    ColorizationData custom = style;
    // 20 × 1024 = 20480 bytes of image data, more than the file system takes for one attribute, so
    // the write reports the ENOSPC text.
    custom.icon = Icon{{}, {}, {}, Icon::customName, QByteArray(20 * 1024, '\x7f')};
    const Result<void> written = manager.writeSettings(custom, folder);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(stored(), before);

    // Stored as a folder's new style, it is kept in the history only, and the folder's old style goes.
    const auto kept = manager.storeSettings(custom, folder);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, ExtendedAttributesManager::Kept::inHistoryOnly);
    EXPECT_EQ(manager.readSettings(folder), std::nullopt);
    // Once the small style is stored again, it fits on the folder, and storeSettings reports
    // Kept::onFolder.
    EXPECT_EQ(manager.storeSettings(style, folder).value(), ExtendedAttributesManager::Kept::onFolder);
    EXPECT_EQ(manager.readSettings(folder), style);
}

TEST_F(ExtendedAttributesManagerTest, WriteProtectedFolderKeepsItsStyle)
{
    manager.writeSettings(style, folder);
    // Protection is applied after the first write, so the folder already carries a style. If
    // protection cannot be applied, the test is skipped.
    test::WriteProtection protection(path);
    if (!protection.active())
        GTEST_SKIP() << "cannot write-protect a folder on this machine";
    // Both the write and the remove fail under protection, so the style from before protection is
    // still read.
    EXPECT_FALSE(manager.writeSettings(ColorizationData{}, folder));
    manager.removeSettings(folder);
    EXPECT_EQ(manager.readSettings(folder), style);
}

TEST_F(ExtendedAttributesManagerTest, LinkedFolderIsFollowed)
{
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(path, link));
    // Written through the link with a trailing slash, the attribute lands on the target, and
    // reading by the real path gives the same style and bytes.
    EXPECT_TRUE(manager.writeSettings(style, link + "/"));
    EXPECT_EQ(manager.readSettings(folder), style);
    EXPECT_EQ(stored(), *json::encode(style));
}

TEST_F(ExtendedAttributesManagerTest, StoredSettingsSpeakOnlyOfErrors)
{
    const QString attributeLines = QStringLiteral("extended attribute");
    EXPECT_EQ(manager.storedSettings(path), std::nullopt);
    xattr::FilePathAttributes(path).setExtendedAttribute(*json::encode(style),
                                                         ExtendedAttributesManager::attributeName);
    EXPECT_EQ(manager.storedSettings(path), style);
    EXPECT_EQ(log.count(attributeLines), 0) << "no line for an absent attribute or a valid style";

    // A truncated JSON value and a missing path each give one logged line. The missing-path line
    // ends with the system's ENOENT message.
    xattr::FilePathAttributes(path).setExtendedAttribute("{\"color\":", ExtendedAttributesManager::attributeName);
    EXPECT_EQ(manager.storedSettings(path), std::nullopt);
    EXPECT_EQ(manager.storedSettings(dir.filePath("missing")), std::nullopt);
    EXPECT_EQ(log.count("Error reading extended attribute 'io.velmar.PaintDirs.settings' for " + path), 1);
    EXPECT_EQ(log.count("missing: No such file or directory"), 1);
}

/*
 * Tests FolderStylesFile, a JSON object that maps folder paths to styles and is kept in a
 * HistoryFiles directory under a temporary home. The static decode and encode pair is checked for
 * duplicate keys, bad members, ordering and round trips. update and read are checked against a
 * file written by hand, standing for another process. update reads the current file first, lets a
 * folder's extended attribute decide between its own style and the file's, and renames an
 * unreadable file to a ".corrupt-*" name rather than writing over it.
 */
#include "storage/FolderStylesFile.h"

#include "model/StyleJson.h"
#include "storage/ExtendedAttributesManager.h"
#include "support/FileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace pigmo;

namespace {

// With no icon, styles differ only in hue, so each equality check follows the hue.
ColorizationData styleWithHue(double hue)
{
    return ColorizationData{HSL{hue, 100, 50}, 0.6, std::nullopt, 170, IconStyle::vibrant()};
}

// Builds one member the way encode writes it: member("/b", 2) is "/b" quoted, a colon, then the
// compact JSON of the hue-2 style.
QByteArray member(const QString& folder, double hue)
{
    return json::quoted(folder) + ':' + *json::encode(styleWithHue(hue));
}

class FolderStylesFileTest : public ::testing::Test {
protected:
    // "<missing>" lets tests tell an absent file from an empty one.
    QByteArray contents() const
    {
        QFile file(files.filePath(FolderStylesFile::name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir home;
    HistoryFiles files{home.path()};
    // styles is built from files, so files has to be declared, and thus initialised, first.
    FolderStylesFile styles{files};
};

TEST_F(FolderStylesFileTest, AFolderNamedTwiceKeepsItsLastStyleAndAnyBadStyleSpoilsTheFile)
{
    const QByteArray style = R"({"color":{"hue":1,"saturation":2,"lightness":3},"intensity":1,)"
                             R"("iconStyle":{"type":"inverted"},"later":[1,2]})";
    // The escaped "\/b" decodes to "/b". "/a" appears twice and the last value, the inverted
    // style, wins, so there are 2 entries. The unknown "later" member is accepted.
    const auto decoded = FolderStylesFile::decode(R"({"\/b":)" + style + R"(,"\/a":)" + *json::encode(styleWithHue(4)) +
                                                  R"(,"\/a":)" + style + "}");
    ASSERT_TRUE(decoded) << decoded.error().toStdString();
    ASSERT_EQ(decoded->size(), 2);
    EXPECT_EQ(decoded->value(QStringLiteral("/a")).iconStyle, IconStyle::inverted());
    // One bad member rejects the whole file, and a top-level array is refused too.
    EXPECT_FALSE(FolderStylesFile::decode(R"({"\/a":{"broken":true},"\/b":)" + style + "}"));
    EXPECT_FALSE(FolderStylesFile::decode("[]"));
}

// Members in path order, every folder name quoted as this program quotes it, each style in its compact form.
TEST_F(FolderStylesFileTest, WritesTheMembersInPathOrderInThisProgramsForm)
{
    // The map is filled out of order, but encode writes "/a/x" before "/b". An empty map encodes
    // to "{}".
    const FolderStylesFile::Styles written{{"/b", styleWithHue(2)}, {"/a/x", styleWithHue(1)}};
    EXPECT_EQ(*FolderStylesFile::encode(written), '{' + member("/a/x", 1) + ',' + member("/b", 2) + '}');
    EXPECT_EQ(*FolderStylesFile::encode({}), "{}");
    EXPECT_EQ(*FolderStylesFile::decode(*FolderStylesFile::encode(written)), written);
}

// An update makes its changes over the file as it is now: another process's styles stay, and so does a later
// change of a folder by another process, which that folder's attribute shows.
TEST_F(FolderStylesFileTest, AnUpdateKeepsWhatAnotherProcessWroteAndItsLaterChanges)
{
    QTemporaryDir folders;
    const QString restyled = folders.filePath("Restyled");
    ASSERT_TRUE(QDir().mkpath(restyled));
    if (!test::userAttributesSupported(restyled))
        GTEST_SKIP() << "the file system refuses user attributes";
    ASSERT_TRUE(files.write(FolderStylesFile::name,
                            '{' + member("/other", 9) + ',' + member(restyled, 8) + ',' + member("/gone", 7) + '}'));
    // The attribute holds hue 8, the same as the file, so the folder still shows the other
    // process's style.
    ASSERT_TRUE(ExtendedAttributesManager{}.writeSettings(styleWithHue(8), restyled)); // their style is the last

    // Asking for hue 2 on restyled loses to the attribute's hue 8. "/gone" is removed, "/other"
    // stays untouched, and "/mine" is added.
    const auto updated = styles.update({{"/mine", styleWithHue(1)}, {restyled, styleWithHue(2)}, {"/gone", {}}});
    ASSERT_TRUE(updated) << updated.error().toStdString();
    const FolderStylesFile::Styles expected{
        {"/mine", styleWithHue(1)}, {"/other", styleWithHue(9)}, {restyled, styleWithHue(8)}};
    EXPECT_EQ(*updated, expected);
    EXPECT_EQ(*styles.read(), expected);

    // The attribute now holds hue 3, the same as this update, so hue 3 is written.
    ASSERT_TRUE(ExtendedAttributesManager{}.writeSettings(styleWithHue(3), restyled)); // this process's, now
    EXPECT_EQ(styles.update({{restyled, styleWithHue(3)}})->value(restyled), styleWithHue(3));
}

TEST_F(FolderStylesFileTest, AnUnreadableFileIsSetAsideAndNeverWrittenOver)
{
    ASSERT_TRUE(files.write(FolderStylesFile::name, QByteArray("garbage")));
    {
        // Inside this scope the home directory cannot be changed, so the garbage file can be
        // neither renamed nor replaced, and update fails with the keptAsItIs text.
        const test::WriteProtection refused(home.path());
        if (!refused.active())
            GTEST_SKIP() << "cannot write-protect a directory on this machine";
        const auto kept = styles.update({{"/a", styleWithHue(1)}});
        ASSERT_FALSE(kept);
        EXPECT_EQ(kept.error(), HistoryFiles::keptAsItIs(FolderStylesFile::name));
        EXPECT_EQ(contents(), "garbage");
    }
    // Once protection ends, even an empty update renames the garbage away and writes nothing, so
    // no styles file is left.
    const auto none = styles.update({});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty()) << "set aside, nothing written";
    EXPECT_FALSE(files.exists(FolderStylesFile::name));
    ASSERT_TRUE(files.write(FolderStylesFile::name, QByteArray("garbage")));
    EXPECT_EQ(*styles.update({{"/a", styleWithHue(1)}}), (FolderStylesFile::Styles{{"/a", styleWithHue(1)}}));
    // Each of the two garbage files was renamed to its own ".corrupt-*" name, so both remain.
    EXPECT_EQ(QDir(home.path()).entryList({FolderStylesFile::name + ".corrupt-*"}, QDir::Files).size(), 2);
}

} // namespace

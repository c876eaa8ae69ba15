/*
 * Tests IconsModel's loaders for its three catalogues, each turned into a list of Icon: the svg
 * entries of the lucide folder, one symbol name per line of a text file, and emoji lines with
 * their descriptions. It also tests a model built from a resource folder, with its per-library
 * lists, lookup by name and random pick. Each loaded Icon fills one of url, systemName or emoji,
 * which the tests check by the other fields being empty. Catalogue texts that are missing or
 * undecodable give empty lists without a log entry, while a missing lucide folder is logged once.
 */
#include "catalogue/IconsModel.h"
#include "storage/BundleResources.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <sys/stat.h>

using pigmo::Icon;
using pigmo::IconsModel;

namespace {

// Makes the parent folders first, since the names given include subfolders. section(u'/', 0, -2)
// is the path without its last part, so /tmp/x/lucide/a.svg gives /tmp/x/lucide.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList names(const QList<Icon>& icons)
{
    QStringList result;
    for (const Icon& icon : icons)
        result.append(icon.name);
    return result;
}

class IconsModelTest : public ::testing::Test {
protected:
    // Joins with '/' directly, so relative is given without a leading slash.
    QString path(const QString& relative) const { return dir.path() + u'/' + relative; }
    QTemporaryDir dir;
};

} // namespace

TEST_F(IconsModelTest, LucideEntriesAreTheSvgFilesNamedUpToTheirFirstPoint)
{
    // a.b.svg is named a, cut at its first point, and .hidden.svg becomes hidden, its leading
    // point not counting. notes.txt and the file inside deeper are left out.
    for (const char* name : {"lucide/y.svg", "lucide/x.svg", "lucide/a.b.svg", "lucide/.hidden.svg", "lucide/notes.txt",
                             "lucide/deeper/z.svg"})
        writeFile(path(QString::fromLatin1(name)), "<svg/>");

    const QList<Icon> icons = IconsModel::loadLucideIcons(path(QStringLiteral("lucide")));

    // The order follows the file names, not the icon names: .hidden.svg sorts before a.b.svg
    // because '.' comes before 'a', so hidden leads.
    EXPECT_EQ(names(icons), (QStringList{"hidden", "a", "x", "y"}));
    for (const Icon& icon : icons) {
        ASSERT_TRUE(icon.url);
        EXPECT_TRUE(icon.url->isLocalFile());
        EXPECT_TRUE(QFile::exists(icon.url->toLocalFile()));
        EXPECT_FALSE(icon.systemName || icon.emoji || icon.imageData);
    }
    EXPECT_EQ(icons[2].url->toLocalFile(), path(QStringLiteral("lucide/x.svg")));
}

TEST_F(IconsModelTest, LucideEntriesAreEveryEntryButFoldersEndingInSvgInAnyCase)
{
    for (const char* name : {"lucide/a.svg", "lucide/B.SVG", "lucide/c.Svg", "lucide/real/inner.svg"})
        writeFile(path(QString::fromLatin1(name)), "<svg/>");
    // folder.svg is a real folder and folder-link.svg links to one. alias.svg links to a file,
    // gone.svg links to nothing, and pipe.svg is a FIFO.
    ASSERT_TRUE(QDir(path(QStringLiteral("lucide"))).mkpath(QStringLiteral("folder.svg")));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("lucide/real")), path(QStringLiteral("lucide/folder-link.svg"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("lucide/a.svg")), path(QStringLiteral("lucide/alias.svg"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("lucide/missing")), path(QStringLiteral("lucide/gone.svg"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("lucide/pipe.svg"))).constData(), 0600), 0);

    const QList<Icon> icons = IconsModel::loadLucideIcons(path(QStringLiteral("lucide")));

    // Folders, and links to folders, are left out; dangling links and special files count, as files do.
    EXPECT_EQ(names(icons), (QStringList{"B", "a", "alias", "c", "gone", "pipe"}));
    // Index 1 is a because B.SVG sorts first, upper case coming before lower case; the url is the
    // file's own path.
    EXPECT_EQ(icons[1].url->toLocalFile(), path(QStringLiteral("lucide/a.svg")));
}

TEST_F(IconsModelTest, MissingLucideFolderIsReportedAndLeavesNoRandomIcon)
{
    pigmo::test::LogCapture log;
    // The folder is empty, so there is no lucide folder to read, yet the model is still built,
    // with empty lists.
    const IconsModel model(dir.path());

    EXPECT_TRUE(model.lucideIcons().isEmpty());
    EXPECT_FALSE(model.randomIcon());
    EXPECT_FALSE(model.lucideIcon(QStringLiteral("folder")));
    // An error the user reads on standard error, said once.
    EXPECT_EQ(log.lines(pigmo::log::Channel::systemLog).filter("Error reading bundle resources: ").size(), 1);
}

TEST_F(IconsModelTest, SymbolLinesKeepTheirTextAndAreNamedInLowerCase)
{
    writeFile(path(QStringLiteral("symbols.txt")), "Folder.Fill\r\n  \nstar\u2028heart\n");

    const QList<Icon> icons = IconsModel::loadSFSymbols(path(QStringLiteral("symbols.txt")));

    ASSERT_EQ(icons.size(), 4); // the empty line inside "\r\n" and the final empty line give nothing
    EXPECT_EQ(icons[0].systemName, "Folder.Fill");
    EXPECT_EQ(icons[0].name, "folder.fill");
    EXPECT_EQ(icons[1].systemName, "  "); // a line of spaces is an entry
    EXPECT_EQ(icons[2].systemName, "star");
    EXPECT_EQ(icons[3].systemName, "heart");
    EXPECT_FALSE(icons[0].url || icons[0].emoji || icons[0].imageData);
}

TEST_F(IconsModelTest, EmojiLinesGiveTheEmojiAndItsDescription)
{
    // A line is kept only if it has a ';' and, after '#', both an emoji and a description. That
    // drops the comment, the empty line and the last four lines, leaving four icons.
    writeFile(
        path(QStringLiteral("emojis.txt")),
        "# group: Smileys & Emotion\n"
        "\n"
        "1F600                                                  ; fully-qualified     # 😀 E1.0 grinning face\n"
        "263A FE0F                                              ; fully-qualified     # ☺️ E0.6 smiling face\n"
        "263A                                                   ; unqualified         # ☺ E0.6 smiling face\n"
        "1F468 200D 1F4BB ; fully-qualified # 👨‍💻 E4.0 man technologist\n"
        "no separator here # 🙂 E1.0 slightly smiling face\n"
        "1F642 ; fully-qualified no comment\n"
        "1F643 ; fully-qualified #   \n"
        "1F644 ; fully-qualified # 🙄\n");

    const QList<Icon> icons = IconsModel::loadEmojis(path(QStringLiteral("emojis.txt")));

    ASSERT_EQ(icons.size(), 4);
    EXPECT_EQ(icons[0].emoji, QString::fromUtf8("😀"));
    EXPECT_EQ(icons[0].name, "grinning face");
    EXPECT_EQ(icons[1].emoji, QString::fromUtf8("☺️"));
    EXPECT_EQ(icons[2].emoji, QString::fromUtf8("☺")); // the status is not looked at
    // A sequence joined by U+200D comes through whole as one emoji, and its description starts
    // after the version marker.
    EXPECT_EQ(icons[3].emoji, QString::fromUtf8("👨‍💻"));
    EXPECT_EQ(icons[3].name, "man technologist");
    EXPECT_FALSE(icons[0].url || icons[0].systemName || icons[0].imageData);
}

TEST_F(IconsModelTest, EveryVersionMarkerLeavesTheDescriptionAndNothingElseDoes)
{
    // In the second line only the first E1.0 goes. E1, E.5 and E2.x are not of the form E, digits,
    // point, digits, and the last E1.0 has only the end of the line after it.
    writeFile(path(QStringLiteral("emojis.txt")), "1F600 ; fully-qualified # 😀 E1.0 face E13.1\tnew\n"
                                                  "1F601 ; fully-qualified # 😁 E1.0 Eleven E1 E.5 E2.x E1.0\n"
                                                  "1F602 ; fully-qualified # 😂 E1.0 pE1.0 after\n");

    const QList<Icon> icons = IconsModel::loadEmojis(path(QStringLiteral("emojis.txt")));

    ASSERT_EQ(icons.size(), 3);
    // "E13.1\tnew" loses the marker with the tab after it, so the words join with the single space
    // before the marker.
    EXPECT_EQ(icons[0].name, "face new");
    EXPECT_EQ(icons[1].name, "Eleven E1 E.5 E2.x E1.0") << "a marker needs its white space after it";
    EXPECT_EQ(icons[2].name, "pafter") << "a marker is removed wherever it stands";
}

TEST_F(IconsModelTest, MissingOrUndecodableTextsGiveEmptyListsSilently)
{
    // The description holds bytes that are not valid UTF-8, and the file then gives no entries;
    // the symbol file is not created at all.
    writeFile(path(QStringLiteral("catalogues/emojis.txt")), "1F600 ; fully-qualified # \xff\xfe E1.0 broken\n");
    pigmo::test::LogCapture log;

    EXPECT_TRUE(IconsModel::loadSFSymbols(path(QStringLiteral("catalogues/sf_symbols.txt"))).isEmpty());
    EXPECT_TRUE(IconsModel::loadEmojis(path(QStringLiteral("catalogues/emojis.txt"))).isEmpty());
    EXPECT_FALSE(log.contains("Error"));
}

TEST_F(IconsModelTest, LibraryCodesAndRandomPick)
{
    for (const char* name : {"lucide/a.svg", "lucide/b.svg", "lucide/c.svg"})
        writeFile(path(QString::fromLatin1(name)), "<svg/>");
    writeFile(path(QStringLiteral("catalogues/sf_symbols.txt")), "folder\n");
    writeFile(path(QStringLiteral("catalogues/emojis.txt")), "1F600 ; fully-qualified # 😀 E1.0 grinning face\n");
    const IconsModel model(dir.path());

    EXPECT_EQ(names(model.icons(pigmo::IconLibrary::lucide)), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(names(model.icons(pigmo::IconLibrary::emoji)), QStringList{"grinning face"});
    EXPECT_EQ(names(model.icons(pigmo::IconLibrary::sf)), QStringList{"folder"});
    EXPECT_TRUE(model.icons(pigmo::IconLibrary::custom).isEmpty());

    QSet<QString> drawn;
    // There are 300 draws from three icons. The chance that one of them never appears is about 3 ×
    // (2/3)^300, far too small to fail by luck. value() needs every draw to give an icon.
    for (int i = 0; i < 300; ++i)
        drawn.insert(model.randomIcon().value().name);
    EXPECT_EQ(drawn, (QSet<QString>{"a", "b", "c"}));
    // b is the second lucide icon in file order, and looking it up by name gives that same entry.
    EXPECT_EQ(model.lucideIcon(QStringLiteral("b")), model.lucideIcons()[1]);
}

TEST(IconsModelBundleTest, TheBundleGivesItsThreeCatalogues)
{
    // Reads the catalogues from BundleResources::directory() rather than a temporary folder, and
    // must agree with loading its lucide folder directly.
    const IconsModel bundle(pigmo::BundleResources::directory());
    EXPECT_EQ(bundle.lucideIcons(),
              IconsModel::loadLucideIcons(pigmo::BundleResources::path(QStringLiteral("lucide"))));
    EXPECT_TRUE(bundle.lucideIcon(QStringLiteral("folder")));
    EXPECT_TRUE(
        bundle.sfIcons().contains(Icon{{}, QStringLiteral("folder.open"), {}, QStringLiteral("folder.open"), {}}));
    ASSERT_FALSE(bundle.emojisIcons().isEmpty());
    EXPECT_EQ(bundle.emojisIcons().first().emoji, QString::fromUtf8("😀"));
    EXPECT_EQ(bundle.emojisIcons().first().name, "grinning face");
}

/*
 * Tests FolderLocation's static path helpers and SiblingFolders, which lists a parent's subfolders
 * on the IO executor and emits changed when its list changes. Paths are standardized before
 * comparison, so "..", "." and trailing slashes do not change the results. Tree makes nested
 * folders in a temporary directory, and names reduces listed paths to their last segment so
 * results compare as plain folder names.
 */
#include "ui/editor/FolderLocation.h"

#include "base/Executors.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pigmo;

namespace {

// Joins segments in the expected location texts.
const QString sep = FolderLocation::separator;

QStringList names(const QStringList& paths)
{
    QStringList result;
    for (const QString& path : paths)
        result.append(QDir(path).dirName());
    return result;
}

struct Tree {
    QTemporaryDir root;
    QString make(const QString& relative)
    {
        const QString path = root.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
};

} // namespace

TEST(FolderLocationTest, CommonParentIsTheStandardizedParentOfEveryFolder)
{
    // Empty input and folders with different parents both give no parent. A single folder /Volumes
    // gives the root "/".
    EXPECT_EQ(FolderLocation::commonParent({}), std::nullopt);
    EXPECT_EQ(FolderLocation::commonParent({"/home/bob/a", "/home/bob/b/"}), QStringLiteral("/home/bob"));
    EXPECT_EQ(FolderLocation::commonParent({"/home/bob/x/../a", "/home/bob/./b"}), QStringLiteral("/home/bob"));
    EXPECT_EQ(FolderLocation::commonParent({"/home/bob/a", "/srv/b"}), std::nullopt);
    EXPECT_EQ(FolderLocation::commonParent({"/Volumes"}), QStringLiteral("/"));
}

TEST(FolderLocationTest, TheHomeFolderIsShownAsTildeOnlyAtAPathBoundary)
{
    // For one folder, text shows its parent's segments joined by the separator, with the home
    // prefix replaced by "~". For example, /home/bob/a/b/c gives "~", "a", "b", and
    // /home/bob/Music gives just "~". Folders with different parents give the given fallback text.
    const QString home = QStringLiteral("/home/bob");
    EXPECT_EQ(FolderLocation::text({}, home, "several"), std::nullopt);
    EXPECT_EQ(FolderLocation::text({"/home/bob/a", "/srv/b"}, home, "several"), QStringLiteral("several"));
    EXPECT_EQ(FolderLocation::text({"/home/bob/Music"}, home, "several"), QStringLiteral("~"));
    EXPECT_EQ(FolderLocation::text({"/home/bob/a/b/c"}, home, "several"), QStringLiteral("~") + sep + "a" + sep + "b");
    // /home/bobby only starts with the characters of /home/bob. It is not inside it, so no "~" is
    // used.
    EXPECT_EQ(FolderLocation::text({"/home/bobby/x/y"}, home, "several"),
              QStringLiteral("home") + sep + "bobby" + sep + "x");
    // A trailing slash on the home path still matches.
    EXPECT_EQ(FolderLocation::text({"/home/bob/a"}, QStringLiteral("/home/bob/"), "several"), QStringLiteral("~"));
    EXPECT_EQ(FolderLocation::text({"/Volumes/Backup/Photos"}, home, "several"),
              QStringLiteral("Volumes") + sep + "Backup");
    EXPECT_EQ(FolderLocation::text({"/Photos"}, home, "several"), QString()); // the root: an empty text
    EXPECT_EQ(FolderLocation::abbreviatingHome(QStringLiteral("/home/bobby"), home), QStringLiteral("/home/bobby"));
    EXPECT_EQ(FolderLocation::abbreviatingHome(QStringLiteral("/home/bob"), home), QStringLiteral("~"));
    // An empty home leaves the path unchanged.
    EXPECT_EQ(FolderLocation::abbreviatingHome(QStringLiteral("/x"), QString()), QStringLiteral("/x"));
}

TEST(FolderLocationTest, SiblingsAreVisibleSubfoldersNotEditedSortedByNameCaseInsensitively)
{
    Tree tree;
    const QString edited = tree.make("parent/Edited");
    tree.make("parent/banana");
    tree.make("parent/Apple");
    tree.make("parent/apple2");
    tree.make("parent/cherry");
    tree.make("parent/.hidden");
    QFile plain(tree.root.filePath("parent/file.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Besides the folders, the parent holds a hidden folder, a plain file and a link to cherry.
    // The expected list below leaves out all three.
    ASSERT_TRUE(QFile::link(tree.root.filePath("parent/cherry"), tree.root.filePath("parent/link")));
    const QString parent = tree.root.filePath("parent");
    // The excluded path goes through "x/.." and still matches Edited once standardized.
    const QSet<QString> excluded{FolderLocation::standardized(parent + "/x/../Edited")};
    // Sorted without regard to case, so Apple comes before apple2 and banana.
    EXPECT_EQ(names(FolderLocation::listSiblings(parent, excluded)),
              (QStringList{"Apple", "apple2", "banana", "cherry"}));
    // A missing parent gives an empty list.
    EXPECT_TRUE(FolderLocation::listSiblings(tree.root.filePath("missing"), {}).isEmpty());
    EXPECT_TRUE(names(FolderLocation::listSiblings(parent, {})).contains("Edited"));
    Q_UNUSED(edited);
}

TEST(FolderLocationTest, SiblingFoldersAreListedOffTheGuiThreadAndFollowTheExclusions)
{
    Tree tree;
    tree.make("p/one");
    tree.make("p/two");
    tree.make("q/three");
    Executors executors;
    SiblingFolders siblings(executors.io());
    QSignalSpy changes(&siblings, &SiblingFolders::changed);
    const QString p = tree.root.filePath("p");
    // Listing starts on the IO executor, so folders stays empty until it finishes.
    siblings.update(p, {FolderLocation::standardized(p + "/one")});
    EXPECT_TRUE(siblings.isListing());
    EXPECT_TRUE(siblings.folders().isEmpty()); // nothing is listed on the calling thread
    ASSERT_TRUE(test::waitUntil([&] { return !siblings.isListing(); }));
    EXPECT_EQ(names(siblings.folders()), QStringList{"two"});

    // Adding the sibling to the edited folders takes it out at once.
    siblings.update(p, {FolderLocation::standardized(p + "/one"), FolderLocation::standardized(p + "/two")});
    EXPECT_FALSE(siblings.isListing());
    EXPECT_TRUE(siblings.folders().isEmpty());

    // A new parent is listed again; a result of the parent before it is dropped.
    siblings.update(tree.root.filePath("q"), {});
    siblings.update(p, {});
    ASSERT_TRUE(test::waitUntil([&] { return !siblings.isListing(); }));
    EXPECT_EQ(names(siblings.folders()), (QStringList{"one", "two"}));
    // No parent clears the list.
    siblings.update(std::nullopt, {});
    EXPECT_TRUE(siblings.folders().isEmpty());
    EXPECT_GE(changes.count(), 4);
}

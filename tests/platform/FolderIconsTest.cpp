// Runs against the real gvfsd-metadata of the session bus that the test command starts.
#include "platform/FolderIcons.h"

#include "platform/DirectoryFile.h"
#include "platform/FolderIconStore.h"
#include "platform/GvfsMetadata.h"
#include "platform/IconTheme.h"
#include "platform/PngEncoder.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"

#include "ReadOnlyFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace pigmo;

namespace {

// Fills a size-by-size ARGB32 image with one colour, so a test can tell which icon is in effect by
// reading any single pixel.
QImage solidImage(QColor color, int size = 64)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Lists only the plain files in the icon store's default directory; tests compare this list with
// the expected survivors to check that replaced or unused PNGs are really deleted, not merely no
// longer named.
QStringList storedFiles()
{
    return QDir(FolderIconStore::defaultDirectory()).entryList(QDir::Files);
}

// Turns the folder's gvfs custom-icon URI into a local path; an unset key gives an empty URI and
// so an empty path.
QString customIconFile(const QString& folder)
{
    return QUrl(GvfsMetadata::customIcon(folder)).toLocalFile();
}

class FolderIconsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The initializer calls dir, so dir must stay declared above folder; members are built in
    // declaration order. The name holds a space and a non-ASCII letter, so both mechanisms must
    // encode the path correctly.
    QString folder = dir.filePath(QStringLiteral("Projects ä"));
    test::LogCapture logs;
    FolderIcons icons;

    // An ASSERT failing in SetUp ends the test before its body runs, so no test works on a folder
    // that was never made.
    void SetUp() override { ASSERT_TRUE(QDir().mkdir(folder)); }
};

TEST_F(FolderIconsTest, SetPointsBothMechanismsAtAStoredPng)
{
    ASSERT_TRUE(icons.setIcon(solidImage(Qt::red), folder));

    const QString uri = GvfsMetadata::customIcon(folder);
    ASSERT_TRUE(uri.startsWith(QStringLiteral("file:///"))) << uri.toStdString();
    const QString png = QUrl(uri).toLocalFile();
    EXPECT_TRUE(QFileInfo(png).isFile());
    EXPECT_EQ(QFileInfo(png).absolutePath(), FolderIconStore::defaultDirectory());
    // Sampling a pixel of the stored PNG shows that the image data was written, not only a file
    // name.
    EXPECT_EQ(QImage(png).pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(DirectoryFile::icon(folder), png);
}

// A change takes the entries read ahead of it only while nothing can have changed them since: a change by
// another process (its own FolderIcons) after the look, even of the gvfs key alone, is read afresh, and so
// are the entries of a folder changed too recently to tell a later change by its times.
TEST_F(FolderIconsTest, AChangeTakesTheEntriesReadAheadOnlyWhileTheyHold)
{
    // Polls look() until it gives non-zero folder times. A folder changed a moment ago gives
    // all-zero times, as checked further down, and a change then reads again anyway, so the reuse
    // cases need a settled look.
    const auto settledLook = [this] {
        std::optional<FolderIcons::Seen> seen;
        EXPECT_TRUE(test::waitUntil([&] {
            seen = FolderIcons::look(folder);
            return seen && seen->folder != std::array<qint64, 4>{};
        }));
        return seen;
    };
    const QImage image = solidImage(Qt::red);
    // Encoded once, because change() takes both the image and its PNG bytes.
    const QByteArray png = encodePng(image);

    // Taken as read: a gvfs key made up here is what the change would put back.
    std::optional<FolderIcons::Seen> seen = settledLook();
    ASSERT_TRUE(seen);
    // Only the look's gvfs entry is altered, so reuse is visible: had change() read the folder
    // again, previous() would not equal this made-up value.
    seen->entries.gvfs = QStringLiteral("file:///made/up.png");
    {
        // The scope destroys the Change before the other FolderIcons acts.
        Result<FolderIcons::Change> change = icons.change(image, png, folder, seen);
        ASSERT_TRUE(change);
        EXPECT_EQ(change->previous(), seen->entries);
    } // taken back

    // A second FolderIcons shares no state with icons, so its writes can only be seen by reading
    // the folder again.
    FolderIcons otherProcess;
    ASSERT_TRUE(otherProcess.setIcon(solidImage(Qt::green), folder));
    // The first pass changes only the gvfs key behind the look, and the second also the .directory
    // entry; a change must notice both.
    for (const bool directoryToo : {false, true}) {
        seen = settledLook();
        ASSERT_TRUE(seen);
        FolderIconEntries changed = seen->entries;
        changed.gvfs = QStringLiteral("file://") + dir.filePath(QStringLiteral("other.png"));
        if (directoryToo)
            changed.directory = dir.filePath(QStringLiteral("other.png"));
        ASSERT_TRUE(otherProcess.restore(folder, changed));
        Result<FolderIcons::Change> change = icons.change(image, png, folder, seen);
        ASSERT_TRUE(change);
        // Equal to a fresh read and unequal to the stale look: the change read the entries again
        // instead of trusting the look.
        EXPECT_EQ(change->previous(), FolderIcons::entries(folder)) << directoryToo;
        EXPECT_NE(change->previous(), seen->entries) << directoryToo;
    }

    // Changed a moment ago: read again whatever its times say.
    ASSERT_TRUE(otherProcess.setIcon(solidImage(Qt::blue), folder));
    // Taken right after a set, the look gives all-zero times, which marks its entries as not
    // reusable.
    const std::optional<FolderIcons::Seen> recent = FolderIcons::look(folder);
    ASSERT_TRUE(recent);
    EXPECT_EQ(recent->folder, (std::array<qint64, 4>{}));

    // Immutable, so that a refresh cannot move its times: read again however long ago it changed.
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    int flags = 0;
    ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags);
    const int immutable = flags | FS_IMMUTABLE_FL;
    // Setting FS_IMMUTABLE_FL needs privilege and filesystem support; when refused, this part is
    // skipped instead of failing.
    if (::ioctl(descriptor, FS_IOC_SETFLAGS, &immutable) == 0) {
        // Computes how long ago the inode's status last changed from st_ctim and waits until that
        // lies more than 200 ms back.
        const auto changedLongAgo = [&] { // longer than a look counts a change as recent
            struct stat info {};
            ::fstat(descriptor, &info);
            const auto changed =
                std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::seconds(info.st_ctim.tv_sec) + std::chrono::nanoseconds(info.st_ctim.tv_nsec)));
            return std::chrono::system_clock::now() - changed > std::chrono::milliseconds(200);
        };
        EXPECT_TRUE(test::waitUntil(changedLongAgo));
        const std::optional<FolderIcons::Seen> fixed = FolderIcons::look(folder);
        ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
        ASSERT_TRUE(fixed);
        EXPECT_EQ(fixed->folder, (std::array<qint64, 4>{}));
    }
    ::close(descriptor);
}

// A new image gets a new file name and the old file is deleted; setting the same image again keeps
// the file already in use.
TEST_F(FolderIconsTest, ChangingTheIconUsesANewFileAndDeletesTheOld)
{
    ASSERT_TRUE(icons.setIcon(solidImage(Qt::red), folder));
    const QString first = customIconFile(folder);
    ASSERT_TRUE(icons.setIcon(solidImage(Qt::blue), folder));
    const QString second = customIconFile(folder);

    EXPECT_NE(first, second);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_EQ(DirectoryFile::icon(folder), second);
    // Exactly one file stays in the store: the one both mechanisms name.
    EXPECT_EQ(storedFiles(), QStringList{QFileInfo(second).fileName()});

    ASSERT_TRUE(icons.setIcon(solidImage(Qt::blue), folder));
    EXPECT_EQ(customIconFile(folder), second) << "the same image keeps its file";
    EXPECT_TRUE(QFileInfo::exists(second));
}

// Two folders with the same image still get separate files, so removing one folder's icon cannot
// delete the file of the other.
TEST_F(FolderIconsTest, EachFolderKeepsItsOwnFile)
{
    const QString other = dir.filePath(QStringLiteral("Other"));
    ASSERT_TRUE(QDir().mkdir(other));
    ASSERT_TRUE(icons.setIcon(solidImage(Qt::red), folder));
    ASSERT_TRUE(icons.setIcon(solidImage(Qt::red), other));
    EXPECT_NE(customIconFile(folder), customIconFile(other));
    ASSERT_TRUE(icons.removeIcon(other));
    EXPECT_TRUE(QFileInfo::exists(customIconFile(folder)));
}

TEST_F(FolderIconsTest, DiscardingUnusedIconsKeepsOnlyTheFilesTheMechanismsName)
{
    ASSERT_TRUE(icons.setIcon(solidImage(Qt::red), folder));
    const QString used = customIconFile(folder);
    // PNGs stored ahead of changes that were then not made: one for a styled folder, one for a folder that
    // went away.
    ASSERT_TRUE(icons.store().store(folder, encodePng(solidImage(Qt::blue))));
    const QString gone = dir.filePath(QStringLiteral("Gone"));
    // Gone is never created; its stored file has no folder at all.
    ASSERT_TRUE(icons.store().store(gone, encodePng(solidImage(Qt::green))));
    ASSERT_EQ(storedFiles().size(), 3);

    // Each call deletes the stored files for that folder that no mechanism names; the file in use
    // stays.
    icons.discardUnusedIcons(folder);
    icons.discardUnusedIcons(gone);
    EXPECT_EQ(storedFiles(), QStringList{QFileInfo(used).fileName()});
    EXPECT_EQ(customIconFile(folder), used);
    EXPECT_EQ(DirectoryFile::icon(folder), used);
}

TEST_F(FolderIconsTest, RemoveUndoesEverything)
{
    ASSERT_TRUE(icons.setIcon(solidImage(Qt::red), folder));
    // A null image acts as a removal: the gvfs key is cleared, .directory is deleted and the store
    // is emptied.
    ASSERT_TRUE(icons.setIcon(QImage(), folder)) << "a null image removes";

    EXPECT_TRUE(GvfsMetadata::customIcon(folder).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(DirectoryFile::filePath(folder)));
    EXPECT_TRUE(storedFiles().isEmpty());
    EXPECT_TRUE(icons.removeIcon(folder)) << "removing twice is harmless";
}

// The .directory holds a group of another program before the icon is set; removing the icon must
// leave that group as it was.
TEST_F(FolderIconsTest, RemoveKeepsForeignDirectoryEntries)
{
    QFile file(DirectoryFile::filePath(folder));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Dolphin]\nViewMode=2\n");
    file.close();
    ASSERT_TRUE(icons.setIcon(solidImage(Qt::green), folder));
    ASSERT_TRUE(icons.removeIcon(folder));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // trimmed() allows the rewritten file to differ in trailing whitespace only.
    EXPECT_EQ(file.readAll().trimmed(), QByteArray("[Dolphin]\nViewMode=2"));
}

TEST_F(FolderIconsTest, MissingFolderFileAndSymbolicLinkAreRefusedUntouched)
{
    const QString missing = dir.filePath(QStringLiteral("missing"));
    EXPECT_FALSE(icons.setIcon(solidImage(Qt::red), missing));
    EXPECT_FALSE(icons.removeIcon(missing));
    EXPECT_FALSE(QFileInfo::exists(missing));

    const QString plainFile = dir.filePath(QStringLiteral("file.txt"));
    // Opening for writing creates the empty file; the temporary QFile closes it at once.
    QFile(plainFile).open(QIODevice::WriteOnly);
    const Result<void> notAFolder = icons.setIcon(solidImage(Qt::red), plainFile);
    ASSERT_FALSE(notAFolder);
    EXPECT_TRUE(notAFolder.error().contains(QStringLiteral("it is not a folder"))) << notAFolder.error().toStdString();

    const QString link = dir.filePath(QStringLiteral("link"));
    // The link leads to the real folder, so following it would style folder; the checks below show
    // that nothing was written there.
    ASSERT_TRUE(QFile::link(folder, link));
    const Result<void> aLink = icons.setIcon(solidImage(Qt::red), link);
    ASSERT_FALSE(aLink);
    EXPECT_TRUE(aLink.error().contains(QStringLiteral("it is a symbolic link"))) << aLink.error().toStdString();
    EXPECT_TRUE(GvfsMetadata::customIcon(link).isEmpty());
    EXPECT_TRUE(GvfsMetadata::customIcon(folder).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(DirectoryFile::filePath(folder)));
    EXPECT_TRUE(storedFiles().isEmpty());
}

TEST_F(FolderIconsTest, AFolderThatRefusesOnePlaceKeepsItsPreviousIconInBoth)
{
    ASSERT_TRUE(icons.setIcon(solidImage(Qt::red), folder));
    const QString before = customIconFile(folder);
    {
        // The folder is made unwritable, so writing .directory fails after the gvfs key has
        // already been set, and the set has to take that key back.
        const test::ReadOnlyFolder readOnly(folder);
        if (!readOnly.isEffective())
            GTEST_SKIP() << "cannot make a folder read-only here";
        const Result<void> refused = icons.setIcon(solidImage(Qt::blue), folder);
        ASSERT_FALSE(refused);
        // The error has the form "cannot write <path>: <reason>".
        EXPECT_TRUE(refused.error().startsWith("cannot write " + DirectoryFile::filePath(folder) + ": "))
            << refused.error().toStdString();
        EXPECT_EQ(customIconFile(folder), before) << "the gvfs key that took is put back";
        EXPECT_EQ(DirectoryFile::icon(folder), before);
        EXPECT_EQ(storedFiles(), QStringList{QFileInfo(before).fileName()}) << "the new file is gone";
    }
    // Write access is back once readOnly has gone out of scope, so the icon can now be removed and
    // its file deleted.
    ASSERT_TRUE(icons.removeIcon(folder));
    EXPECT_TRUE(storedFiles().isEmpty());
}

// A .directory that is no regular file is never written through, and the set takes nothing.
TEST_F(FolderIconsTest, ARefusedDirectoryFileLeavesNoIconInTheOtherPlace)
{
    const QString entry = DirectoryFile::filePath(folder);
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    // Three things that are no regular file at the .directory path: a link to a target that does
    // not exist, a directory and a named pipe.
    const std::vector<std::function<bool()>> refusals{
        [&] { return QFile::link(target, entry); },
        [&] { return QDir().mkdir(entry); },
        [&] { return ::mkfifo(QFile::encodeName(entry).constData(), 0644) == 0; },
    };
    for (const auto& refuse : refusals) {
        ASSERT_TRUE(refuse());
        const Result<void> refused = icons.setIcon(solidImage(Qt::blue), folder);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), entry + QStringLiteral(" is not a regular file"));
        EXPECT_TRUE(GvfsMetadata::customIcon(folder).isEmpty()) << "the gvfs key is taken back";
        EXPECT_TRUE(storedFiles().isEmpty());
        // The link target still does not exist, which shows the write never went through the link.
        EXPECT_FALSE(QFileInfo::exists(target));
        // remove() takes away the link and the pipe, rmdir() the directory, so the next refusal
        // can be made at the same path.
        ASSERT_TRUE(QFile::remove(entry) || QDir().rmdir(entry));
    }
}

TEST_F(FolderIconsTest, IconFollowsGvfsThenDirectoryThenTheme)
{
    // With neither entry set, the icon comes from the theme or from bundled artwork.
    const QImage plain = icons.icon(folder);
    ASSERT_FALSE(plain.isNull()) << "theme folder or bundled artwork";
    const QString themed = IconTheme::iconPath(QStringLiteral("folder"));
    // The theme comparison is made only when the theme has a folder icon.
    if (!themed.isEmpty()) {
        EXPECT_EQ(plain, QImage(themed).convertToFormat(plain.format()));
    }

    const QString own = dir.filePath(QStringLiteral("own.png"));
    ASSERT_TRUE(solidImage(Qt::yellow, 16).save(own));
    ASSERT_TRUE(DirectoryFile::setIcon(folder, own));
    EXPECT_EQ(icons.icon(folder).pixelColor(1, 1), QColor(Qt::yellow));

    ASSERT_TRUE(solidImage(Qt::cyan, 16).save(folder + QStringLiteral("/inside.png")));
    // A name starting with "./" is resolved inside the folder itself.
    ASSERT_TRUE(DirectoryFile::setIcon(folder, QStringLiteral("./inside.png")));
    EXPECT_EQ(icons.icon(folder).pixelColor(1, 1), QColor(Qt::cyan)) << "./name is inside the folder";

    ASSERT_TRUE(GvfsMetadata::setCustomIcon(folder, QUrl::fromLocalFile(own).toString()));
    // The .directory entry now names a missing file while gvfs names yellow; seeing yellow shows
    // gvfs is asked first.
    ASSERT_TRUE(DirectoryFile::setIcon(folder, QStringLiteral("/nonexistent.png")));
    EXPECT_EQ(icons.icon(folder).pixelColor(1, 1), QColor(Qt::yellow)) << "gvfs first";

    // setIcon rewrites both entries, so its colour wins over both earlier ones.
    ASSERT_TRUE(icons.setIcon(solidImage(Qt::magenta), folder));
    EXPECT_EQ(icons.icon(folder).pixelColor(1, 1), QColor(Qt::magenta));
}

// Six threads share one FolderIcons, each working on its own folder, setting icons and reading
// them back at the same time.
TEST_F(FolderIconsTest, ConcurrentCallersOnSeveralFoldersAllSucceed)
{
    constexpr int folders = 6;
    std::vector<QString> paths;
    for (int i = 0; i < folders; ++i) {
        paths.push_back(dir.filePath(QStringLiteral("f%1").arg(i)));
        ASSERT_TRUE(QDir().mkdir(paths.back()));
    }
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    for (int i = 0; i < folders; ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 5; ++round) {
                // round * 60 gives hues 0, 60, 120, 180 and 240, so each round sets a different
                // image and replaces the folder's file.
                if (!icons.setIcon(solidImage(QColor::fromHsv(round * 60, 255, 255)), paths[size_t(i)]))
                    ++failures;
                (void)icons.icon(paths[size_t(i)]);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    // After all replacements each folder keeps exactly one file, so no deletion was lost to the
    // concurrency.
    EXPECT_EQ(storedFiles().size(), folders) << "one file per folder is left";
}

} // namespace

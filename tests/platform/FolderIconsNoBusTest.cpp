// Runs with DBUS_SESSION_BUS_ADDRESS pointing at no bus (see CMakeLists.txt): GIO decides once per process
// whether gvfs is reachable, so this case needs a process of its own.
#include "platform/FolderIcons.h"

#include "platform/DirectoryFile.h"
#include "platform/FolderIconStore.h"
#include "platform/GvfsMetadata.h"
#include "platform/PngEncoder.h"
#include "support/LogCapture.h"

#include "ReadOnlyFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace pigmo;

namespace {

// A small opaque image, encoded with encodePng for change().
QImage redImage()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

TEST(FolderIconsNoBusTest, WithoutTheMetadataServiceTheIconIsSetInDirectoryAndTheSetSaysWhatIsMissing)
{
    // Confirms the process points at no bus, as the case needs.
    ASSERT_TRUE(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(QStringLiteral("nonexistent")));
    QTemporaryDir dir;
    test::LogCapture logs;
    FolderIcons icons;

    // With no session bus, GvfsMetadata refuses with "not supported" and gives "no session bus" as
    // its reason.
    const Result<void> gvfs = GvfsMetadata::setCustomIcon(dir.path(), QStringLiteral("file:///x.png"));
    EXPECT_FALSE(gvfs);
    EXPECT_TRUE(gvfs.error().contains(QStringLiteral("not supported"))) << gvfs.error().toStdString();
    EXPECT_EQ(GvfsMetadata::unavailableReason(), QStringLiteral("no session bus"));

    // change() takes the image, its PNG and the folder; apply() succeeds through .directory alone,
    // and missing() reports the absent bus.
    Result<FolderIcons::Change> change = icons.change(redImage(), encodePng(redImage()), dir.path());
    ASSERT_TRUE(change);
    FolderIcons::Change made = std::move(change).value();
    ASSERT_TRUE(made.apply()) << ".directory took effect";
    EXPECT_EQ(made.missing(), QStringLiteral("no session bus"));
    made.commit();
    EXPECT_EQ(DirectoryFile::icon(dir.path()), made.storedFile());
    EXPECT_TRUE(icons.setIcon(redImage(), dir.path()));
    // The missing-bus notice must be logged only once, even after a later setIcon.
    EXPECT_EQ(logs.count(QStringLiteral("FolderIcons: folder icons are set in .directory files only: no session bus")),
              1)
        << "said once";
    EXPECT_TRUE(icons.removeIcon(dir.path()));
    EXPECT_TRUE(DirectoryFile::icon(dir.path()).isEmpty());
}

TEST(FolderIconsNoBusTest, NoMechanismReportsFailureAndLeavesNothingBehind)
{
    QTemporaryDir dir;
    test::ReadOnlyFolder readOnly(dir.path());
    if (!readOnly.isEffective())
        GTEST_SKIP() << "cannot make a folder read-only here";
    test::LogCapture logs;
    FolderIcons icons;

    // With the folder read-only no mechanism works: the failure is logged, no stored PNG is left
    // behind, and icon() still returns the plain folder icon.
    EXPECT_FALSE(icons.setIcon(redImage(), dir.path()));
    EXPECT_TRUE(logs.contains(QStringLiteral(".directory failed")));
    EXPECT_TRUE(QDir(FolderIconStore::defaultDirectory()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(icons.icon(dir.path()).isNull()) << "the plain folder icon";
}

} // namespace

/*
 * Checks that DirectoryHandle opens only a real folder, refusing a link to one unless asked to
 * follow it, and that readFile, kindOf and removeFile act on names inside the opened folder.
 * readFile gives the bytes of a regular file, no value for a missing name, and an error for
 * anything over the size limit or not a regular file.
 */
#include "base/DirectoryHandle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace pigmo;

namespace {

// Creates or truncates the file and writes the bytes. An ASSERT_TRUE failing in this void helper
// ends only the helper, not the calling test.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// A folder that is a link is refused when it is to be changed, followed when it is only looked at; what is not
// a regular file inside is refused by name, a FIFO without waiting for a writer.
TEST(DirectoryHandleTest, OpensTheFolderItselfAndReadsOnlyRegularFilesInIt)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::link(folder, link));
    writeAll(dir.filePath(QStringLiteral("file")), "x");
    // By default the last component of the path is not followed, so a link to a folder is refused
    // with its own message.
    EXPECT_EQ(DirectoryHandle::open(link).error(), QStringLiteral("it is a symbolic link"));
    EXPECT_EQ(DirectoryHandle::open(dir.filePath(QStringLiteral("file"))).error(),
              QStringLiteral("it is not a folder"));
    EXPECT_EQ(DirectoryHandle::open(dir.filePath(QStringLiteral("missing"))).error(),
              QStringLiteral("No such file or directory"));
    EXPECT_TRUE(DirectoryHandle::open(link, DirectoryHandle::LastLink::follow));

    const Result<DirectoryHandle> opened = DirectoryHandle::open(folder);
    ASSERT_TRUE(opened);
    // These entries are made after the folder was opened, and the handle still finds them by name.
    writeAll(folder + QStringLiteral("/text"), "hello");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("file")), folder + QStringLiteral("/link")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/fifo")).constData(), 0644), 0);
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("sub")));
    EXPECT_EQ(**opened->readFile("text", 5), QByteArray("hello"));
    // A limit of 4 against the 5 bytes of "hello" fails, and the error names the full path. With 5
    // the read succeeds, so a file exactly at the limit passes.
    EXPECT_EQ(opened->readFile("text", 4).error(), QStringLiteral("%1/text is larger than 4 bytes").arg(folder));
    EXPECT_EQ(*opened->readFile("missing", 5), std::nullopt);
    // A link to a regular file, a FIFO and a subfolder each count as Kind::other, and readFile
    // refuses each by name. The link is refused even though its target is a regular file.
    for (const char* name : {"link", "fifo", "sub"}) {
        EXPECT_EQ(opened->readFile(name, 5).error(),
                  QStringLiteral("%1/%2 is not a regular file").arg(folder, QString::fromLatin1(name)));
        EXPECT_EQ(*opened->kindOf(name), DirectoryHandle::Kind::other);
    }
    EXPECT_TRUE(opened->removeFile("link"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("file")))) << "the link went, not its target";
    // After removal kindOf says absent, which keeps a missing name apart from one of another kind.
    EXPECT_EQ(*opened->kindOf("link"), DirectoryHandle::Kind::absent);
    EXPECT_TRUE(opened->removeFile("link")) << "nothing to remove is no failure";
}

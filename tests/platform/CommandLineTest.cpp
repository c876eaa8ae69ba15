/*
 * Tests CommandLine::parse, which turns the program's arguments and a base folder for relative
 * names into a CommandLineResult. The result holds an optional LaunchRequest (an action plus
 * folders), text for output and errorOutput, an exit code, a verbose flag and the folders that
 * could not be reached, each with a reason. The tests also cover LaunchRequest's byte form, which
 * must reproduce an equal request and reject truncated, oversized or inconsistent input. The
 * fixture makes folders named "a b" and "ç" in a temporary folder, so spaces and non-ASCII names
 * are exercised and relative arguments resolve there.
 */
#include "platform/CommandLine.h"

#include "base/LocalPath.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>

using namespace pigmo;
using Action = LaunchRequest::Action;

namespace {

class CommandLineTest : public ::testing::Test {
protected:
    // dir must be declared before a and c, because their initialisers call dir.filePath and
    // members are initialised in declaration order.
    QTemporaryDir dir;
    QString a = dir.filePath(QStringLiteral("a b"));
    QString c = dir.filePath(QStringLiteral("ç"));

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkdir(a));
        ASSERT_TRUE(QDir().mkdir(c));
    }

    // Adds the program name in front, as argv[0] would be, and resolves relative arguments against
    // the temporary folder.
    CommandLineResult parse(QStringList arguments) const
    {
        arguments.prepend(QStringLiteral("pigmo2"));
        return CommandLine::parse(arguments, dir.path());
    }
};

TEST_F(CommandLineTest, PlainStartAndAutostart)
{
    // No arguments gives a default request, the same request that a launch action with no folders
    // reads back as.
    EXPECT_EQ(parse({}).request, LaunchRequest{});
    EXPECT_EQ(parse({QStringLiteral("--autostart")}).request->action, Action::autostart);
}

TEST_F(CommandLineTest, VerboseGoesWithAnyRequestAndIsNotHandedOver)
{
    EXPECT_FALSE(parse({}).verbose);
    const CommandLineResult smart = parse({QStringLiteral("--smart"), QStringLiteral("--verbose"), a});
    EXPECT_TRUE(smart.verbose);
    ASSERT_TRUE(smart.request);
    EXPECT_EQ(smart.request->action, Action::smart);
    EXPECT_EQ(smart.request->folders, QStringList{a});
    // Verbose lives on the result, not on the request, so the byte round trip carries only the
    // action and folders.
    EXPECT_EQ(LaunchRequest::fromBytes(smart.request->toBytes()), smart.request);
    EXPECT_TRUE(parse({QStringLiteral("--verbose")}).verbose);
    EXPECT_EQ(parse({QStringLiteral("--verbose")}).request, LaunchRequest{});
}

TEST_F(CommandLineTest, OpenAndSmartKeepOnlyExistingLocalFoldersInOrderEachOnce)
{
    const QString file = dir.filePath(QStringLiteral("file.txt"));
    QFile(file).open(QIODevice::WriteOnly);
    // The arguments are c as a file URI, a by relative name, a plain file, a missing path, a
    // remote URL, and a path with ".." and a trailing slash that resolves back to a. Only {c, a}
    // remain, in first-seen order, with the duplicate dropped.
    const CommandLineResult open =
        parse({QStringLiteral("--open"), QUrl::fromLocalFile(c).toString(), QStringLiteral("a b"), file,
               QStringLiteral("/missing"), QStringLiteral("sftp://host/dir"), a + QStringLiteral("/../a b/")});
    ASSERT_TRUE(open.request);
    EXPECT_EQ(open.request->action, Action::open);
    EXPECT_EQ(open.request->folders, (QStringList{c, a}));

    const CommandLineResult smart = parse({QStringLiteral("--smart"), a});
    EXPECT_EQ(smart.request->action, Action::smart);
    EXPECT_EQ(smart.request->folders, QStringList{a});
    EXPECT_EQ(parse({a}).request->action, Action::open) << "Open With passes bare folders";
}

TEST_F(CommandLineTest, SubfoldersTakeEachFoldersVisibleSubfoldersInItsPlace)
{
    // Subfolders are created as z then m to show the result is sorted, not listed in creation
    // order. The hidden folder must be skipped.
    for (const char* sub : {"a b/z", "a b/m", "a b/.hidden", "ç/only"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromUtf8(sub)));
    // A link inside a that points to a folder is left out of a's subfolders.
    ASSERT_TRUE(QFile::link(c, a + QStringLiteral("/link")));
    const CommandLineResult open =
        parse({QStringLiteral("--open"), QStringLiteral("--subfolders"), QUrl::fromLocalFile(a).toString(), c});
    ASSERT_TRUE(open.request) << open.errorOutput.toStdString();
    EXPECT_EQ(open.request->action, Action::open);
    EXPECT_EQ(open.request->folders,
              (QStringList{a + QStringLiteral("/m"), a + QStringLiteral("/z"), c + QStringLiteral("/only")}));
    // --subfolders with no action acts on the folders like the others. With --smart, the action
    // stays smart.
    EXPECT_EQ(parse({QStringLiteral("--subfolders"), c}).request->folders, QStringList{c + QStringLiteral("/only")});
    EXPECT_EQ(parse({QStringLiteral("--smart"), QStringLiteral("--subfolders"), c}).request->action, Action::smart);

    // Folders that hold none are named for the window to say so; styling them finds nothing.
    const CommandLineResult empty =
        parse({QStringLiteral("--open"), QStringLiteral("--subfolders"), c + QStringLiteral("/only")});
    ASSERT_TRUE(empty.request);
    // A folder with no visible subfolders under --open gives nothingFound and still names the
    // folder, and that request survives the byte form.
    EXPECT_EQ(empty.request->action, Action::nothingFound);
    EXPECT_EQ(empty.request->folders, QStringList{c + QStringLiteral("/only")});
    EXPECT_EQ(LaunchRequest::fromBytes(empty.request->toBytes()), empty.request);
    const CommandLineResult styled =
        parse({QStringLiteral("--smart"), QStringLiteral("--subfolders"), c + QStringLiteral("/only")});
    // The same empty case under --smart is an error rather than a request.
    EXPECT_EQ(styled.exitCode, 1);
    EXPECT_EQ(styled.errorOutput, QStringLiteral("No folders found."));
    // --subfolders with no folders, or together with --autostart, is rejected with status 1.
    EXPECT_EQ(parse({QStringLiteral("--subfolders")}).exitCode, 1);
    EXPECT_EQ(parse({QStringLiteral("--autostart"), QStringLiteral("--subfolders")}).exitCode, 1);
}

TEST_F(CommandLineTest, NoFoldersFoundExitsWithStatusOne)
{
    const QString file = dir.filePath(QStringLiteral("file.txt"));
    QFile(file).open(QIODevice::WriteOnly);
    // These cover no folder at all, only a plain file, and only a web URL: each ends without a
    // request and with status 1.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--open")}, QStringList{QStringLiteral("--smart"), file},
          QStringList{QStringLiteral("--open"), QStringLiteral("https://example.com/")}}) {
        const CommandLineResult result = parse(arguments);
        EXPECT_FALSE(result.request);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.errorOutput, QStringLiteral("No folders found."));
    }
}

// A plain file names no folder and is left out; everything else that cannot be reached as a folder is named
// with the reason, in the order given.
TEST_F(CommandLineTest, NamedFoldersThatCannotBeReachedAreListedWithTheirReason)
{
    const QString file = dir.filePath(QStringLiteral("file.txt"));
    QFile(file).open(QIODevice::WriteOnly);
    // A link to a name that does not exist, and a link that points to itself so resolving it never
    // ends.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("dangling"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("loop")), dir.filePath(QStringLiteral("loop"))));
    const QStringList arguments{QStringLiteral("--smart"),
                                QStringLiteral("dangling"),
                                file,
                                a,
                                QStringLiteral("loop/"),
                                QStringLiteral("Missing"),
                                file + QStringLiteral("/inside"),
                                QStringLiteral("sftp://host/dir")};
    const CommandLineResult smart = parse(arguments);
    ASSERT_TRUE(smart.request);
    EXPECT_EQ(smart.request->folders, QStringList{a});
    // Relative names are reported as absolute paths under the base folder, the remote URL is
    // reported as given, and the plain file is absent because it names no folder.
    const QList<UnreachableFolder> expected{
        {dir.filePath(QStringLiteral("dangling")), QStringLiteral("it is a symbolic link to nothing")},
        {dir.filePath(QStringLiteral("loop")), QStringLiteral("too many levels of symbolic links")},
        {dir.filePath(QStringLiteral("Missing")), QStringLiteral("no such file or directory")},
        {file + QStringLiteral("/inside"), QStringLiteral("not a directory")},
        {QStringLiteral("sftp://host/dir"), QStringLiteral("it is not a folder on this computer")},
    };
    EXPECT_EQ(smart.unreachable, expected);

    // With nothing else to style, --smart ends with the status of folders not styled; --open finds none.
    QStringList unreachableOnly = arguments;
    unreachableOnly.removeAll(a);
    const CommandLineResult none = parse(unreachableOnly);
    EXPECT_FALSE(none.request);
    // With only unreachable folders, --smart exits with noneReachable and prints nothing, while
    // --open gives status 1 with the message. Both still list every unreachable folder.
    EXPECT_EQ(none.exitCode, CommandLineResult::noneReachable);
    EXPECT_TRUE(none.errorOutput.isEmpty());
    EXPECT_EQ(none.unreachable, expected);
    unreachableOnly[0] = QStringLiteral("--open");
    const CommandLineResult open = parse(unreachableOnly);
    EXPECT_EQ(open.exitCode, 1);
    EXPECT_EQ(open.errorOutput, QStringLiteral("No folders found."));
    EXPECT_EQ(open.unreachable, expected);
}

// Names that are no UTF-8 arrive as bytes, travel as bytes and name their folders.
TEST_F(CommandLineTest, FolderNamesThatAreNoUtf8KeepTheirBytes)
{
    // A lone 0xe9 byte is not valid UTF-8. The second name mixes invalid bytes with valid UTF-8,
    // so a partly valid name is tested too.
    const QByteArray latin1 = QFile::encodeName(dir.path()) + "/caf\xe9";
    const QByteArray mixed = QFile::encodeName(dir.path()) + "/\xff\xfe \xc3\xa9t\xc3\xa9";
    for (const QByteArray& name : {latin1, mixed})
        ASSERT_EQ(::mkdir(name.constData(), 0755), 0);
    const char* argv[] = {"pigmo2", "--smart", latin1.constData(), mixed.constData()};
    // CommandLine::arguments builds the list from raw argv bytes, and encodeLocalPath must give
    // back exactly those bytes for each folder.
    const QStringList arguments = CommandLine::arguments(4, argv);
    const CommandLineResult smart = CommandLine::parse(arguments, dir.path());
    ASSERT_TRUE(smart.request);
    ASSERT_EQ(smart.request->folders.size(), 2);
    EXPECT_TRUE(smart.unreachable.isEmpty());
    EXPECT_EQ(encodeLocalPath(smart.request->folders[0]), latin1);
    EXPECT_EQ(encodeLocalPath(smart.request->folders[1]), mixed);
    // Handed over whole: the running program gets the same bytes.
    const std::optional<LaunchRequest> received = LaunchRequest::fromBytes(smart.request->toBytes());
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, *smart.request);
    EXPECT_TRUE(smart.request->toBytes().contains(latin1));
    // And as a "file:" URI, percent-encoded.
    const QByteArray uri = "file://" + QByteArray(latin1).toPercentEncoding("/");
    const CommandLineResult byUri =
        CommandLine::parse({QStringLiteral("pigmo2"), QStringLiteral("--smart"), QString::fromLatin1(uri)}, dir.path());
    ASSERT_TRUE(byUri.request);
    EXPECT_EQ(byUri.request->folders, QStringList{smart.request->folders[0]});
}

TEST_F(CommandLineTest, HelpVersionAndMistakes)
{
    QCoreApplication::setApplicationName(QStringLiteral("pigmo2"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0.0"));
    const CommandLineResult help = parse({QStringLiteral("--help")});
    EXPECT_FALSE(help.request);
    EXPECT_EQ(help.exitCode, 0);
    // The help text must name every option, while --version prints the application name and
    // version set just above.
    for (const char* option : {"--open", "--smart", "--subfolders", "--autostart", "--version"})
        EXPECT_TRUE(help.output.contains(QLatin1String(option))) << option;
    EXPECT_EQ(parse({QStringLiteral("--version")}).output, QStringLiteral("pigmo2 2.0.0"));

    const CommandLineResult unknown = parse({QStringLiteral("--frobnicate")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.errorOutput.contains(QStringLiteral("frobnicate")));
    // --open and --smart together are a mistake, exiting with status 1.
    EXPECT_EQ(parse({QStringLiteral("--open"), QStringLiteral("--smart"), a}).exitCode, 1);
}

TEST_F(CommandLineTest, RequestSurvivesItsWireFormOnlyWhenWellFormed)
{
    const LaunchRequest request{Action::smart, {a, c}};
    EXPECT_EQ(LaunchRequest::fromBytes(request.toBytes()), request);
    EXPECT_FALSE(LaunchRequest::fromBytes(QByteArray("junk")));
    QByteArray truncated = request.toBytes();
    // Dropping the last three bytes cuts into the final folder name, and the request must be
    // rejected rather than shortened.
    truncated.chop(3);
    EXPECT_FALSE(LaunchRequest::fromBytes(truncated));
    QByteArray boastful = LaunchRequest{Action::open, {}}.toBytes();
    boastful.append(QByteArray::fromHex("fffffff0") + "abc"); // claims four gigabytes, sends three bytes
    EXPECT_FALSE(LaunchRequest::fromBytes(boastful));
    // A launch with no folders reads back equal to the default request.
    EXPECT_EQ(LaunchRequest::fromBytes(LaunchRequest{Action::launch, {}}.toBytes()), LaunchRequest{});
}

TEST_F(CommandLineTest, ANotificationTravelsByNameAlone)
{
    LaunchRequest notification{Action::notify, {}};
    notification.notification = QStringLiteral("pigmoTestApplyAnimation");
    EXPECT_EQ(LaunchRequest::fromBytes(notification.toBytes()), notification);
    // A notification names exactly one thing.
    EXPECT_FALSE(LaunchRequest::fromBytes(LaunchRequest{Action::notify, {}}.toBytes().chopped(4)));
    // The byte at offset 4 holds the action. Rewriting it on a two-folder open request must give
    // bytes that are rejected.
    EXPECT_FALSE(LaunchRequest::fromBytes(LaunchRequest{Action::open, {a, c}}.toBytes().replace(4, 1, "\x04")));
    QByteArray unknown = notification.toBytes();
    // The value just past nothingFound names no action and must be rejected.
    unknown[4] = char(int(Action::nothingFound) + 1);
    EXPECT_FALSE(LaunchRequest::fromBytes(unknown));
}

} // namespace

TEST_F(CommandLineTest, ALinkToAFolderIsFollowedToThatFolder)
{
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(a, link));
    const CommandLineResult smart = parse({QStringLiteral("--smart"), QStringLiteral("link")});
    ASSERT_TRUE(smart.request);
    // A relative link to a folder is followed, and the folder is reported by its canonical path.
    EXPECT_EQ(smart.request->folders, QStringList{QFileInfo(a).canonicalFilePath()});

    // The link and the folder's own URI, with the host a file manager may write, are one folder.
    const QString uri = QStringLiteral("file://localhost") + QUrl::fromLocalFile(a).path(QUrl::FullyEncoded);
    const CommandLineResult twice = parse({QStringLiteral("--smart"), QStringLiteral("link"), uri});
    ASSERT_TRUE(twice.request);
    EXPECT_EQ(twice.request->folders, QStringList{QFileInfo(a).canonicalFilePath()});
}

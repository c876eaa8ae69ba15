// The entries' core: titles for what is selected, the hand-over it writes and the start of the program.

#include "colorize_menu.h"

#include "extension/ExtensionTestSupport.h"
#include "support/FileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace pigmo;
using namespace pigmo::test;

namespace {

// Adds conversions from path lists to the NULL-terminated URI arrays that the menu's C functions
// take. The URI bytes live in a vector the caller keeps, and the pointer array points into it.
class ColorizeMenuTest : public EntriesTest {
protected:
    // A NULL-terminated array of the URIs, valid while `uris` lives.
    static std::vector<const gchar*> strv(const std::vector<QByteArray>& uris)
    {
        // The pointers point into the QByteArrays, so the vector passed in must outlive the
        // result. That is why title and chooseFolders keep uris in a named local.
        std::vector<const gchar*> result;
        for (const QByteArray& uri : uris)
            result.push_back(uri.constData());
        result.push_back(nullptr);
        return result;
    }
    static std::vector<QByteArray> urisOf(const QStringList& paths)
    {
        std::vector<QByteArray> uris;
        // Each path becomes a file URI through fileURI and then UTF-8, the form the C functions
        // receive.
        for (const QString& path : paths)
            uris.push_back(fileURI(path).toUtf8());
        return uris;
    }

    static QString title(const QStringList& paths)
    {
        const std::vector<QByteArray> uris = urisOf(paths);
        // strv(uris) is a temporary that lives until the end of this full expression, long enough
        // for the call. The returned text belongs to the caller and is freed with g_free.
        gchar* text = pigmo_colorize_selection_title(strv(uris).data());
        const QString result = text ? QString::fromUtf8(text) : QStringLiteral("<none>");
        g_free(text);
        return result;
    }

    static void chooseFolders(const QStringList& paths)
    {
        const std::vector<QByteArray> uris = urisOf(paths);
        // As in title, the pointer array lives only through the call, while uris holds the bytes
        // it points to.
        pigmo_colorize_folders(strv(uris).data());
    }
};

// The desktop's notification service as the session bus offers it: owns its well-known name on the
// test's session bus and records what it is asked to show.
class NotificationReceiver {
public:
    // These are the four string arguments of a Notify call that the tests look at. The replaces
    // id, actions, hints and timeout are not kept.
    struct Shown {
        QString appName, icon, summary, body;
    };

    NotificationReceiver()
    {
        // Without a session bus, bus_ stays null and the object does nothing, so isListening
        // reports false, which the tests assert on.
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (bus_ == nullptr)
            return;
        // This describes the single Notify method with its usual arguments: app name, replaces id,
        // icon, summary, body, actions, hints and timeout in, and the new id out.
        static const char* const xml =
            "<node><interface name='org.freedesktop.Notifications'><method name='Notify'>"
            "<arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>"
            "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>"
            "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/>"
            "</method></interface></node>";
        node_ = g_dbus_node_info_new_for_xml(xml, nullptr);
        // The vtable is static so that it outlives the registration. Only the method-call slot is
        // set, since the interface has no properties.
        static const GDBusInterfaceVTable vtable{&NotificationReceiver::call, nullptr, nullptr, {}};
        // this is passed as user data so the static call can reach shown_. The object must
        // therefore keep its address while registered, which is why copying is deleted.
        object_ = g_dbus_connection_register_object(bus_, "/org/freedesktop/Notifications", node_->interfaces[0],
                                                    &vtable, this, nullptr, nullptr);
        // The name is requested only after the object is registered, so a sender that finds the
        // name can already reach Notify.
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.Notifications", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply != nullptr) {
            guint32 result = 0;
            g_variant_get(reply, "(u)", &result);
            owned_ = result == 1; // the primary owner
            g_variant_unref(reply);
        }
    }
    // Releases the name only if it was granted, then unregisters the object before freeing the
    // node info it was built from and dropping the bus reference.
    ~NotificationReceiver()
    {
        if (bus_ == nullptr)
            return;
        if (owned_) {
            GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "ReleaseName",
                                                          g_variant_new("(s)", "org.freedesktop.Notifications"),
                                                          nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            if (reply != nullptr)
                g_variant_unref(reply);
        }
        g_dbus_connection_unregister_object(bus_, object_);
        g_dbus_node_info_unref(node_);
        g_object_unref(bus_);
    }
    NotificationReceiver(const NotificationReceiver&) = delete;
    NotificationReceiver& operator=(const NotificationReceiver&) = delete;

    bool isListening() const { return owned_; }
    const QList<Shown>& shown() const { return shown_; }

private:
    // Unpacks only the four strings, and each nullptr in g_variant_get skips an argument. The &s
    // forms borrow from parameters, so the strings are copied into QStrings before the call
    // returns.
    static void call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                     GDBusMethodInvocation* invocation, gpointer self)
    {
        const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &app, nullptr, &icon, &summary, &body, nullptr, nullptr,
                      nullptr);
        static_cast<NotificationReceiver*>(self)->shown_.append(
            {QString::fromUtf8(app), QString::fromUtf8(icon), QString::fromUtf8(summary), QString::fromUtf8(body)});
        // Every notification is answered with id 1, which completes the sender's call.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
    }

    GDBusConnection* bus_ = nullptr;
    GDBusNodeInfo* node_ = nullptr;
    guint object_ = 0;
    bool owned_ = false;
    // Filled as Notify calls arrive. The tests wait on it with QTest::qWaitFor, which keeps
    // processing events while it waits.
    QList<Shown> shown_;
};

} // namespace

TEST_F(ColorizeMenuTest, TitlesCountOnlyExistingFolders)
{
    const QString one = makeFolder(QStringLiteral("one"));
    const QString two = makeFolder(QStringLiteral("two"));
    const QString notes = makeFile(QStringLiteral("notes.txt"));
    const QString gone = makeFolder(QStringLiteral("gone"));
    // gone is made and then removed, so its URI points at nothing.
    ASSERT_TRUE(QDir(gone).removeRecursively());

    // An empty selection, or one with only a file, gives no title.
    EXPECT_EQ(title({}), QStringLiteral("<none>"));
    EXPECT_EQ(title({notes}), QStringLiteral("<none>"));
    EXPECT_EQ(title({one}), QStringLiteral("Colorize Folder"));
    EXPECT_EQ(title({one, notes}), QStringLiteral("Colorize Folder"));
    // Files in the selection neither add to the count nor hide the entry, and two folders switch
    // the title to the plural form.
    EXPECT_EQ(title({one, notes, two}), QStringLiteral("Colorize 2 Folders"));
    EXPECT_EQ(title({gone}), QStringLiteral("<none>"));
    EXPECT_EQ(title({gone, one}), QStringLiteral("Colorize Folder"));

    // Twelve folders: the count is written out in full.
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many.append(makeFolder(QStringLiteral("many/%1").arg(i)));
    EXPECT_EQ(title(many), QStringLiteral("Colorize 12 Folders"));
}

TEST_F(ColorizeMenuTest, OnlyLocalFoldersAndLinksToThemCount)
{
    const QString real = makeFolder(QStringLiteral("real"));
    ASSERT_TRUE(QFile::link(real, root.filePath(QStringLiteral("link"))));
    const std::vector<QByteArray> uris{QByteArrayLiteral("trash:///real"), QByteArrayLiteral("not a uri"),
                                       fileURI(root.filePath(QStringLiteral("link"))).toUtf8(),
                                       QByteArrayLiteral("sftp://host/home"),
                                       "file://elsewhere" + fileURI(real).toUtf8().mid(7)};
    gchar** folders = pigmo_colorize_existing_folders(strv(uris).data());
    ASSERT_EQ(g_strv_length(folders), 1u);
    // The link is kept as given, not resolved to real.
    EXPECT_EQ(QUrl(QString::fromUtf8(folders[0])).toLocalFile(), root.filePath(QStringLiteral("link")));
    g_strfreev(folders);
}

TEST_F(ColorizeMenuTest, ChoosingFoldersWritesOnlyTheFoldersInSelectionOrder)
{
    installRecordingProgram();
    const QString b = makeFolder(QStringLiteral("b"));
    const QString notes = makeFile(QStringLiteral("notes.txt"));
    const QString a = makeFolder(QStringLiteral("a"));
    // The selection is b, a file, then a. The stored list keeps b before a and drops the file.
    chooseFolders({b, notes, a});
    const HandOver taken = takeStore();
    ASSERT_TRUE(taken.folderURLs);
    for (const QString& url : *taken.folderURLs)
        EXPECT_TRUE(url.startsWith(QStringLiteral("file:///"))) << url.toStdString();
    EXPECT_EQ(pathsOf(*taken.folderURLs), (QStringList{b, a}));
    EXPECT_FALSE(taken.containerURL);
}

TEST_F(ColorizeMenuTest, SpacesAndLettersBeyondAsciiSurviveTheRoundTrip)
{
    installRecordingProgram();
    // The name mixes spaces, accented letters and a symbol outside Latin-1. All must be encoded in
    // the stored URL and decode back to the same path.
    const QString folder = makeFolder(QStringLiteral("Mes dossiers/Été 2024 – Ünïcødé ✓"));
    chooseFolders({folder});
    const HandOver taken = takeStore();
    ASSERT_TRUE(taken.folderURLs);
    ASSERT_EQ(taken.folderURLs->size(), 1);
    EXPECT_FALSE(taken.folderURLs->first().contains(u' ')); // written as a URL, not as a path
    EXPECT_EQ(pathsOf(*taken.folderURLs), QStringList{folder});
}

TEST_F(ColorizeMenuTest, FoldersGoneSinceTheMenuAreDroppedAndNothingIsLeftDoesNothing)
{
    installRecordingProgram();
    const QString kept = makeFolder(QStringLiteral("kept"));
    const QString gone = makeFolder(QStringLiteral("gone"));
    // The URIs are made while gone still exists, and it is removed afterwards, as when a folder
    // goes between showing the menu and choosing from it.
    const std::vector<QByteArray> uris = urisOf({gone, kept});
    ASSERT_TRUE(QDir(gone).removeRecursively());
    pigmo_colorize_folders(strv(uris).data());
    EXPECT_EQ(takeFolderPaths(), QStringList{kept});
    // The program starts once for the choice that still has a folder. Waiting for that start keeps
    // the later count of one meaningful.
    ASSERT_TRUE(QTest::qWaitFor([&] { return starts() == 1; }, 5000));

    ASSERT_TRUE(QDir(kept).removeRecursively());
    // With every folder gone, the store gets no folder list, and the count after 200 ms shows the
    // program was not started again.
    pigmo_colorize_folders(strv(uris).data());
    const HandOver nothing = takeStore();
    EXPECT_FALSE(nothing.folderURLs);
    // A fixed wait is used because the lack of a start cannot be waited for.
    QTest::qWait(200);
    EXPECT_EQ(starts(), 1); // not started again
}

TEST_F(ColorizeMenuTest, ASecondChoiceReplacesTheFirstList)
{
    installRecordingProgram();
    const QString first = makeFolder(QStringLiteral("first"));
    const QString second = makeFolder(QStringLiteral("second"));
    const QString third = makeFolder(QStringLiteral("third"));
    chooseFolders({first, second});
    // The second choice overwrites the stored list rather than adding to it.
    chooseFolders({third});
    EXPECT_EQ(takeFolderPaths(), QStringList{third});
}

TEST_F(ColorizeMenuTest, TheContainerEntryLeavesTheFolderListAsItIs)
{
    installRecordingProgram();
    const QString listed = makeFolder(QStringLiteral("listed"));
    const QString container = makeFolder(QStringLiteral("Photos de vacances"));
    chooseFolders({listed});
    // Choosing a container writes only the container URL and leaves the earlier folder list in the
    // store.
    pigmo_colorize_all_folders_in(fileURI(container).toUtf8().constData());
    const HandOver taken = takeStore();
    EXPECT_EQ(pathsOf(taken.folderURLs.value_or(QStringList{})), QStringList{listed});
    ASSERT_TRUE(taken.containerURL);
    // StrictMode parsing rejects unencoded spaces, so this also checks that the container's name
    // with spaces was stored encoded.
    EXPECT_EQ(QUrl(*taken.containerURL, QUrl::StrictMode).toLocalFile(), container);
}

TEST_F(ColorizeMenuTest, WithoutTheProgramTheFailureIsLoggedAndTheChoiceIsTakenBack)
{
    const QString folder = makeFolder(QStringLiteral("folder"));
    const QString elsewhere = makeFolder(QStringLiteral("elsewhere"));
    // No program has been installed in this test, so no icon is offered.
    gchar* icon = pigmo_colorize_program_icon();
    EXPECT_EQ(icon, nullptr);
    g_free(icon);
    // A container URL from another choice is stored first, to show that the failed launch takes
    // back only the folder list its own choice wrote.
    ASSERT_TRUE(AppGroupStore::setContainerURL(fileURI(elsewhere))); // another choice's entry

    // The receiver is made before the choice, so the notification sent on failure finds the
    // well-known name taken.
    const NotificationReceiver screen;
    ASSERT_TRUE(screen.isListening());
    const PrintedErrors errors;
    chooseFolders({folder});
    EXPECT_TRUE(errors.text().startsWith(QStringLiteral("Failed to launch main app: Pigmo 2 is not installed")))
        << errors.text().toStdString();
    const HandOver left = takeStore();
    EXPECT_FALSE(left.folderURLs); // not left to surface at some later start
    EXPECT_EQ(left.containerURL, fileURI(elsewhere));

    // The user is told on screen, with the reason.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.shown().isEmpty(); }, 5000));
    ASSERT_EQ(screen.shown().size(), 1);
    EXPECT_EQ(screen.shown().first().appName, QStringLiteral("Pigmo 2"));
    EXPECT_EQ(screen.shown().first().summary, QStringLiteral(PIGMO_LAUNCH_FAILED_SUMMARY));
    EXPECT_TRUE(screen.shown().first().body.startsWith(QStringLiteral("Pigmo 2 is not installed")));
}

TEST_F(ColorizeMenuTest, TheInstalledProgramIsStartedAndLendsItsIcon)
{
    installRecordingProgram();
    gchar* icon = pigmo_colorize_program_icon();
    ASSERT_TRUE(icon);
    EXPECT_STREQ(icon, "io.velmar.pigmo2");
    g_free(icon);

    const PrintedErrors errors;
    pigmo_colorize_all_folders_in(fileURI(makeFolder(QStringLiteral("here"))).toUtf8().constData());
    ASSERT_TRUE(QTest::qWaitFor([&] { return starts() == 1; }, 5000));
    QFile record(startsFile());
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_EQ(record.readAll(), QByteArray("started \n")); // the folders travel through the store only
    EXPECT_TRUE(errors.text().isEmpty()) << errors.text().toStdString();
}

TEST_F(ColorizeMenuTest, AFailedStartIsLoggedAndTakesBackOnlyWhatItsChoiceWrote)
{
    // The program is found, but its working directory is gone: it cannot be started.
    const QString script = installRecordingProgram();
    ASSERT_TRUE(installProgram(script, root.filePath(QStringLiteral("no such folder"))));
    const QString listed = makeFolder(QStringLiteral("listed"));
    const QString container = makeFolder(QStringLiteral("container"));
    // Another choice's folder list is stored first. The failed container choice must take back
    // only its own containerURL.
    ASSERT_TRUE(AppGroupStore::setFolderURLs({fileURI(listed)})); // another choice's entry

    const NotificationReceiver screen;
    ASSERT_TRUE(screen.isListening());
    const PrintedErrors errors;
    pigmo_colorize_all_folders_in(fileURI(container).toUtf8().constData());
    EXPECT_TRUE(errors.text().startsWith(QStringLiteral("Failed to launch main app: "))) << errors.text().toStdString();
    EXPECT_GT(errors.text().size(), QStringLiteral("Failed to launch main app: \n").size()); // with the reason
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.shown().isEmpty(); }, 5000));
    // The logged line is the prefix, the body shown on screen and a newline, so both report the
    // same reason.
    EXPECT_EQ(QStringLiteral("Failed to launch main app: ") + screen.shown().first().body + u'\n', errors.text());
    const HandOver left = takeStore();
    EXPECT_FALSE(left.containerURL);
    EXPECT_EQ(pathsOf(left.folderURLs.value_or(QStringList{})), QStringList{listed});

    // After the failed start, choosing the listed folder again leaves the store empty and starts
    // nothing, since the program still cannot start and its choice is taken back.
    chooseFolders({listed});
    EXPECT_TRUE(takeStore().isEmpty());
    QTest::qWait(200);
    EXPECT_EQ(starts(), 0);
}

TEST_F(ColorizeMenuTest, AStoreThatCannotBeWrittenIsLoggedAndTheProgramStillStarts)
{
    installRecordingProgram();
    const QString folder = makeFolder(QStringLiteral("folder"));
    // Write-protecting the user config folder makes the store unwritable here.
    const QString config = QString::fromUtf8(g_get_user_config_dir());
    const WriteProtection protection(config);
    if (!protection.active())
        GTEST_SKIP() << "cannot write-protect " << config.toStdString();

    const PrintedErrors errors;
    chooseFolders({folder});
    EXPECT_TRUE(errors.text().startsWith(QStringLiteral("Cannot hand the folders over to Pigmo 2: ")))
        << errors.text().toStdString();
    // The program is still started although the hand-over could not be written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return starts() == 1; }, 5000));
}

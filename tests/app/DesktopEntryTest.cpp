// The desktop entry as `cmake --install` puts it in place: valid for desktop-file-validate, starting the
// installed program, and never a candidate opener for folders (a desktop file that claims inode/directory
// becomes what `xdg-open FOLDER` starts); and the icon cache of the theme the icons go into, refreshed.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class DesktopEntryTest : public ::testing::Test {
protected:
    // `cmake --install` of the build into `prefix`; whether it succeeded (its errors on standard error).
    static bool install(const QString& into)
    {
        QProcess install;
        install.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        install.start(QStringLiteral(PIGMO_CMAKE_COMMAND),
                      {"--install", QStringLiteral(PIGMO_BUILD_DIR), "--prefix", into});
        return install.waitForFinished(60'000) && install.exitStatus() == QProcess::NormalExit &&
               install.exitCode() == 0;
    }

    static void SetUpTestSuite()
    {
        prefix = new QTemporaryDir;
        ASSERT_TRUE(install(prefix->path()));
    }

    static void TearDownTestSuite()
    {
        delete prefix;
        prefix = nullptr;
    }

    static QString installed(const QString& relative) { return QDir(prefix->path()).filePath(relative); }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QStringList entryLines()
    {
        QFile file(installed(QStringLiteral("share/applications/io.velmar.pigmo2.desktop")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    static inline QTemporaryDir* prefix = nullptr;
};

} // namespace

TEST_F(DesktopEntryTest, IsValidAndStartsTheInstalledProgram)
{
    const QString entry = installed(QStringLiteral("share/applications/io.velmar.pigmo2.desktop"));
    ASSERT_TRUE(QFile::exists(entry));
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {entry});
    ASSERT_TRUE(validate.waitForFinished(10'000)) << "desktop-file-validate (desktop-file-utils) is missing";
    EXPECT_EQ(validate.exitCode(), 0);
    EXPECT_EQ(validate.readAll(), QByteArray()) << "no warning or hint either";

    const QStringList lines = entryLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=pigmo2 %U")));
    EXPECT_TRUE(QFile::exists(installed(QStringLiteral("bin/pigmo2"))));
    EXPECT_TRUE(QFile::exists(installed(QStringLiteral("share/metainfo/io.velmar.pigmo2.metainfo.xml"))));
}

TEST_F(DesktopEntryTest, ClaimsNoFolders)
{
    const QStringList lines = entryLines();
    ASSERT_FALSE(lines.isEmpty());
    // A type listed here makes the entry a candidate opener of that type; it lists none.
    EXPECT_EQ(lines.filter(QStringLiteral("MimeType")), QStringList());
}

TEST_F(DesktopEntryTest, AnIconCacheOfTheThemeIsRefreshedWithTheProgramsIcons)
{
    // A prefix whose icon theme has a cache already, as /usr has: made by the same tool as the system's.
    const QTemporaryDir system;
    const QString theme = QDir(system.path()).filePath(QStringLiteral("share/icons/hicolor"));
    ASSERT_TRUE(QDir().mkpath(theme + QStringLiteral("/48x48/apps")));
    QImage other(48, 48, QImage::Format_ARGB32);
    other.fill(Qt::green);
    ASSERT_TRUE(other.save(theme + QStringLiteral("/48x48/apps/other-program.png")));
    QFile index(theme + QStringLiteral("/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nContext=Applications\n");
    index.close();
    ASSERT_EQ(QProcess::execute(QStringLiteral("gtk-update-icon-cache"), {"--quiet", theme}), 0)
        << "gtk-update-icon-cache (its package of that name) is missing";
    const QString cache = theme + QStringLiteral("/icon-theme.cache");
    ASSERT_TRUE(contents(cache).contains("other-program"));
    ASSERT_FALSE(contents(cache).contains("io.velmar.pigmo2"));

    ASSERT_TRUE(install(system.path()));
    EXPECT_TRUE(QFile::exists(theme + QStringLiteral("/48x48/apps/io.velmar.pigmo2.png")));
    EXPECT_TRUE(contents(cache).contains("io.velmar.pigmo2")) << "the cache lists the icons installed";
    EXPECT_TRUE(contents(cache).contains("other-program"));

    // Where the theme has no cache, none is made.
    EXPECT_FALSE(QFile::exists(installed(QStringLiteral("share/icons/hicolor/icon-theme.cache"))));
}

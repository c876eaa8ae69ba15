#include "storage/PreferencesFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>
#include <utility>

#include <sys/stat.h>

using namespace pigmo;

namespace {

using Values = PreferencesFile::Values;

std::optional<Values> decoded(QByteArrayView text)
{
    const Result<std::optional<Values>> result = PreferencesFile::decode(text);
    EXPECT_TRUE(result) << result.error().toStdString();
    return result ? *result : std::nullopt;
}

bool put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// What the program writes reads back as the same keys, and a file written by hand reads as its values; the
// scratch files leave nothing behind.
TEST(PreferencesFileTest, TheProgramsTextAndAHandWrittenOneReadAsTheirValues)
{
    const QTemporaryDir temporary; // where the scratch folders go, for this test alone
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const Values values{{"selectedTheme", QStringLiteral("dark")},
                        {"customColors", QByteArray(R"(["2E89BE","FF0000"])")},
                        {"FolderLanguages", QStringList{"en", "fr"}},
                        {"io.velmar.Pigmo.folderWatcher.enabled", true}};
    const Result<QByteArray> text = PreferencesFile::encode(values);
    ASSERT_TRUE(text) << text.error().toStdString();
    EXPECT_TRUE(text->startsWith("[General]\n"));
    const std::optional<Values> read = decoded(*text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->keys(), values.keys());
    EXPECT_EQ(read->value("customColors").toByteArray(), values.value("customColors").toByteArray());
    EXPECT_EQ(read->value("FolderLanguages").toStringList(), (QStringList{"en", "fr"}));
    EXPECT_EQ(decoded(*PreferencesFile::encode({})), Values()) << "no values: no text, which reads as none";

    EXPECT_EQ(decoded("; my settings\r\n[General]\r\n  selectedTheme = dark  \r\n\r\n[Other]\r\nkey=\"a, b\"\r\n"),
              (Values{{"selectedTheme", "dark"}, {"Other/key", "a, b"}}));
    EXPECT_TRUE(QDir(temporary.path()).isEmpty());
}

// Random bytes (QSettings itself reads most of them as settings, with keys of garbage), text with control
// characters, no UTF-8 or an empty key, values that do not read back as they would be written (read back
// from the text itself, never from QSettings' cache), and a file too large to be preferences: none is read
// as settings.
TEST(PreferencesFileTest, TextThatIsNoSettingsReadsAsNothing)
{
    for (quint32 seed = 1; seed <= 20; ++seed) {
        QRandomGenerator random(seed);
        QByteArray bytes(5000, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random.bounded(256));
        EXPECT_EQ(decoded(bytes), std::nullopt) << "seed " << seed;
    }
    for (const QByteArray& text : {
             QByteArray("[General]\nselectedTheme=dark\n\0\n", 30), // a NUL byte
             QByteArray("[General]\nselectedTheme=dark\x1b[0m\n"),  // a control character
             QByteArray("[General]\nselectedTheme=\xff\xfe\n"),     // no UTF-8
             QByteArray("[General]\n=dark\n"),                      // an empty key
             QByteArray("[General]\nFolderLanguages=en, f\\0r\n"),  // a list read back as another type
         }) {
        EXPECT_EQ(decoded(text), std::nullopt) << text.toStdString();
    }
    EXPECT_EQ(decoded(QByteArray(PreferencesFile::maxSize + 1, 'a')), std::nullopt) << "too large";
}

// The file is read without following a link and without blocking on a named pipe: anything but a regular file
// is refused at once, with what it is.
TEST(PreferencesFileTest, OnlyARegularFileIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.ini"));
    const QByteArray name = QFile::encodeName(path);
    EXPECT_EQ(*PreferencesFile::read(path), std::nullopt) << "no file";
    ASSERT_TRUE(put(path, "[General]\nselectedTheme=dark\n"));
    EXPECT_EQ(*PreferencesFile::read(path), QByteArray("[General]\nselectedTheme=dark\n"));
    ASSERT_EQ(::unlink(name.constData()), 0);

    const QString target = dir.filePath(QStringLiteral("target.ini"));
    ASSERT_TRUE(put(target, "[General]\nselectedTheme=dark\n"));
    const std::pair<const char*, std::function<bool()>> cases[] = {
        {"a named pipe", [&] { return ::mkfifo(name.constData(), 0600) == 0; }},
        {"a folder", [&] { return ::mkdir(name.constData(), 0700) == 0; }},
        {"a symbolic link", [&] { return QFile::link(target, path); }},
    };
    for (const auto& [what, make] : cases) {
        ASSERT_TRUE(make());
        QElapsedTimer clock;
        clock.start();
        const Result<std::optional<QByteArray>> read = PreferencesFile::read(path);
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_FALSE(read);
        EXPECT_EQ(read.error(), path + QStringLiteral(" is %1, not a regular file").arg(QLatin1String(what)));
        ASSERT_TRUE(::unlink(name.constData()) == 0 || ::rmdir(name.constData()) == 0);
    }
}

// Moved aside byte for byte, under a name with the time, never over another file.
TEST(PreferencesFileTest, MovingAsideKeepsTheBytesAndNeverReplacesAnotherFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.ini"));
    const QByteArray damaged("\x01\x02garbage\xff");
    QStringList moved;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(put(path, damaged + QByteArray::number(i)));
        const Result<QString> target = PreferencesFile::moveAside(path);
        ASSERT_TRUE(target) << target.error().toStdString();
        EXPECT_TRUE(target->startsWith(path + QStringLiteral(".corrupt-")));
        EXPECT_EQ(contents(*target), damaged + QByteArray::number(i));
        moved.append(*target);
    }
    EXPECT_FALSE(QFile::exists(path));
    moved.removeDuplicates();
    EXPECT_EQ(moved.size(), 3) << "each under a name of its own";
    EXPECT_FALSE(PreferencesFile::moveAside(path)) << "nothing to move";
}

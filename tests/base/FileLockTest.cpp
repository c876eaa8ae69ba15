#include "base/FileLock.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pigmo;
using namespace std::chrono_literals;

namespace {

class FileLockTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("some.lock"));
    QByteArray name = QFile::encodeName(path);
};

// Held by a child process until it is killed outright: waited for, then taken once the process is gone.
TEST_F(FileLockTest, ALockIsWaitedForUntilItsTimeOutAndGoesWithItsProcess)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const FileLock held = FileLock::take(path, 0ms);
        [[maybe_unused]] const auto written = ::write(ready[1], held.held() ? "1" : "0", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');

    QElapsedTimer clock;
    clock.start();
    const FileLock busy = FileLock::take(path, 300ms);
    EXPECT_FALSE(busy.held());
    EXPECT_EQ(busy.failure(), FileLock::Failure::busy);
    EXPECT_EQ(busy.error(), path + QStringLiteral(" is held by another process"));
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_LT(clock.elapsed(), 2000);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    FileLock taken = FileLock::take(path, 5s);
    EXPECT_TRUE(taken.held()) << taken.error().toStdString();
    EXPECT_EQ(taken.failure(), FileLock::Failure::none);

    // Within one process, two locks exclude each other too; the lock and its file go with its object.
    EXPECT_FALSE(FileLock::take(path, 0ms).held());
    taken = FileLock();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(FileLock::take(path, 0ms).held());
    ::close(ready[0]);
    ::close(ready[1]);
}

// The lock file an older version left (its process id in it, readable by all) serves as it is, no longer
// readable by others, and goes with the lock.
TEST_F(FileLockTest, ALockFileOfAnOlderVersionServes)
{
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("4242\npigmo2\nhost\n");
    old.close();
    ASSERT_EQ(::chmod(name.constData(), 0644), 0);

    std::optional<FileLock> lock = FileLock::take(path, 0ms);
    EXPECT_TRUE(lock->held()) << lock->error().toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "4242\npigmo2\nhost\n");
    struct stat status {};
    ASSERT_EQ(::stat(name.constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    lock.reset();
    EXPECT_FALSE(QFile::exists(path));
}

// A lock file that cannot serve is refused at once, with what it is: a named pipe (opening it never blocks), a
// folder, a symbolic link (never followed: its target stays as it was) and, where files can be given away,
// another user's file.
TEST_F(FileLockTest, ALockFileThatCannotServeIsRefusedAtOnceWithWhatItIs)
{
    const QString target = dir.filePath(QStringLiteral("target"));
    std::vector<std::pair<QString, std::function<bool()>>> cases{
        {path + " is a named pipe, not a regular file", [&] { return ::mkfifo(name.constData(), 0600) == 0; }},
        {path + " is a folder, not a regular file", [&] { return ::mkdir(name.constData(), 0700) == 0; }},
        {path + " is a symbolic link, not a regular file", [&] { return QFile::link(target, path); }},
    };
    if (::geteuid() == 0) {
        cases.emplace_back(path + " belongs to user 54321", [&] {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && ::chown(name.constData(), 54321, 54321) == 0;
        });
    } else {
        std::cout << "[ INFO     ] another user's lock file is left out: files cannot be given away here\n";
    }
    for (const auto& [error, make] : cases) {
        SCOPED_TRACE(error.toStdString());
        ASSERT_TRUE(make());
        QElapsedTimer clock;
        clock.start();
        const FileLock lock = FileLock::take(path, 5s);
        EXPECT_LT(clock.elapsed(), 1000) << "not waited for";
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(lock.failure(), FileLock::Failure::unusable);
        EXPECT_EQ(lock.error(), error);
        EXPECT_FALSE(QFile::exists(target)) << "a link is not followed";
        ASSERT_TRUE(::unlink(name.constData()) == 0 || ::rmdir(name.constData()) == 0);
    }
}

} // namespace

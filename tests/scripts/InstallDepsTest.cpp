// scripts/install-deps as a newcomer runs it, with the package tools it calls stood in by scripts on PATH
// that record their arguments: the test never installs anything.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class InstallDepsTest : public ::testing::Test {
protected:
    // A command on the test's PATH that appends its arguments, one call a line, to `<name>.calls` and prints
    // `output`.
    void standIn(const QString& name, const QByteArray& output = {})
    {
        QFile script(tools.filePath(name));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$*\" >> '" + QFile::encodeName(tools.filePath(name + ".calls")) +
                     "'\nprintf '%s' '" + output + "'\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }

    // A `sudo` that runs its command as it is: a run that is not root asks it for the package tools.
    void passingSudo()
    {
        QFile script(tools.filePath(QStringLiteral("sudo")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec \"$@\"\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }

    QStringList calls(const QString& name) const
    {
        QFile file(tools.filePath(name + QStringLiteral(".calls")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Runs the script with the stand-ins first on PATH; its standard output.
    QString run()
    {
        QProcess script;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), tools.path() + u':' + environment.value(QStringLiteral("PATH")));
        script.setProcessEnvironment(environment);
        script.start(QStringLiteral(PIGMO_SOURCE_DIR "/scripts/install-deps"), {});
        EXPECT_TRUE(script.waitForFinished(30'000));
        EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
        return QString::fromUtf8(script.readAllStandardOutput());
    }

    QTemporaryDir tools;
};

} // namespace

TEST_F(InstallDepsTest, WaitsForAnotherPackageManagerAndSaysSo)
{
    standIn(QStringLiteral("dpkg-query")); // no package reads as installed
    standIn(QStringLiteral("apt-get"));
    passingSudo();
    standIn(QStringLiteral("lslocks"), "/var/lib/dpkg/lock-frontend\n");

    const QString said = run();
    EXPECT_TRUE(said.contains(QStringLiteral("waiting for it to finish"))) << said.toStdString();
    const QStringList aptCalls = calls(QStringLiteral("apt-get"));
    ASSERT_EQ(aptCalls.filter(QStringLiteral(" update")).size(), 1) << aptCalls.join(u'\n').toStdString();
    ASSERT_EQ(aptCalls.filter(QStringLiteral(" install")).size(), 1) << aptCalls.join(u'\n').toStdString();
    // Each call waits for the lock rather than failing at once.
    for (const QString& call : aptCalls)
        EXPECT_TRUE(call.startsWith(QStringLiteral("-o DPkg::Lock::Timeout="))) << call.toStdString();
}

TEST_F(InstallDepsTest, SaysNothingOfWaitingWhenNoOtherHoldsTheLock)
{
    standIn(QStringLiteral("dpkg-query"));
    standIn(QStringLiteral("apt-get"));
    passingSudo();
    standIn(QStringLiteral("lslocks"), "/run/other.lock\n");
    EXPECT_FALSE(run().contains(QStringLiteral("waiting")));
}

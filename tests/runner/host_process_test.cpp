// The host program as real processes under the offscreen platform, with the message box replaced
// by a recorder and the session's runtime folder in a temporary folder.

#include "linux/linux_host_platform.h"

#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString kBinDir = QStringLiteral(VELMO_TEST_BIN_DIR);
constexpr int kStartTimeoutMs = 30000;

} // namespace

class HostProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        m_previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    }

    void TearDown() override
    {
        for (QProcess *process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
            delete process;
        }
        qputenv("XDG_RUNTIME_DIR", m_previousRuntime);
    }

    QString recordPath() const { return m_runtime.filePath(QStringLiteral("message-box.txt")); }

    QString recorded() const
    {
        QFile file(recordPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QProcess *start(const QString &program, const QStringList &arguments = {})
    {
        auto *process = new QProcess;
        m_processes.push_back(process);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        // The application's local stores stay inside the test's folder.
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           m_runtime.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           m_runtime.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DOCUMENTS_DIR"),
                           m_runtime.filePath(QStringLiteral("Documents")));
        environment.insert(QStringLiteral("VELMORAKINTO_MESSAGE_BOX_RECORD"), recordPath());
        process->setProcessEnvironment(environment);
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(kStartTimeoutMs));
        return process;
    }

    static bool waitForOutput(QProcess *process, QByteArray &collected, const QByteArray &text)
    {
        return velmo::testing::waitUntil(
                   [&] {
                       collected += process->readAllStandardError();
                       return collected.contains(text) || process->state() == QProcess::NotRunning;
                   },
                   kStartTimeoutMs) &&
               collected.contains(text);
    }

    QString host() const { return kBinDir + QStringLiteral("/velmorakinto"); }

    QTemporaryDir m_runtime;
    QByteArray m_previousRuntime;
    std::vector<QProcess *> m_processes;
};

TEST_F(HostProcessTest, SecondStartRaisesTheRunningWindowAndExitsZero)
{
    // The first copy also gets an argument that is not valid text; it starts all the same.
    QProcess *first = start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" plain \"$(printf '\\377')\""), host()});
    QByteArray output;
    ASSERT_TRUE(waitForOutput(first, output, "root view shown: AppPage")) << output.toStdString();

    QProcess *second = start(host());
    ASSERT_TRUE(second->waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(recorded(),
              QStringLiteral("Velmorakinto\tVelmorakinto已经打开，已切换到现有窗口。\towned\n"));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(HostProcessTest, SecondStartWhileTheFirstHasNoWindowSaysItIsStarting)
{
    // This test holds the guard like a copy that has not created its window yet.
    QLockFile guard(velmo::runner::LinuxHostPlatform::lockFilePath());
    ASSERT_TRUE(guard.tryLock(0));

    QProcess *second = start(host());
    ASSERT_TRUE(second->waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(recorded(),
              QStringLiteral("Velmorakinto\tVelmorakinto已经在启动中，请稍等。\tunowned\n"));
}

TEST_F(HostProcessTest, HostWithoutItsEngineViewExitsOne)
{
    QTemporaryDir bare;
    const QString copy = bare.filePath(QStringLiteral("velmorakinto"));
    ASSERT_TRUE(QFile::copy(host(), copy));
    QProcess *process = start(copy);
    ASSERT_TRUE(process->waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 1);
    EXPECT_TRUE(recorded().isEmpty());
}

TEST_F(HostProcessTest, MissingEnvironmentFileStopsTheEntryWithAClearMessage)
{
    QTemporaryDir install;
    ASSERT_TRUE(QFile::copy(host(), install.filePath(QStringLiteral("velmorakinto"))));
    ASSERT_TRUE(QDir(install.path()).mkdir(QStringLiteral("data")));
    ASSERT_TRUE(QFile::link(kBinDir + QStringLiteral("/data/libapp.so"),
                            install.filePath(QStringLiteral("data/libapp.so"))));

    QProcess *process = start(install.filePath(QStringLiteral("velmorakinto")));
    QByteArray output;
    ASSERT_TRUE(waitForOutput(process, output, "Cannot start Velmorakinto"))
        << output.toStdString();
    EXPECT_TRUE(output.contains("/data/.env does not exist")) << output.toStdString();
    EXPECT_FALSE(output.contains("root view shown"));
    EXPECT_EQ(process->state(), QProcess::Running); // no crash
}

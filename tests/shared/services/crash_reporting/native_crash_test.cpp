// Native crashes of a child process: the report it leaves is taken at the next start and reaches
// the ingest endpoint only once crash reporting is switched on in that run.

#include "shared/services/crash_reporting/crash_reporting_client.h"
#include "shared/services/crash_reporting/native_crash_handler.h"

#include "crash_test_support.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <signal.h>

using namespace velmo;
using velmo::testing::awaitTask;
using velmo::testing::FakeClock;
using velmo::testing::LoopbackHttpServer;
using velmo::testing::ServerResponse;

namespace {

const QString kRelease = QStringLiteral("9.9.9+3");

class NativeCrashTest : public ::testing::Test
{
protected:
    NativeCrashTest()
    {
        server.on("POST", "/api/7/envelope/", {ServerResponse::json(200, json::Object{})});
    }

    // Starts the child, waits until its handler is installed, then lets it crash by itself
    // (`sendSignal` 0) or sends it the signal; answers whether it died of a crash.
    bool crashChild(const char *mode, int sendSignal = 0)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // In the sanitizer build the child's own fault handler must be allowed to replace the
        // sanitizer's.
        const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) +
                               QStringLiteral("allow_user_segv_handler=1"));
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(VELMO_NATIVE_CRASH_CHILD),
                    {folder.path(), kRelease, QString::fromLatin1(mode)});
        if (!child.waitForStarted(10000))
            return false;
        QByteArray output;
        const bool said = velmo::testing::waitUntil(
            [&] {
                output += child.readAllStandardOutput();
                return output.contains('\n') || child.state() == QProcess::NotRunning;
            },
            20000);
        EXPECT_TRUE(said);
        EXPECT_EQ(output.left(10), QByteArray("installed\n"))
            << child.readAllStandardError().toStdString();
        if (sendSignal != 0 && child.state() == QProcess::Running)
            ::kill(pid_t(child.processId()), sendSignal);
        if (!child.waitForFinished(20000))
            return false;
        return child.exitStatus() == QProcess::CrashExit;
    }

    QStringList reportFiles() const
    {
        return QDir(NativeCrashHandler::reportsFolder(folder.path()))
            .entryList({QStringLiteral("*.crash")}, QDir::Files);
    }

    std::unique_ptr<CrashReportingClient> makeClient()
    {
        const QString dsn = QStringLiteral("http://0123456789abcdef0123456789abcdef@127.0.0.1:") +
                            QString::number(server.port()) + QStringLiteral("/7");
        return std::make_unique<CrashReportingClient>(
            applicationCrashReportingOptions(
                dsn, QStringLiteral("10.0.0"), QStringLiteral("production"),
                [this] { return consent; }, QString()),
            clock, [] { return 0.5; }, CrashHostFacts());
    }

    QTemporaryDir folder;
    LoopbackHttpServer server;
    FakeClock clock;
    bool consent = false;
};

TEST_F(NativeCrashTest, ReportsOfCrashedRunsAreSentOnlyOnceReportingIsEnabled)
{
    ASSERT_TRUE(crashChild("segv"));
    ASSERT_TRUE(crashChild("wait", SIGABRT));
    ASSERT_EQ(reportFiles().size(), 2);

    // The next start.
    const QList<NativeCrashReport> reports = NativeCrashHandler::takePendingReports(folder.path());
    EXPECT_TRUE(reportFiles().isEmpty());
    ASSERT_EQ(reports.size(), 2);
    QStringList names;
    for (const NativeCrashReport &report : reports) {
        names.append(report.name);
        EXPECT_EQ(report.release, kRelease);
        EXPECT_TRUE(report.crashedAt.has_value());
        EXPECT_FALSE(report.returnAddresses.isEmpty());
        EXPECT_FALSE(report.faultAddress.has_value()) << report.toString().toStdString();
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("SIGSEGV"), QStringLiteral("SIGABRT")}));

    const auto client = makeClient();
    client->holdNativeCrashReports(reports);
    EXPECT_EQ(awaitTask(client->captureMessage(QStringLiteral("before consent"))),
              CrashSendOutcome::dropped);
    EXPECT_TRUE(server.requests().isEmpty());

    consent = true;
    awaitTask(client->reportingEnabled());
    const QList<CrashEvent> events = velmo::testing::receivedEvents(server);
    ASSERT_EQ(events.size(), 2);
    for (qsizetype i = 0; i < events.size(); ++i) {
        const CrashEvent &event = events.at(i);
        EXPECT_EQ(event.level, CrashLevel::fatal);
        EXPECT_EQ(event.release, kRelease);
        EXPECT_EQ(event.timestamp, reports.at(i).crashedAt);
        ASSERT_EQ(event.exceptions.size(), 1);
        EXPECT_EQ(event.exceptions.first().type, reports.at(i).name);
        ASSERT_TRUE(event.exceptions.first().stackTrace.has_value());
        EXPECT_EQ(event.exceptions.first().stackTrace->frames.last().instructionAddr,
                  reports.at(i).returnAddresses.first());
    }
    EXPECT_TRUE(client->heldNativeCrashReports().isEmpty());
}

TEST_F(NativeCrashTest, ARunThatNeverEnablesReportingSendsNothingAndKeepsNothing)
{
    ASSERT_TRUE(crashChild("segv"));
    {
        const auto client = makeClient();
        client->holdNativeCrashReports(NativeCrashHandler::takePendingReports(folder.path()));
        EXPECT_EQ(client->heldNativeCrashReports().size(), 1);
        // This run installs its own handler; its report file is not an earlier run's.
        const auto handler = NativeCrashHandler::install(folder.path(), kRelease);
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(reportFiles().size(), 1);
        EXPECT_TRUE(NativeCrashHandler::takePendingReports(folder.path()).isEmpty());
        EXPECT_EQ(reportFiles().size(), 1);
        EXPECT_EQ(NativeCrashHandler::install(folder.path(), kRelease), nullptr);
    }
    // The handler went without a crash and took its empty file along; the reports went with
    // the client.
    EXPECT_TRUE(reportFiles().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(NativeCrashHandler::takePendingReports(folder.path()).isEmpty());
}

TEST(NativeCrashReport, ReadsWhatTheHandlerWritesAndRefusesOtherText)
{
    const QByteArray written = "velmorakinto-crash 1\nname SIGBUS\ncode 7\ntime_ms 1767600000000\n"
                               "release 1.2.3\nfault 0x10\nframe 0x7f01\nframe 0x7f00\n";
    NativeCrashReport expected;
    expected.name = QStringLiteral("SIGBUS");
    expected.code = 7;
    expected.crashedAt = DateTime::fromMillisecondsSinceEpoch(1'767'600'000'000, true);
    expected.release = QStringLiteral("1.2.3");
    expected.faultAddress = QStringLiteral("0x10");
    expected.returnAddresses = {QStringLiteral("0x7f01"), QStringLiteral("0x7f00")};
    EXPECT_EQ(NativeCrashReport::parse(written), expected);
    // Cut short after the code: what is there is kept.
    NativeCrashReport cut;
    cut.name = QStringLiteral("SIGBUS");
    cut.code = 7;
    EXPECT_EQ(NativeCrashReport::parse("velmorakinto-crash 1\nname SIGBUS\ncode 7\ntime_"), cut);
    EXPECT_EQ(NativeCrashReport::parse(""), std::nullopt);
    EXPECT_EQ(NativeCrashReport::parse("velmorakinto-crash 1\nname SIGBUS\n"), std::nullopt);
    EXPECT_EQ(NativeCrashReport::parse("something else\nname SIGBUS\ncode 7\n"), std::nullopt);
}

} // namespace

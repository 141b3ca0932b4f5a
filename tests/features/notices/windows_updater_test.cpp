// The Windows installer download against the loopback server over TLS (a self-signed
// certificate only the updater's client trusts): the address and file-name rules, the answers
// that fail, progress, and the launch that refuses an installer whose signature does not verify.

#include "notices_test_support.h"

#include "shared/services/windows_updater_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::LoopbackHttpServer;
using testing::LoopbackTransport;
using testing::ServerResponse;

TEST(WindowsUpdaterRulesTest, InstallerFileNames)
{
    struct Case
    {
        const char *address;
        const char *version;
        const char *expected;
    };
    const QList<Case> cases = {
        {"https://cdn.test/dl/Setup.exe", "2.4.0 beta", "velmorakinto-setup-2.4.0_beta.exe"},
        {"https://cdn.test/dl/installer", "2.4.0", "velmorakinto-setup-2.4.0.exe"},
        {"https://cdn.test/dl/pkg.msi?sig=1", "v3/4:5", "velmorakinto-setup-v3_4_5.msi"},
        {"https://cdn.test/", "1.0-rc_1", "velmorakinto-setup-1.0-rc_1.exe"},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.address);
        EXPECT_EQ(WindowsUpdaterService::installerFileName(QString::fromUtf8(entry.address),
                                                           QString::fromUtf8(entry.version)),
                  QString::fromUtf8(entry.expected));
    }
}

TEST(WindowsUpdaterRulesTest, OnlyHttpsAddressesWithAHostPass)
{
    struct Case
    {
        const char *address;
        const char *error;
    };
    const QList<Case> cases = {
        {"   ", "Empty Windows download URL"},
        {"http://cdn.test/a.exe",
         "Windows installer URL must be https:// with a host (got \"http://cdn.test/a.exe\")"},
        {"https:///a.exe",
         "Windows installer URL must be https:// with a host (got \"https:///a.exe\")"},
        {"file:///C:/a.exe",
         "Windows installer URL must be https:// with a host (got \"file:///C:/a.exe\")"},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.address);
        try {
            WindowsUpdaterService::checkedInstallerUrl(QString::fromUtf8(entry.address));
            ADD_FAILURE() << "accepted";
        } catch (const WindowsUpdateError &error) {
            EXPECT_STREQ(error.what(), entry.error);
        }
    }
    EXPECT_EQ(WindowsUpdaterService::checkedInstallerUrl(QStringLiteral(" HTTPS://cdn.test/a ")),
              QUrl(QStringLiteral("HTTPS://cdn.test/a")));
}

class WindowsUpdaterTest : public ::testing::Test
{
protected:
    WindowsUpdaterService &updater()
    {
        if (!m_updater) {
            WindowsUpdaterEnvironment environment;
            environment.clock = &clock;
            environment.temporaryFolder = folder.path();
            environment.verifySignature = [](const QString &path) {
                return verifyInstallerPublisher(path.toStdString());
            };
            environment.startDetached = [this](const QString &path) {
                started.append(path);
                return true;
            };
            environment.exitProcess = [this] { ++exits; };
            environment.tls = LoopbackHttpServer::trustingClientConfiguration();
            m_updater = std::make_unique<WindowsUpdaterService>(std::move(environment));
        }
        return *m_updater;
    }

    QString address(const char *path) const
    {
        return server.baseUrl().toString() + QLatin1StringView(path);
    }

    QString expectedPath(const char *name) const
    {
        return QDir(folder.path()).filePath(QLatin1StringView(name));
    }

    // The download's error text.
    std::string failureOf(const QString &from, const QString &version = QStringLiteral("2.0"))
    {
        try {
            awaitTask(updater().downloadInstaller(from, version, CancelToken(), {}));
        } catch (const WindowsUpdateError &error) {
            return error.what();
        }
        return "no failure";
    }

    testing::FakeClock clock;
    LoopbackHttpServer server{LoopbackTransport::tls};
    QTemporaryDir folder;
    QStringList started;
    int exits = 0;

private:
    std::unique_ptr<WindowsUpdaterService> m_updater;
};

TEST_F(WindowsUpdaterTest, DownloadsOverTlsIntoTheTemporaryFolderWithProgress)
{
    const QByteArray installer(64 * 1024, 'x');
    server.on("GET", "/dl/Setup.exe",
              {ServerResponse::text(200, installer, "application/octet-stream")});
    // An earlier download of the same version is replaced.
    QFile stale(expectedPath("velmorakinto-setup-2.0_1.exe"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();

    QList<InstallerDownloadProgress> progress;
    const QString path = awaitTask(updater().downloadInstaller(
        address("/dl/Setup.exe"), QStringLiteral("2.0 1"), CancelToken(),
        [&](const InstallerDownloadProgress &step) { progress.append(step); }));
    EXPECT_EQ(path, expectedPath("velmorakinto-setup-2.0_1.exe"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), installer);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().received, installer.size());
    EXPECT_EQ(progress.last().total, installer.size());
    EXPECT_EQ(progress.last().fraction, 1.0);
}

TEST_F(WindowsUpdaterTest, FailingAnswersLeaveNoInstaller)
{
    server.on("GET", "/moved.exe",
              {ServerResponse::empty(302).withHeader("Location", "/real.exe")});
    server.on("GET", "/real.exe", {ServerResponse::text(200, "MZ")});
    server.on("GET", "/missing.exe", {ServerResponse::text(404, "gone")});
    server.on("GET", "/empty.exe", {ServerResponse::empty(200)});

    EXPECT_EQ(failureOf(address("/moved.exe")), "Installer download failed with HTTP status 302");
    EXPECT_TRUE(server.requestsTo("/real.exe").isEmpty());
    EXPECT_EQ(failureOf(address("/missing.exe")), "Installer download failed with HTTP status 404");
    EXPECT_EQ(failureOf(address("/empty.exe")),
              QString(QStringLiteral("Downloaded installer is empty: ") +
                      expectedPath("velmorakinto-setup-2.0.exe"))
                  .toStdString());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(WindowsUpdaterTest, AnHttpAddressFailsBeforeAnyRequest)
{
    const QString plain = QStringLiteral("http://127.0.0.1:%1/a.exe").arg(server.port());
    EXPECT_EQ(failureOf(plain),
              QString(QStringLiteral("Windows installer URL must be https:// with a host (got \"") +
                      plain + QStringLiteral("\")"))
                  .toStdString());
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(WindowsUpdaterTest, AServerTheClientDoesNotTrustFails)
{
    WindowsUpdaterEnvironment environment;
    environment.clock = &clock;
    environment.temporaryFolder = folder.path();
    WindowsUpdaterService untrusting(std::move(environment));
    server.on("GET", "/a.exe", {ServerResponse::text(200, "MZ")});
    EXPECT_THROW(awaitTask(untrusting.downloadInstaller(address("/a.exe"), QStringLiteral("1"),
                                                        CancelToken(), {})),
                 WindowsUpdateError);
    EXPECT_TRUE(server.requestsTo("/a.exe").isEmpty());
}

TEST_F(WindowsUpdaterTest, CancellingAbortsTheTransfer)
{
    server.on("GET", "/slow.exe", {ServerResponse::held(ServerResponse::text(200, "MZ"))});
    const CancelToken cancel;
    auto task = updater().downloadInstaller(address("/slow.exe"), QStringLiteral("1"), cancel, {});
    ASSERT_TRUE(server.waitForRequests(1));
    cancel.cancel(QStringLiteral("user_cancel"));
    EXPECT_THROW(awaitTask(std::move(task)), RequestCancelledError);
    EXPECT_FALSE(QFile::exists(expectedPath("velmorakinto-setup-1.exe")));
}

TEST_F(WindowsUpdaterTest, AnInstallerWithoutTheProgramsSignatureIsDeletedAndNotStarted)
{
    const QString path = expectedPath("velmorakinto-setup-2.0.exe");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("MZ unsigned");
    file.close();
    EXPECT_THROW(updater().launchInstallerAndExit(path), WindowsUpdateError);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(exits, 0);
}

} // namespace
} // namespace velmo

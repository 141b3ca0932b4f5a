// The version check and the update dialog over the loopback server: when the dialog shows and
// what it records, and the Windows update from the dialog's buttons, with the installer served
// over TLS.

#include "notices_test_support.h"

#include "core/widgets/dialogs/adaptive_dialog.h"
#include "features/notices/version_check_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QProgressBar>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::LoopbackHttpServer;
using testing::LoopbackTransport;
using testing::ServerResponse;
using testing::waitUntil;

json::Object versionJson(bool needUpdate, json::Value windowsUrl = nullptr, bool force = false)
{
    return json::Object{{"latestVersion", "2.4.0"},     {"currentVersion", "2.3.4"},
                        {"needUpdate", needUpdate},     {"forceUpdate", force},
                        {"features", json::Array{"A"}}, {"windowsDownloadUrl", windowsUrl}};
}

class VersionCheckTest : public testing::NoticesFixture
{
protected:
    void SetUp() override
    {
        NoticesFixture::SetUp();
        repository = std::make_unique<VersionRepository>(*client);
        WindowsUpdaterEnvironment environment;
        environment.clock = &clock;
        environment.temporaryFolder = downloads.path();
        environment.verifySignature = [](const QString &path) {
            return verifyInstallerPublisher(path.toStdString());
        };
        environment.startDetached = [this](const QString &path) {
            started.append(path);
            return true;
        };
        environment.exitProcess = [] {};
        environment.tls = LoopbackHttpServer::trustingClientConfiguration();
        updater = std::make_unique<WindowsUpdaterService>(std::move(environment));

        VersionUpdateServices services;
        services.downloadInstaller = [this](QString address, QString version, CancelToken cancel,
                                            InstallerProgressCallback onProgress) {
            return updater->downloadInstaller(std::move(address), std::move(version),
                                              std::move(cancel), std::move(onProgress));
        };
        services.launchInstallerAndExit = [this](const QString &path) {
            updater->launchInstallerAndExit(path);
        };
        services.canOpen = [](QUrl) -> QCoro::Task<bool> { co_return true; };
        services.openExternal = [this](QUrl address) -> QCoro::Task<void> {
            opened.append(address.toString());
            co_return;
        };
        services.copyToClipboard = [this](const QString &text) { copied.append(text); };
        service = std::make_unique<VersionCheckService>(*repository, *preferences, services);
    }

    void serveVersion(json::Object answer)
    {
        server.on("GET", "/app-version/check", {ServerResponse::envelope(std::move(answer))});
    }

    // One check; `answer` acts on the dialog when it opens. The check's result.
    std::optional<bool> check(const std::function<void(VersionUpdateDialog &)> &answer,
                              bool force = false)
    {
        bool done = false;
        auto run = [](QCoro::Task<std::optional<bool>> task, bool *finished,
                      std::optional<bool> *result) -> QCoro::Task<void> {
            *result = co_await std::move(task);
            *finished = true;
        };
        std::optional<bool> result;
        dialogShown = false;
        auto task = run(service->checkAndShowUpdate(window.get(), force), &done, &result);
        VersionUpdateDialog *dialog = nullptr;
        waitUntil([&] {
            return done || (dialog = window->findChild<VersionUpdateDialog *>()) != nullptr;
        });
        if (dialog) {
            dialogShown = true;
            answer(*dialog);
        }
        awaitTask(std::move(task));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return result;
    }

    static void later(VersionUpdateDialog &dialog) { click(dialog.laterButton()); }

    std::optional<QString> lastPrompted() const
    {
        return preferences->getString(QStringLiteral("last_version_prompted"));
    }

    LoopbackHttpServer installers{LoopbackTransport::tls};
    QTemporaryDir downloads;
    std::unique_ptr<VersionRepository> repository;
    std::unique_ptr<WindowsUpdaterService> updater;
    std::unique_ptr<VersionCheckService> service;
    QStringList started;
    QStringList opened;
    QStringList copied;
    bool dialogShown = false;
};

TEST_F(VersionCheckTest, NoNewerVersionOrAFailedCheckShowsNothing)
{
    server.on(
        "GET", "/app-version/check",
        {ServerResponse::envelope(versionJson(false)), ServerResponse::html(502, "<h1>x</h1>")});
    EXPECT_EQ(check(later), false);
    EXPECT_EQ(check(later), std::nullopt);
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(server.requestsTo("/app-version/check")[0].query(), QByteArray());
}

TEST_F(VersionCheckTest, UpdateLaterRecordsNothingSoTheDialogComesBack)
{
    serveVersion(versionJson(true));
    EXPECT_EQ(check(later), true);
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(check(later), true);
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(lastPrompted(), std::nullopt);
}

TEST_F(VersionCheckTest, AcceptingWithoutAnInstallerRecordsTheVersionUnlessForced)
{
    serveVersion(versionJson(true, "  "));
    // Without an address there is no download page to open: the dialog just closes.
    EXPECT_EQ(check([](VersionUpdateDialog &dialog) { click(dialog.updateButton()); }), true);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(lastPrompted(), QStringLiteral("2.4.0"));
    EXPECT_EQ(check(later), true);
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(check(later, true), true);
    EXPECT_TRUE(dialogShown);
}

TEST_F(VersionCheckTest, AForcedUpdateHasNoLaterButton)
{
    serveVersion(versionJson(true, nullptr, true));
    check([](VersionUpdateDialog &dialog) {
        EXPECT_EQ(dialog.laterButton(), nullptr);
        completeDialog(&dialog);
    });
    EXPECT_TRUE(dialogShown);
}

class WindowsUpdateDialogTest : public VersionCheckTest
{
protected:
    QString installerUrl(const char *path) const
    {
        return installers.baseUrl().toString() + QLatin1StringView(path);
    }
};

TEST_F(WindowsUpdateDialogTest, AnHttpInstallerAddressFailsWithTheToastBeforeAnyRequest)
{
    serveVersion(versionJson(true, "http://127.0.0.1:9/Setup.exe"));
    check([this](VersionUpdateDialog &dialog) {
        click(dialog.updateButton());
        ASSERT_TRUE(
            waitUntil([&] { return dialog.buttonState().phase == WindowsUpdatePhase::failed; }));
        EXPECT_EQ(errorToasts(), QStringList{QStringLiteral("Download failed, please try again")});
        EXPECT_EQ(dialog.updateButton()->text(), QStringLiteral("Retry"));
        ASSERT_NE(dialog.laterButton(), nullptr);
        later(dialog);
    });
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(WindowsUpdateDialogTest, UpdateLaterDuringTheDownloadReturnsToTheButtonsWithoutAToast)
{
    installers.on("GET", "/Setup.exe", {ServerResponse::held(ServerResponse::text(200, "MZ"))});
    serveVersion(versionJson(true, json::fromQString(installerUrl("/Setup.exe"))));
    check([this](VersionUpdateDialog &dialog) {
        click(dialog.updateButton());
        ASSERT_TRUE(installers.waitForRequests(1));
        // No size yet: the indeterminate bar and text.
        ASSERT_NE(dialog.progressBar(), nullptr);
        EXPECT_EQ(dialog.progressBar()->maximum(), 0);
        EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("Downloading update…"));
        EXPECT_EQ(dialog.laterButton(), nullptr);
        click(dialog.cancelDownloadButton());
        ASSERT_TRUE(waitUntil([&] { return dialog.updateButton() != nullptr; }));
        EXPECT_EQ(dialog.buttonState().phase, WindowsUpdatePhase::idle);
        EXPECT_EQ(dialog.updateButton()->text(), QStringLiteral("Update Now"));
        EXPECT_TRUE(errorToasts().isEmpty());
        later(dialog);
    });
    EXPECT_TRUE(QDir(downloads.path()).isEmpty());
}

TEST_F(WindowsUpdateDialogTest, AnInstallerThatFailsTheSignatureCheckIsNotStarted)
{
    installers.on("GET", "/Setup.exe", {ServerResponse::text(200, "MZ unsigned")});
    serveVersion(versionJson(true, json::fromQString(installerUrl("/Setup.exe"))));
    check([this](VersionUpdateDialog &dialog) {
        click(dialog.updateButton());
        ASSERT_TRUE(
            waitUntil([&] { return dialog.buttonState().phase == WindowsUpdatePhase::failed; }));
        EXPECT_EQ(errorToasts(), QStringList{QStringLiteral("Download failed, please try again")});
        later(dialog);
    });
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(QDir(downloads.path()).isEmpty());
}

TEST_F(WindowsUpdateDialogTest, ProgressOfAKnownSizeShowsThePercentage)
{
    installers.on("GET", "/Setup.exe", {ServerResponse::held(ServerResponse::text(200, "MZ"))});
    VersionUpdateServices services;
    InstallerProgressCallback report;
    // The download is held by the server; the test reports its progress.
    services.downloadInstaller = [&](QString, QString version, CancelToken cancel,
                                     InstallerProgressCallback progress) {
        report = progress;
        return updater->downloadInstaller(installerUrl("/Setup.exe"), std::move(version),
                                          std::move(cancel), {});
    };
    AppVersionInfo info;
    info.latestVersion = QStringLiteral("2.4.0");
    info.needUpdate = true;
    info.windowsDownloadUrl = QStringLiteral("https://cdn.test/Setup.exe");
    VersionUpdateDialog dialog(info, services, window.get());
    static_cast<QWidget &>(dialog).show();
    click(dialog.updateButton());
    ASSERT_TRUE(report);
    struct Step
    {
        InstallerDownloadProgress progress;
        int maximum;
        const char *status;
    };
    const QList<Step> steps = {
        {{0.256, 256, 1000}, 1000, "Downloading update… 26%"},
        {{std::nullopt, 10, 0}, 0, "Downloading update…"},
        {{std::nullopt, 10, std::nullopt}, 0, "Downloading update…"},
        {{1.5, 15, 10}, 1000, "Downloading update… 100%"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.status);
        report(step.progress);
        EXPECT_EQ(dialog.progressBar()->maximum(), step.maximum);
        EXPECT_EQ(dialog.statusLabel()->text(), QString::fromUtf8(step.status));
    }
    // The held download ends with the cancel, so nothing is left waiting on the server.
    click(dialog.cancelDownloadButton());
    ASSERT_TRUE(waitUntil([&] { return dialog.updateButton() != nullptr; }));
}

} // namespace
} // namespace velmo

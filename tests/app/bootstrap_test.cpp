// Start-up from the first step to the shown screen, offscreen: the host is the test's own, the
// stores live in a temporary folder and the server is the loopback server.

#include "bootstrap.h"

#include "app_notices.h"

#include "core/logging/bootstrap_log.h"
#include "core/widgets/button.h"
#include "core/widgets/popup/popup_layer.h"
#include "core/widgets/router/router_view.h"
#include "features/app/app_page.h"
#include "features/app/bootstrap_error_app.h"
#include "features/app_shell/privacy_consent_dialog.h"
#include "features/app_shell/tab_scaffold.h"
#include "features/app_shell/wide_sidebar_shell.h"
#include "features/notices/announcement_dialog.h"
#include "features/notices/changelog_content.h"
#include "features/notices/version_update_dialog.h"
#include "shared/storage/box_store.h"
#include "shared/storage/preferences_store.h"
#include "shared/storage/session_storage.h"
#include "shared/sync/learning_sync.h"
#include "shared/sync/outbox_store.h"
#include "support/await_task.h"
#include "support/demo_server.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/recording_credential_store.h"
#include "support/wait_until.h"
#include "toolkit_error_forwarding.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace velmo {
namespace {

using testing::awaitTask;

// The engine as start-up sees it: a view window, the root view it was handed, the shutdown
// hooks it runs when the test releases it.
class TestHost final : public BootstrapHost
{
public:
    explicit TestHost(QString assetsDir)
        : m_assetsDir(std::move(assetsDir))
    {}
    ~TestHost() override { release(); }

    QString assetsDir() const override { return m_assetsDir; }
    QWidget *view() const override { return m_view.get(); }
    void runApp(QWidget *root) override
    {
        root->setParent(m_view.get());
        m_root = root;
        ++m_runs;
    }
    void addShutdownHook(std::function<void()> hook) override
    {
        m_hooks.push_back(std::move(hook));
    }

    QWidget *root() const { return m_root; }
    int runs() const { return m_runs; }
    // What the engine's release does: the hooks, in reverse order, then the view.
    void release()
    {
        while (!m_hooks.empty()) {
            std::function<void()> hook = std::move(m_hooks.back());
            m_hooks.pop_back();
            hook();
        }
        m_view.reset();
    }

private:
    QString m_assetsDir;
    std::unique_ptr<QWidget> m_view = std::make_unique<QWidget>();
    QPointer<QWidget> m_root;
    int m_runs = 0;
    std::vector<std::function<void()>> m_hooks;
};

class FixedScreen final : public ScreenInfo
{
public:
    std::optional<DisplayInfo> primaryDisplay() override
    {
        return DisplayInfo{QSizeF(1920, 1080), QSizeF(1280, 680)};
    }
};

class FixedTimezone final : public TimezoneSource
{
public:
    QCoro::Task<QString> localTimezone() override { co_return QStringLiteral("Europe/Berlin"); }
};

// The dialog of that type shown in `window`, or null.
template<typename Dialog>
Dialog *shown(const QWidget *window)
{
    return window->findChild<Dialog *>();
}

// A file in the build's folder of test artefacts (beside the binaries), made when missing.
QString testArtifactPath(const QString &name)
{
    const QString bin = qEnvironmentVariable("VELMO_BIN_DIR");
    const QDir folder(bin.isEmpty() ? QDir::tempPath() : bin + QStringLiteral("/test-artifacts"));
    QDir().mkpath(folder.path());
    return folder.filePath(name);
}

class BootstrapTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString storageDir() const { return folder.filePath(QStringLiteral("storage")); }

    // The program's platform, except for the screen, the time zone, the stores in the temporary
    // folder (the test's credential store) and the loopback server.
    BootstrapPlatform platform()
    {
        BootstrapPlatform platform = BootstrapPlatform::system();
        platform.screens = std::make_unique<FixedScreen>();
        platform.timezone = std::make_unique<FixedTimezone>();
        platform.openStores = [this] {
            QDir().mkpath(storageDir());
            return std::make_unique<LocalStores>(
                storageDir(), initBoxStoreResilient(storageDir(), std::make_shared<TypeRegistry>()),
                PreferencesStore::open(folder.filePath(QStringLiteral("support/preferences.json"))),
                std::make_unique<testing::RecordingCredentialStore>(), nullptr);
        };
        platform.clientSettings.baseUrl = server.baseUrl();
        platform.clientSettings.retryDelays.clear();
        platform.startMediaEngine = [] { throw std::runtime_error("no audio device"); };
        return platform;
    }

    static Environment environment()
    {
        return Environment::parse(QByteArrayLiteral("ENV=production\nVERSION=1.2.3\n"));
    }

    QTemporaryDir folder;
    testing::LoopbackHttpServer server;
    // The build's asset folder, with the bundled certificates.
    TestHost host{qEnvironmentVariable("VELMO_BIN_DIR") + QStringLiteral("/data")};
};

TEST_F(BootstrapTest, AStartWithoutASignedInUserOpensTheGuestsBoxesAndShowsTheRootView)
{
    testing::LogCapture log;
    QStringList openBoxes;
    bool outboxBoxOpen = true;
    std::optional<QString> outboxAccount = QStringLiteral("unset");
    std::optional<QString> offlineSegment;
    qint64 builderSessionStart = 0;
    qint64 rootSessionStart = -1;
    RootBuilder builder = [&](AppRoot &root, AudioHandler &audio, const OfflineEnv &offline,
                              qint64 sessionStartMs) -> QCoro::Task<QWidget *> {
        const QStringList guestBoxes = {QStringLiteral("downloads_guest"),
                                        QStringLiteral("offline_transcripts_guest"),
                                        QStringLiteral("offline_content_sources_guest")};
        for (const QString &name : guestBoxes)
            if (root.stores().boxes().isBoxOpen(name))
                openBoxes.append(name);
        // The outbox was bound to nobody: it keeps records of accounts only.
        outboxBoxOpen = root.stores().boxes().isBoxOpen(QStringLiteral("learning_outbox_") +
                                                        OutboxStore::segmentFor(QString()));
        outboxAccount = LearningSync::boundUserId();
        offlineSegment = offline.segment();
        builderSessionStart = sessionStartMs;
        rootSessionStart = root.sessionStartMs();
        EXPECT_EQ(audio.playbackState().processingState, AudioProcessingState::ready);
        co_return co_await buildRootScreen(root, audio, offline, sessionStartMs);
    };

    awaitTask(bootstrap(host, environment(), builder, platform()));

    ASSERT_NE(host.root(), nullptr);
    EXPECT_EQ(host.root()->objectName(), QStringLiteral("AppPage"));
    EXPECT_EQ(host.runs(), 1);
    EXPECT_EQ(openBoxes.size(), 3) << openBoxes.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(outboxBoxOpen);
    EXPECT_EQ(outboxAccount, std::nullopt);
    EXPECT_EQ(offlineSegment, QStringLiteral("guest"));
    EXPECT_EQ(builderSessionStart, rootSessionStart);
    // The window: 82 % of 1280 x 680 kept within 720..1040 x 560..680, no title bar.
    EXPECT_EQ(host.view()->window()->minimumSize(), QSize(720, 560));
    EXPECT_TRUE(testing::waitUntil([&] { return host.view()->size() == QSize(1040, 560); }));
    // The media engine's failure is only logged; the trusted roots and the platform are
    // resolved before the guarded steps.
    EXPECT_TRUE(log.contains(QStringLiteral(
        "media engine failed to start, media playback unavailable: no audio device")));
    EXPECT_TRUE(log.contains(QStringLiteral("Platform resolved: ")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("AudioService unsupported on current platform, using fallback handler")));
    EXPECT_FALSE(log.contains(QStringLiteral("bootstrap fatal init error: ")));
    // Requests carry the time zone and the platform read before the guarded steps.
    ASSERT_TRUE(testing::waitUntil([this] { return !server.requests().isEmpty(); }));
    EXPECT_EQ(server.requests().first().header("x-timezone"), QByteArray("Europe/Berlin"));
    EXPECT_TRUE(server.requests().first().header("x-platform").has_value());
}

TEST_F(BootstrapTest, AFailingPersistedStateStoreShowsTheErrorScreen)
{
    // A file in the persisted-state box's place that holds no box.
    QDir().mkpath(storageDir());
    QFile junk(QDir(storageDir()).filePath(QStringLiteral("persisted_state.box")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a box");
    junk.close();
    testing::LogCapture log;

    awaitTask(bootstrap(host, environment(), &buildRootScreen, platform()));

    auto *screen = qobject_cast<BootstrapErrorApp *>(host.root());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(host.runs(), 1);
    EXPECT_TRUE(screen->details().contains(QStringLiteral("persisted_state")))
        << screen->details().toStdString();
    // The details: the error, a blank line, at most 12 stack lines.
    const QStringList parts = screen->details().split(QStringLiteral("\n\n"));
    ASSERT_EQ(parts.size(), 2);
    EXPECT_LE(parts[1].split(QLatin1Char('\n')).size(), BootstrapErrorApp::kMaxStackLines);
    bool logged = false;
    for (const QString &line : log.linesOf(QStringLiteral("bootstrap")))
        logged = logged || line.startsWith(QStringLiteral("bootstrap fatal init error: "));
    EXPECT_TRUE(logged);
    for (const QString &text :
         {QStringLiteral("启动失败"), QStringLiteral("应用初始化时遇到问题，暂时无法进入。")}) {
        bool shown = false;
        for (const QLabel *label : screen->findChildren<QLabel *>())
            shown = shown || label->text() == text;
        EXPECT_TRUE(shown) << text.toStdString();
    }
}

TEST_F(BootstrapTest, TheEnginesReleaseDuringStartUpStopsItWithoutAScreen)
{
    BootstrapPlatform slow = platform();
    // The engine lets go while the stores open.
    AppRoot::StoresOpener open = std::move(slow.openStores);
    slow.openStores = [this, open] {
        host.release();
        return open();
    };
    awaitTask(bootstrap(host, environment(), &buildRootScreen, std::move(slow)));
    EXPECT_EQ(host.runs(), 0);
}

// The whole program's start on its own pages, over the demo server: a signed-in user who finished
// on-boarding starts for the first time, agrees on the splash page's consent dialog and lands on
// the Home tab inside the desktop shell. The window is written as an image beside the tests'
// binaries (test-artifacts/app_shell_consent.png with the box ticked, app_shell_home.png).
TEST_F(BootstrapTest, AFirstRunAsksForConsentThenShowsTheSignedInUsersHomeTab)
{
    testing::DemoServer::install(server);
    testing::FakeClock earlierRun;
    BootstrapPlatform start = platform();
    AppRoot::StoresOpener openStores = start.openStores;
    start.openStores = [this, openStores, &earlierRun] {
        std::unique_ptr<LocalStores> stores = openStores();
        awaitTask(SessionStorage(stores->preferences(), stores->secrets(), earlierRun)
                      .saveSession(Session{QStringLiteral("s-1"),
                                           DateTime::parse(QStringLiteral("2026-01-01T08:00:00Z")),
                                           DateTime::parse(QStringLiteral("2026-01-01T08:00:00Z")),
                                           DateTime::parse(QStringLiteral("2099-01-01T08:00:00Z")),
                                           QStringLiteral("u1"), QStringLiteral("token-u1")}));
        return stores;
    };
    RootBuilder builder = [](AppRoot &root, AudioHandler &audio, const OfflineEnv &offline,
                             qint64 sessionStartMs) -> QCoro::Task<QWidget *> {
        root.stores().persistedState().write(QStringLiteral("OnBoardingCubit"),
                                             QByteArrayLiteral(R"({"completed":true})"));
        co_return co_await buildRootScreen(root, audio, offline, sessionStartMs);
    };
    awaitTask(bootstrap(host, environment(), builder, std::move(start)));
    auto *root = qobject_cast<AppPage *>(host.root());
    ASSERT_NE(root, nullptr);
    // What the engine does with the root view: fills its view with it and shows it.
    host.view()->window()->show();
    root->resize(host.view()->size());
    root->show();

    // The dialog follows the splash page's first frame after 300 ms of the program's clock.
    PrivacyConsentDialog *consent = nullptr;
    ASSERT_TRUE(testing::waitUntil(
        [&] {
            consent = host.view()->window()->findChild<PrivacyConsentDialog *>();
            return consent != nullptr;
        },
        5000));
    QTest::mouseClick(consent->checkBox(), Qt::LeftButton);
    const QString consentShot = testArtifactPath(QStringLiteral("app_shell_consent.png"));
    EXPECT_TRUE(host.view()->window()->grab().save(consentShot)) << consentShot.toStdString();
    QTest::mouseClick(consent->acceptButton(), Qt::LeftButton);

    Router &router = root->routerView()->router();
    ASSERT_TRUE(testing::waitUntil(
        [&] { return router.currentLocation() == QStringLiteral("/app"); }, 5000))
        << router.currentLocation().toStdString();
    EXPECT_NE(root->findChild<WideSidebarShell *>(), nullptr);
    EXPECT_NE(root->findChild<TabScaffold *>(), nullptr);
    ASSERT_TRUE(testing::waitUntil(
        [&] { return host.view()->window()->findChild<PrivacyConsentDialog *>() == nullptr; }));
    const QString shot = testArtifactPath(QStringLiteral("app_shell_home.png"));
    EXPECT_TRUE(host.view()->window()->grab().save(shot)) << shot.toStdString();
}

// The Home tab's first load runs the notices the root wired, over the demo server: the update
// dialog first, the release notes of the newly installed version once it closed, then one
// announcement. Later home loads offer the update again (not taken), never the same notes, and
// each announcement once per run.
TEST_F(BootstrapTest, TheHomeTabsFirstLoadShowsTheUpdateThenTheReleaseNotesThenOneAnnouncement)
{
    testing::DemoServer::install(server);
    server.on("GET", "/app-version/check", [](const testing::RecordedRequest &) {
        return testing::ServerResponse::envelope(json::Object{
            {"latestVersion", "2.0.0"}, {"currentVersion", "1.2.3"}, {"needUpdate", true}});
    });
    server.on("GET", "/changelog", [](const testing::RecordedRequest &) {
        return testing::ServerResponse::envelope(
            json::Object{{"appVersion", "1.2.3"}, {"changelogs", json::Array{"新增", "A"}}});
    });
    const auto announcement = [](qint64 id, const char *key) {
        return json::Object{{"id", id},     {"key", key},     {"priority", 1},
                            {"title", key}, {"body", "Body"}, {"ctaLabel", ""}};
    };
    server.on("GET", "/announcement/active", [announcement](const testing::RecordedRequest &) {
        return testing::ServerResponse::envelope(
            json::Array{announcement(1, "first"), announcement(2, "second")});
    });

    testing::FakeClock earlierRun;
    BootstrapPlatform start = platform();
    AppRoot::StoresOpener openStores = start.openStores;
    start.openStores = [openStores, &earlierRun] {
        std::unique_ptr<LocalStores> stores = openStores();
        awaitTask(SessionStorage(stores->preferences(), stores->secrets(), earlierRun)
                      .saveSession(Session{QStringLiteral("s-1"),
                                           DateTime::parse(QStringLiteral("2026-01-01T08:00:00Z")),
                                           DateTime::parse(QStringLiteral("2026-01-01T08:00:00Z")),
                                           DateTime::parse(QStringLiteral("2099-01-01T08:00:00Z")),
                                           QStringLiteral("u1"), QStringLiteral("token-u1")}));
        return stores;
    };
    AppRoot *started = nullptr;
    RootBuilder builder = [&started](AppRoot &root, AudioHandler &audio, const OfflineEnv &offline,
                                     qint64 sessionStartMs) -> QCoro::Task<QWidget *> {
        // An earlier run consented and on-boarded; this one runs an updated version.
        root.stores().persistedState().write(QStringLiteral("OnBoardingCubit"),
                                             QByteArrayLiteral(R"({"completed":true})"));
        root.stores().persistedState().write(
            QStringLiteral("AppConfigCubit"),
            QByteArrayLiteral(R"({"privacyConsent":true,"firstLaunch":false})"));
        started = &root;
        co_return co_await buildRootScreen(root, audio, offline, sessionStartMs);
    };
    awaitTask(bootstrap(host, environment(), builder, std::move(start)));
    auto *root = qobject_cast<AppPage *>(host.root());
    ASSERT_NE(root, nullptr);
    ASSERT_NE(started, nullptr);
    QWidget *window = host.view()->window();
    window->resize(1280, 800);
    window->show();
    root->resize(host.view()->size());
    root->show();

    const auto notesShown = [window]() -> PopupRoute * {
        const PopupLayer *layer = PopupLayer::find(window);
        PopupRoute *top = layer ? layer->top() : nullptr;
        return top && top->content() && top->content()->findChild<ChangelogContent *>() ? top
                                                                                        : nullptr;
    };
    const auto nothingShown = [&] {
        return !shown<VersionUpdateDialog>(window) && !notesShown() &&
               !shown<AnnouncementDialog>(window);
    };

    // The update check first: nothing else asked yet.
    ASSERT_TRUE(
        testing::waitUntil([&] { return shown<VersionUpdateDialog>(window) != nullptr; }, 10000));
    EXPECT_TRUE(server.requestsTo("/changelog").isEmpty());
    EXPECT_TRUE(server.requestsTo("/announcement/active").isEmpty());
    QTest::mouseClick(shown<VersionUpdateDialog>(window)->laterButton(), Qt::LeftButton);

    // Then the release notes, and only once they closed the announcement.
    ASSERT_TRUE(testing::waitUntil([&] { return notesShown() != nullptr; }, 10000));
    EXPECT_EQ(shown<VersionUpdateDialog>(window), nullptr);
    EXPECT_TRUE(server.requestsTo("/announcement/active").isEmpty());
    notesShown()->complete(std::nullopt);

    AnnouncementDialog *first = nullptr;
    ASSERT_TRUE(testing::waitUntil(
        [&] { return (first = shown<AnnouncementDialog>(window)) != nullptr; }, 10000));
    EXPECT_EQ(first->announcement().key, QStringLiteral("first"));
    QTest::mouseClick(first->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil(nothingShown, 10000));
    EXPECT_EQ(server.requestsTo("/app-version/check").size(), 1);

    // A second home load: the update again, no notes, the second announcement.
    QWidget *home = root->findChild<QWidget *>(QStringLiteral("HomePage"));
    ASSERT_NE(home, nullptr);
    QCoro::Task<void> again = started->notices().home().run(home, false);
    ASSERT_TRUE(
        testing::waitUntil([&] { return shown<VersionUpdateDialog>(window) != nullptr; }, 10000));
    QTest::mouseClick(shown<VersionUpdateDialog>(window)->laterButton(), Qt::LeftButton);
    AnnouncementDialog *second = nullptr;
    ASSERT_TRUE(testing::waitUntil(
        [&] { return (second = shown<AnnouncementDialog>(window)) != nullptr; }, 10000));
    EXPECT_EQ(second->announcement().key, QStringLiteral("second"));
    QTest::mouseClick(second->primaryButton(), Qt::LeftButton);
    awaitTask(std::move(again));
    EXPECT_EQ(server.requestsTo("/changelog").size(), 1);

    // A third: the update once more, then nothing: both announcements were shown in this run.
    QCoro::Task<void> third = started->notices().home().run(home, false);
    ASSERT_TRUE(
        testing::waitUntil([&] { return shown<VersionUpdateDialog>(window) != nullptr; }, 10000));
    QTest::mouseClick(shown<VersionUpdateDialog>(window)->laterButton(), Qt::LeftButton);
    awaitTask(std::move(third));
    EXPECT_TRUE(nothingShown());
    EXPECT_EQ(server.requestsTo("/announcement/active").size(), 3);
}

// The end-to-end test's server address: only an http or https address on this machine replaces
// the built one.
TEST(ServerAddressOverride, OnlyAWebAddressOnThisMachineReplacesTheBuiltOne)
{
    const QUrl built(QStringLiteral("https://api.example.com"));
    const std::pair<QString, QUrl> cases[] = {
        {QString(), built},
        {QStringLiteral("http://127.0.0.1:4711"), QUrl(QStringLiteral("http://127.0.0.1:4711"))},
        {QStringLiteral(" HTTPS://localhost/api "), QUrl(QStringLiteral("https://localhost/api"))},
        {QStringLiteral("http://[::1]:8080"), QUrl(QStringLiteral("http://[::1]:8080"))},
        {QStringLiteral("https://demo.example.com"), built},
        {QStringLiteral("http://192.168.1.10:4711"), built},
        {QStringLiteral("ftp://127.0.0.1"), built},
        {QStringLiteral("http://"), built},
        {QStringLiteral("127.0.0.1:4711"), built},
    };
    for (const auto &[override, expected] : cases)
        EXPECT_EQ(resolveServerAddress(built, override), expected) << override.toStdString();
}

TEST_F(BootstrapTest, TheRootsRouterStartsAtTheSplashScreenAndItsGuardsReadTheStoredState)
{
    auto root = std::make_shared<AppRoot>(environment(), std::make_unique<FixedTimezone>());
    ApiClientSettings settings;
    settings.baseUrl = server.baseUrl();
    settings.retryDelays.clear();
    awaitTask(AppRoot::start(root, platform().openStores, settings));
    Router &router = root->router().router();
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/splash"));

    // Nothing stored: on-boarding comes first.
    EXPECT_TRUE(awaitTask(router.go(QStringLiteral("/app"))));
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/onboarding"));
    // Before consent no breadcrumb joins the crash reporter's trail.
    EXPECT_TRUE(root->crashReporting().breadcrumbs().isEmpty());

    // On-boarding done, no session: the sign-in page, recorded as a breadcrumb once consented.
    root->stores().persistedState().write(QStringLiteral("OnBoardingCubit"),
                                          QByteArrayLiteral(R"({"completed":true})"));
    root->analyticsSwitches().enableSentry();
    EXPECT_TRUE(awaitTask(router.go(QStringLiteral("/settings-about"))));
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/auth"));
    ASSERT_FALSE(root->crashReporting().breadcrumbs().isEmpty());
    const CrashBreadcrumb &last = root->crashReporting().breadcrumbs().back();
    EXPECT_EQ(last.category, QStringLiteral("navigation"));
    EXPECT_EQ(last.data.at("state"), json::toValue(QStringLiteral("didPush")));
    EXPECT_EQ(last.data.at("to"), json::toValue(QStringLiteral("auth")));
}

} // namespace
} // namespace velmo

namespace velmo {
namespace {

TEST(ToolkitErrorForwarding, OnlyTheToolkitsOwnErrorsGoToTheCrashReporter)
{
    struct Row
    {
        QtMsgType type;
        const char *category;
        bool forwarded;
    };
    const Row rows[] = {
        {QtCriticalMsg, "qt.network.ssl", true}, {QtFatalMsg, "qt.core", true},
        {QtCriticalMsg, "default", true},        {QtCriticalMsg, nullptr, true},
        {QtWarningMsg, "qt.network.ssl", false}, {QtInfoMsg, "default", false},
        {QtCriticalMsg, "bootstrap", false},     {QtCriticalMsg, "AppRoot", false},
        {QtCriticalMsg, "qtimezone", false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ToolkitErrorForwarding::isToolkitError(row.type, row.category), row.forwarded)
            << (row.category ? row.category : "(none)") << " " << int(row.type);
}

} // namespace
} // namespace velmo

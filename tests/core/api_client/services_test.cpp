// The browser opener and the server reachability probe.

#include "api_test_support.h"

#include "core/services/api_health_reachability.h"
#include "core/services/network_information_connectivity.h"
#include "core/services/web_browser_service.h"
#include "support/fake_connectivity_monitor.h"

#include <QStringList>

using namespace std::chrono_literals;
using velmo::testing::ApiClientFixture;
using velmo::testing::awaitTask;
using velmo::testing::LoopbackHttpServer;
using velmo::testing::ServerResponse;

namespace velmo {
namespace {

// Collects the log lines of one category while it lives.
class LogCapture
{
public:
    explicit LogCapture(const char *category)
        : m_category(category)
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (s_current && context.category && qstrcmp(context.category, s_current->m_category) == 0)
            s_current->lines.append(message);
    }

    static inline LogCapture *s_current = nullptr;
    const char *m_category;
    QtMessageHandler m_previous;
};

class RecordingLauncher final : public AddressLauncher
{
public:
    bool openable = true;
    QList<QUrl> asked;
    QList<QUrl> opened;

    QCoro::Task<bool> canLaunch(QUrl url) override
    {
        asked.append(url);
        co_return openable;
    }
    QCoro::Task<void> launchInAppBrowserView(QUrl url) override
    {
        opened.append(url);
        co_return;
    }
    QCoro::Task<bool> launchExternal(QUrl) override { co_return false; }
};

TEST(OpenWebBrowserTest, OpensOnlyWebAddressesTheLauncherAccepts)
{
    RecordingLauncher launcher;
    LogCapture log("WebBrowserService");

    awaitTask(openWebBrowser(QStringLiteral("https://www.example.com/privacy?lang=zh"), launcher));
    awaitTask(openWebBrowser(QStringLiteral("HTTP://example.com"), launcher));
    awaitTask(openWebBrowser(QStringLiteral("mailto:help@example.com"), launcher));
    awaitTask(openWebBrowser(QString(), launcher));
    launcher.openable = false;
    awaitTask(openWebBrowser(QStringLiteral("https://example.com/closed"), launcher));

    EXPECT_EQ(launcher.opened,
              (QList<QUrl>{QUrl(QStringLiteral("https://www.example.com/privacy?lang=zh")),
                           QUrl(QStringLiteral("http://example.com"))}));
    EXPECT_EQ(launcher.asked.size(), 4);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines.first().startsWith(
        QStringLiteral("event=open_web_browser_failed url=mailto:help@example.com err=")));
}

TEST(OpenWebBrowserTest, SwallowsTheLaunchersFailures)
{
    class FailingLauncher final : public AddressLauncher
    {
    public:
        QCoro::Task<bool> canLaunch(QUrl) override { co_return true; }
        QCoro::Task<void> launchInAppBrowserView(QUrl) override
        {
            throw std::runtime_error("no browser");
            co_return;
        }
        QCoro::Task<bool> launchExternal(QUrl) override { co_return false; }
    } launcher;
    LogCapture log("WebBrowserService");

    EXPECT_NO_THROW(awaitTask(openWebBrowser(QStringLiteral("https://example.com"), launcher)));
    EXPECT_EQ(log.lines,
              QStringList{QStringLiteral(
                  "event=open_web_browser_failed url=https://example.com err=no browser")});
}

using ReachabilityTest = ApiClientFixture;

TEST_F(ReachabilityTest, AnswersWhetherHealthRespondsWithinFourSeconds)
{
    ApiHealthReachability reachability(*client);
    server.on("GET", "/health",
              {ServerResponse::json(200, json::Object{{"ok", true}}),
               ServerResponse::held(ServerResponse::json(200, json::Object{{"ok", true}}))});

    EXPECT_TRUE(awaitTask(reachability.isReachable()));

    // A server that answers after 5 s counts as unreachable after 4 s.
    auto stalled = reachability.isReachable();
    ASSERT_TRUE(server.waitForRequests(2));
    clock.advance(3999ms);
    EXPECT_FALSE(stalled.isReady());
    clock.advance(1ms);
    EXPECT_FALSE(awaitTask(std::move(stalled)));
    clock.advance(1s);
    EXPECT_EQ(server.releaseHeld(), 1);
    EXPECT_EQ(server.requestsTo("/health").size(), 2);
}

TEST_F(ReachabilityTest, CallersAskingAtOnceShareOneProbe)
{
    server.on("GET", "/health",
              {ServerResponse::held(ServerResponse::json(200, json::Object{{"ok", true}}))});
    ApiHealthReachability reachability(*client);
    auto first = reachability.isReachable();
    auto second = reachability.isReachable();
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.releaseHeld(), 1);
    EXPECT_TRUE(awaitTask(std::move(first)));
    EXPECT_TRUE(awaitTask(std::move(second)));
    EXPECT_EQ(server.requestsTo("/health").size(), 1);
}

TEST_F(ReachabilityTest, AnyFailureMeansUnreachable)
{
    server.on("GET", "/health", {ServerResponse::json(404, json::Object{{"message", "no"}})});
    EXPECT_FALSE(awaitTask(ApiHealthReachability(*client).isReachable()));

    server.on("GET", "/health", {ServerResponse::text(200, "OK")});
    EXPECT_FALSE(awaitTask(ApiHealthReachability(*client).isReachable()));

    ApiClientSettings refused = settings();
    refused.baseUrl =
        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(LoopbackHttpServer::unusedPort()));
    refused.isOffline = [] { return true; };
    ApiClient unreachable(refused);
    EXPECT_FALSE(awaitTask(ApiHealthReachability(unreachable).isReachable()));
}

TEST(NetworkInformationConnectivityTest, TellsTheConnectionKindsOfTheSystemsNetworkInformation)
{
    using Reachability = QNetworkInformation::Reachability;
    using Medium = QNetworkInformation::TransportMedium;
    const struct
    {
        Reachability reachability;
        Medium medium;
        ConnectionKind kind;
    } cases[] = {
        {Reachability::Disconnected, Medium::Ethernet, ConnectionKind::none},
        {Reachability::Online, Medium::Ethernet, ConnectionKind::ethernet},
        {Reachability::Site, Medium::WiFi, ConnectionKind::wifi},
        {Reachability::Local, Medium::Cellular, ConnectionKind::mobile},
        {Reachability::Online, Medium::Bluetooth, ConnectionKind::bluetooth},
        {Reachability::Unknown, Medium::Unknown, ConnectionKind::other},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(NetworkInformationConnectivity::kindsOf(entry.reachability, entry.medium),
                  QList<ConnectionKind>{entry.kind})
            << int(entry.reachability) << " " << int(entry.medium);
    }
    // Whatever the system offers here, the program's monitor answers.
    NetworkInformationConnectivity monitor;
    EXPECT_FALSE(awaitTask(monitor.checkConnectivity()).isEmpty());
}

TEST(ConnectivityMonitorTest, ReportsAChangeOnlyWhenTheKindsDiffer)
{
    testing::FakeConnectivityMonitor monitor;
    QList<QList<ConnectionKind>> reported;
    QObject::connect(&monitor, &ConnectivityMonitor::connectivityChanged,
                     [&reported](const QList<ConnectionKind> &kinds) { reported.append(kinds); });
    monitor.change({ConnectionKind::wifi});
    monitor.change({ConnectionKind::wifi});
    monitor.change({ConnectionKind::none});
    monitor.change({ConnectionKind::wifi, ConnectionKind::vpn});
    EXPECT_EQ(reported,
              (QList<QList<ConnectionKind>>{{ConnectionKind::wifi},
                                            {ConnectionKind::none},
                                            {ConnectionKind::wifi, ConnectionKind::vpn}}));
    EXPECT_FALSE(ConnectivityMonitor::isConnected({ConnectionKind::none}));
    EXPECT_TRUE(ConnectivityMonitor::isConnected({ConnectionKind::vpn}));
}

} // namespace
} // namespace velmo

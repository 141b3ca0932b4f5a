// The analytics start over a scripted client: what it hands the client, the switches it sets
// once and keeps, crash reporting turned on with the held diagnostics reported, and its log.

#include "core/services/analytics_switches.h"
#include "shared/services/analytics/analytics_service.h"
#include "shared/storage/persisted_state_diagnostics.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"

#include "analytics_test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace velmo;
using namespace velmo::testing;

namespace {

class AnalyticsServiceTest : public ::testing::Test
{
protected:
    AnalyticsSettings settings(bool development) const
    {
        return AnalyticsSettings{QStringLiteral("phc_key"),
                                 QStringLiteral("https://ingest.example"), development,
                                 QStringLiteral("3.0.1")};
    }

    FakeClock clock;
    ScriptedAnalyticsClient client;
    AnalyticsSwitches switches;
    QList<PersistedStateMetrics> reported;
    PersistedStateDiagnostics diagnostics{
        [this](PersistedStateMetrics metrics) -> QCoro::Task<void> {
            reported.append(std::move(metrics));
            co_return;
        },
        clock};
    LogCapture log;
};

TEST_F(AnalyticsServiceTest, FirstStartSetsUpOnceAndASecondStartChangesNothing)
{
    diagnostics.build(QString()); // start-up measured the persisted state
    QSignalSpy sentryTurnedOn(&switches, &AnalyticsSwitches::sentryEnabledChanged);
    AnalyticsService service(switches, client, diagnostics, settings(false));
    EXPECT_FALSE(switches.initialized());
    EXPECT_FALSE(switches.sentryEnabled());

    awaitTask(service.initialize(true, false, true));

    EXPECT_TRUE(switches.initialized());
    EXPECT_TRUE(switches.sentryEnabled());
    EXPECT_TRUE(switches.screenEventsEnabled());
    EXPECT_FALSE(switches.rageclickEventsEnabled());
    EXPECT_EQ(sentryTurnedOn.count(), 1);
    EXPECT_EQ(reported.size(), 1);
    EXPECT_FALSE(diagnostics.pendingMetrics().has_value());
    ASSERT_TRUE(client.config.has_value());
    EXPECT_EQ(client.config->apiKey, QStringLiteral("phc_key"));
    EXPECT_EQ(client.config->host, QStringLiteral("https://ingest.example"));
    EXPECT_EQ(client.config->appVersion, QStringLiteral("3.0.1"));
    EXPECT_FALSE(client.config->debug);
    EXPECT_TRUE(client.config->captureApplicationLifecycleEvents);
    EXPECT_EQ(
        log.linesOf(QStringLiteral("AnalyticsService")),
        (QStringList{QStringLiteral("PostHog 初始化成功"), QStringLiteral("Sentry 标记为已同意"),
                     QStringLiteral("Sentry 已启用")}));

    awaitTask(service.initialize(false, true, false));

    EXPECT_TRUE(switches.screenEventsEnabled());
    EXPECT_FALSE(switches.rageclickEventsEnabled());
    EXPECT_EQ(client.calls, QStringList{QStringLiteral("setup")});
    EXPECT_EQ(sentryTurnedOn.count(), 1);
    EXPECT_EQ(log.linesOf(QStringLiteral("AnalyticsService")).last(),
              QStringLiteral("分析服务已经初始化"));
}

TEST_F(AnalyticsServiceTest, FilterDropsRageclicksUntilTheirSwitchIsOn)
{
    const AnalyticsEvent rageclick{QStringLiteral("$rageclick"), json::Object{{"x", 1}}};
    const AnalyticsEvent tap{QStringLiteral("tap"), json::Object{{"x", 1}}};
    EXPECT_FALSE(AnalyticsService::filterEvent(switches, rageclick).has_value());
    const std::optional<AnalyticsEvent> kept = AnalyticsService::filterEvent(switches, tap);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->name, tap.name);
    EXPECT_EQ(kept->properties, tap.properties);
    switches.enableRageclickEvents();
    EXPECT_TRUE(AnalyticsService::filterEvent(switches, rageclick).has_value());
}

TEST_F(AnalyticsServiceTest, DevelopmentBuildSetsUpWithDebugOutputAndNoLifecycleEvents)
{
    AnalyticsService service(switches, client, diagnostics, settings(true));
    awaitTask(service.initialize(true, true, false));
    ASSERT_TRUE(client.config.has_value());
    EXPECT_TRUE(client.config->debug);
    EXPECT_FALSE(client.config->captureApplicationLifecycleEvents);
    EXPECT_TRUE(switches.rageclickEventsEnabled());
    EXPECT_TRUE(switches.sentryEnabled());
}

} // namespace

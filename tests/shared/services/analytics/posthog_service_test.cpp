// The identity chain of PostHogService on the fake clock, over a client whose calls are held or
// fail, and the development build that never reaches the client.

#include "analytics_test_support.h"
#include "shared/services/analytics/posthog_service.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;
using namespace std::chrono_literals;

namespace {

class PostHogServiceTest : public ::testing::Test
{
protected:
    FakeClock clock;
    ScriptedAnalyticsClient client;
    LogCapture log;
};

TEST_F(PostHogServiceTest, HangingIdentifyEndsAfterFiveSecondsAndTheQueuedResetStartsThen)
{
    client.holdIdentify = true;
    PostHogService service(client, clock, false);

    const auto identified = startWatched(
        service.identify(QStringLiteral("user-1"), json::Object{{"session_id", "s-1"}}));
    const auto reset = startWatched(service.reset());
    EXPECT_EQ(client.calls, QStringList{QStringLiteral("identify user-1")});

    clock.advance(4999ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(*identified);
    EXPECT_EQ(client.calls, QStringList{QStringLiteral("identify user-1")});

    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return *identified && *reset; }));
    EXPECT_EQ(client.calls,
              (QStringList{QStringLiteral("identify user-1"), QStringLiteral("reset")}));
    EXPECT_EQ(
        log.linesOf(QStringLiteral("PostHogService")),
        QStringList{QStringLiteral("PostHog identify failed (ignored): timed out after 5 s")});

    // The late identify still finishes outside the chain, and asks for the flags then.
    client.release();
    ASSERT_TRUE(waitUntil([&] { return client.calls.contains(QStringLiteral("reload")); }));
    EXPECT_EQ(client.calls.mid(2),
              (QStringList{QStringLiteral("identified user-1"), QStringLiteral("reload")}));
}

TEST_F(PostHogServiceTest, StepsRunOneAfterAnotherInCallOrder)
{
    PostHogService service(client, clock, false);
    const auto first = startWatched(service.identify(QStringLiteral("a")));
    const auto second = startWatched(service.reset());
    const auto third = startWatched(service.identify(QStringLiteral("b")));
    ASSERT_TRUE(waitUntil([&] { return *first && *second && *third; }));
    // The reload after an identify is not part of the chain, so it may run beside later steps.
    QStringList steps = client.calls;
    steps.removeAll(QStringLiteral("reload"));
    EXPECT_EQ(steps, (QStringList{QStringLiteral("identify a"), QStringLiteral("identified a"),
                                  QStringLiteral("reset"), QStringLiteral("identify b"),
                                  QStringLiteral("identified b")}));
    EXPECT_EQ(client.calls.count(QStringLiteral("reload")), 2);
}

TEST_F(PostHogServiceTest, FailuresAreLoggedAndNeverFailTheChain)
{
    PostHogService service(client, clock, false);

    client.failIdentify = "identify refused";
    client.failReset = "reset refused";
    awaitTask(service.identify(QStringLiteral("user-1")));
    awaitTask(service.reset());

    client.failIdentify.reset();
    client.failReload = "flags down";
    awaitTask(service.identify(QStringLiteral("user-2")));
    ASSERT_TRUE(
        waitUntil([&] { return log.linesOf(QStringLiteral("PostHogService")).size() == 3; }));

    EXPECT_EQ(
        log.linesOf(QStringLiteral("PostHogService")),
        (QStringList{QStringLiteral("PostHog identify failed (ignored): identify refused"),
                     QStringLiteral("PostHog reset failed (ignored): reset refused"),
                     QStringLiteral("PostHog feature flag reload failed (ignored): flags down")}));
    // A failed identify asks for no flags.
    EXPECT_EQ(client.calls,
              (QStringList{QStringLiteral("identify user-1"), QStringLiteral("reset"),
                           QStringLiteral("identify user-2"), QStringLiteral("identified user-2"),
                           QStringLiteral("reload")}));
}

TEST_F(PostHogServiceTest, CaptureHandsTheEventOverAndItsFailureReachesTheCaller)
{
    PostHogService service(client, clock, false);
    awaitTask(service.capture(QStringLiteral("review_prompt_requested"),
                              json::Object{{"prompt_count", 1}}));
    client.failCapture = "client refused";
    EXPECT_THROW(awaitTask(service.capture(QStringLiteral("logout"))), std::runtime_error);
    EXPECT_EQ(client.calls, (QStringList{QStringLiteral("capture review_prompt_requested"),
                                         QStringLiteral("capture logout")}));
}

TEST_F(PostHogServiceTest, DevelopmentBuildMakesNoCallToTheClient)
{
    client.failCapture = "must not be called";
    PostHogService service(client, clock, true);
    awaitTask(service.capture(QStringLiteral("logout")));
    awaitTask(service.identify(QStringLiteral("user-1"), json::Object{{"session_id", "s-1"}}));
    awaitTask(service.reset());
    QCoreApplication::processEvents();
    EXPECT_TRUE(client.calls.isEmpty()) << client.calls.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(log.linesOf(QStringLiteral("PostHogService")).isEmpty());
}

} // namespace

#include "core/platform/platform_exception.h"
#include "core/player/adapter/t_player_adapter.h"
#include "core/player/fake_adapter.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QHash>

#include <stdexcept>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::FakeAdapter;
using testing::FakeYoutubeWebAdapter;

TEST(TPlayerState, ComparesEveryFieldAndHashesWithEquality)
{
    const TPlayerState a{true, 1500ms, 10s, 1.0, 320, 240};
    const TPlayerState b{true, 1500ms, 10s, 1.0, 320, 240};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    TPlayerState rate = a;
    rate.rate = std::nextafter(1.0, 2.0);
    EXPECT_NE(a, rate);
    TPlayerState position = a;
    position.position += 1us;
    EXPECT_NE(a, position);
    TPlayerState noWidth = a;
    noWidth.width.reset();
    EXPECT_NE(a, noWidth);
    EXPECT_EQ(TPlayerState().toString(),
              QStringLiteral("TPlayerState(playing: false, position: 0:00:00.000000, duration: "
                             "0:00:00.000000, rate: 1.0, width: null, height: null)"));
}

TEST(TPlayerStream, EqualForViewsOfTheSameSources)
{
    ReplayValue<bool> ready(false);
    TPlayerStream first;
    first.isReady = ready.stream();
    TPlayerStream second = first;
    second.isReady = ready.stream().distinct();
    EXPECT_EQ(first, second);
    EXPECT_EQ(qHash(first), qHash(second));
    second.isReady = ReplayValue<bool>(false).stream();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.toString().startsWith(QStringLiteral("TPlayerStream(isReady: Stream@0x")));
    EXPECT_TRUE(first.toString().contains(QStringLiteral(", title: Stream@")));
}

QCoro::Task<void> failWith(std::exception_ptr error)
{
    std::rethrow_exception(error);
    co_return;
}

TEST(PlayerControlBoundary, ControlsNeedReadinessAndAnErrorFreeWebPlayer)
{
    FakeAdapter engine;
    EXPECT_FALSE(PlayerControlBoundary::controlsEnabled(engine));
    engine.ready.setValue(true);
    engine.error = QStringLiteral("MEDIA_PLAYER_ERROR:[x]");
    EXPECT_TRUE(PlayerControlBoundary::controlsEnabled(engine));

    FakeYoutubeWebAdapter web;
    web.ready.setValue(true);
    EXPECT_TRUE(PlayerControlBoundary::controlsEnabled(web));
    web.error = QStringLiteral("YOUTUBE_PLAYER_ERROR_CODE:[150]");
    EXPECT_FALSE(PlayerControlBoundary::controlsEnabled(web));
}

TEST(PlayerControlBoundary, RunsActionsByReadinessAndRefusesADisposedWebPlayer)
{
    int runs = 0;
    auto action = [&runs]() -> QCoro::Task<void> {
        ++runs;
        co_return;
    };
    FakeAdapter engine;
    EXPECT_FALSE(testing::awaitTask(PlayerControlBoundary::runControlAction(engine, action)));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(testing::awaitTask(PlayerControlBoundary::runControlAction(engine, action, false)));
    EXPECT_EQ(runs, 1);

    FakeYoutubeWebAdapter web;
    web.ready.setValue(true);
    web.disposed = true;
    for (bool requireReady : {true, false})
        EXPECT_FALSE(
            testing::awaitTask(PlayerControlBoundary::runControlAction(web, action, requireReady)));
    EXPECT_EQ(runs, 1);
}

TEST(PlayerControlBoundary, WebPlayerFailuresAreRefusedReportedOrPassedOn)
{
    struct Case
    {
        const char *name;
        std::exception_ptr error;
        bool web;
        // none: rethrown
        std::optional<bool> answer;
        int reports;
    };
    const std::exception_ptr timeout = std::make_exception_ptr(
        PlayerTimeoutError("YouTube player failed to initialize within 30 seconds."));
    const Case cases[] = {
        {"cancelled command", std::make_exception_ptr(YoutubePlayerCommandCancelled()), true, false,
         0},
        {"start-up time-out", timeout, true, false, 1},
        {"failed script",
         std::make_exception_ptr(
             PlatformException(QString(kWebViewScriptFailedCode), QStringLiteral("eval"))),
         true, false, 1},
        {"other time-out", std::make_exception_ptr(PlayerTimeoutError("Timed out")), true,
         std::nullopt, 0},
        {"other platform error",
         std::make_exception_ptr(PlatformException(QStringLiteral("x"), QStringLiteral("y"))), true,
         std::nullopt, 0},
        {"engine adapter time-out", timeout, false, std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeYoutubeWebAdapter web;
        FakeAdapter engine;
        TPlayerAdapter &adapter = c.web ? static_cast<TPlayerAdapter &>(web) : engine;
        web.ready.setValue(true);
        engine.ready.setValue(true);
        const std::exception_ptr error = c.error;
        auto task =
            PlayerControlBoundary::runControlAction(adapter, [error] { return failWith(error); });
        if (c.answer) {
            EXPECT_EQ(testing::awaitTask(std::move(task)), *c.answer);
        } else {
            EXPECT_ANY_THROW(testing::awaitTask(std::move(task)));
        }
        EXPECT_EQ(web.reported.size(), c.reports);
    }
}

TEST(PlayerControlBoundary, GuardedOperationsDoNothingWithoutTheCapability)
{
    FakeYoutubeWebAdapter web;
    configureHttpHeaders(web, StringMap{{QStringLiteral("a"), QStringLiteral("b")}});
    testing::awaitTask(configureVolume(web, 0.5));
    testing::awaitTask(prepareVideoOutput(web, true));
    EXPECT_TRUE(isYoutubeBridgeReadyTimeout(std::make_exception_ptr(
        PlayerTimeoutError("YouTube player failed to initialize within 30 seconds."))));
    EXPECT_FALSE(isYoutubeBridgeReadyTimeout(std::make_exception_ptr(
        std::runtime_error("YouTube player failed to initialize within 30 seconds."))));
}

} // namespace
} // namespace velmo

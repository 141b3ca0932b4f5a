#include "core/async/async_event.h"
#include "core/services/clip_audio_platform.h"
#include "core/services/font_catalog_service.h"
#include "core/services/player_control_diagnostics.h"
#include "core/services/transcript_diagnostics.h"

#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace velmo {
namespace {

TEST(PlayerControlDiagnostics, AnotherAccountStartsAFreshGenerationWithAnEmptyLog)
{
    struct Step
    {
        std::optional<QString> bind;
        quint64 generation;
        // Each step records one event first (dropped while no account is bound).
        qsizetype eventsAfter;
    };
    const Step steps[] = {
        {std::nullopt, 0, 0},          // none again: nothing changes
        {QStringLiteral("u-1"), 1, 0}, // an account
        {QStringLiteral("u-1"), 1, 1}, // the same account: the log stays
        {QStringLiteral("u-2"), 2, 0}, // another account: the log goes
        {std::nullopt, 3, 0},          // signed out
    };
    testing::FakeClock clock;
    PlayerControlDiagnostics diagnostics(clock, {});
    int index = 0;
    for (const Step &step : steps) {
        diagnostics.record(diagnostics.generation(), QStringLiteral("seek_requested"), {});
        diagnostics.bindUser(step.bind);
        EXPECT_EQ(diagnostics.boundUserId(), step.bind) << "step " << index;
        EXPECT_EQ(diagnostics.generation(), step.generation) << "step " << index;
        EXPECT_EQ(qsizetype(diagnostics.events().size()), step.eventsAfter) << "step " << index;
        ++index;
    }
}

TEST(TranscriptDiagnostics, AnotherIdentityRaisesTheGenerationAndEveryCallQueuesAPass)
{
    TranscriptDiagnosticsService diagnostics;
    TranscriptDiagnostics &interface = diagnostics;
    interface.bindUser(std::nullopt);
    EXPECT_EQ(diagnostics.generation(), 0u);
    interface.bindUser(QStringLiteral("u-1"));
    interface.bindUser(QStringLiteral("u-1"));
    EXPECT_EQ(diagnostics.boundUserId(), QStringLiteral("u-1"));
    EXPECT_EQ(diagnostics.generation(), 1u);
    interface.retry();
    interface.bindUser(std::nullopt);
    EXPECT_EQ(diagnostics.boundUserId(), std::nullopt);
    EXPECT_EQ(diagnostics.generation(), 2u);
    EXPECT_EQ(diagnostics.queuedPasses(), 5);
}

TEST(FontCatalogService, RunsItsLoadOnceForEveryCaller)
{
    AsyncEvent gate;
    int loads = 0;
    OnceFontCatalogService service([&]() -> QCoro::Task<void> {
        ++loads;
        co_await gate.wait();
    });
    QCoro::Task<void> first = service.ensureLoaded();
    QCoro::Task<void> second = service.ensureLoaded();
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(service.isLoaded());

    gate.notifyAll();
    testing::awaitTask(std::move(first));
    testing::awaitTask(std::move(second));
    EXPECT_TRUE(service.isLoaded());
    testing::awaitTask(service.ensureLoaded());
    EXPECT_EQ(loads, 1);
}

TEST(FontCatalogService, AFailingLoadIsLoggedAndNeverFailsTheCaller)
{
    testing::LogCapture log;
    int loads = 0;
    OnceFontCatalogService service([&]() -> QCoro::Task<void> {
        ++loads;
        throw std::runtime_error("catalog unreadable");
        co_return;
    });
    EXPECT_NO_THROW(testing::awaitTask(service.ensureLoaded()));
    EXPECT_NO_THROW(testing::awaitTask(service.ensureLoaded()));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(log.linesOf(QStringLiteral("FontCatalogService")),
              QStringList{QStringLiteral("Font catalog load failed: catalog unreadable")});
}

TEST(FontCatalogService, WithoutALoadTheCatalogIsReadyAtOnce)
{
    OnceFontCatalogService service({});
    QCoro::Task<void> load = service.ensureLoaded();
    EXPECT_TRUE(service.isLoaded());
    testing::awaitTask(std::move(load));
}

TEST(ClipAudioPlatform, StartUpInstallsTheApplicationsOwnEmptyPlayerTable)
{
    ASSERT_EQ(ClipAudioPlatform::instance(), nullptr);
    registerWindowsJustAudioErrors();
    ClipAudioPlatform *installed = ClipAudioPlatform::instance();
    ASSERT_NE(dynamic_cast<AppClipAudioPlatform *>(installed), nullptr);
    EXPECT_TRUE(installed->playerIds().isEmpty());
    ClipAudioPlatform::setInstance(nullptr);
}

} // namespace
} // namespace velmo

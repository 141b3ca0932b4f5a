// The holders beside the media session: full screen, the sleep timer and the player layout.

#include "holder_test_support.h"

#include "features/player/cubit/fullscreen_cubit.h"
#include "features/player/cubit/player_layout_cubit.h"
#include "features/player/cubit/ruvuziz_uviruv_sleep_timer_cubit.h"
#include "shared/repository/transcript_sentences_repository.h"
#include "shared/storage/persisted_state_store.h"

namespace velmo::testing {
namespace {

using namespace std::chrono_literals;

TEST(FullscreenTest, OverlayLockAndTheSystemUi)
{
    SystemUIServiceImpl systemUi;
    auto cubit = std::make_unique<FullscreenCubit>(systemUi, true);
    EXPECT_EQ(toString(cubit->state()),
              QStringLiteral("FullscreenState.initial(showOverlay: false)"));
    cubit->showOverlay();
    cubit->toggleLock(); // not in full screen: nothing
    EXPECT_EQ(cubit->state(), FullscreenState(FullscreenInitial{true}));

    cubit->toggleFullscreen();
    EXPECT_EQ(systemUi.mode(), SystemUIServiceImpl::Mode::immersiveSticky);
    EXPECT_EQ(cubit->state(), FullscreenState(FullscreenFullscreen{true, false}));
    cubit->toggleLock();
    EXPECT_TRUE(isLocked(cubit->state()));
    cubit->hideOverlay();
    cubit->toggleOverlay();
    EXPECT_EQ(
        toString(cubit->state()),
        QStringLiteral("FullscreenState.fullscreen(showOverlay: true, controlsLocked: true)"));

    // Leaving drops the lock and keeps the overlay.
    cubit->exitFullscreen();
    EXPECT_EQ(cubit->state(), FullscreenState(FullscreenNormal{true}));
    EXPECT_EQ(systemUi.mode(), SystemUIServiceImpl::Mode::edgeToEdge);
    cubit->toggleLock();
    EXPECT_FALSE(isLocked(cubit->state()));
    cubit->toggleOverlay();
    EXPECT_EQ(toString(cubit->state()),
              QStringLiteral("FullscreenState.normal(showOverlay: false)"));

    // Closing in full screen gives the system UI back.
    cubit->toggleFullscreen();
    EXPECT_EQ(systemUi.mode(), SystemUIServiceImpl::Mode::immersiveSticky);
    cubit->close();
    EXPECT_EQ(systemUi.mode(), SystemUIServiceImpl::Mode::edgeToEdge);
}

TEST(PlayerLayoutTest, TheRatioIsClampedStoredAndRestored)
{
    std::unique_ptr<PersistedStateStore> store = PersistedStateStore::open(QString());
    {
        PlayerLayoutCubit cubit(*store);
        EXPECT_EQ(cubit.state().videoRatio, 0.5);
        QSignalSpy changes(&cubit, &CubitBase::stateChanged);
        cubit.setVideoRatio(0.9);
        cubit.setVideoRatio(0.9);
        EXPECT_EQ(cubit.state().videoRatio, 0.7);
        EXPECT_EQ(changes.count(), 1);
        cubit.setVideoRatio(0.1);
        EXPECT_EQ(cubit.state().videoRatio, 0.3);
    }
    EXPECT_EQ(PlayerLayoutCubit(*store).state().videoRatio, 0.3);

    store->write(QStringLiteral("PlayerLayoutCubit"), QByteArray("{}"));
    EXPECT_EQ(PlayerLayoutCubit(*store).state().videoRatio, 0.5);
    store->write(QStringLiteral("PlayerLayoutCubit"), QByteArray("{\"videoRatio\":null}"));
    EXPECT_EQ(PlayerLayoutCubit(*store).state().videoRatio, 0.5);
    // A stored value out of range is used until the next change.
    store->write(QStringLiteral("PlayerLayoutCubit"), QByteArray("{\"videoRatio\":1}"));
    PlayerLayoutCubit restored(*store);
    EXPECT_EQ(restored.state().videoRatio, 1.0);
    restored.setVideoRatio(0.6);
    EXPECT_EQ(restored.state().videoRatio, 0.6);
    EXPECT_EQ(PlayerLayoutState::fromJson(json::parse("{\"videoRatio\":0.45}")).toJson(),
              (json::Object{{"videoRatio", 0.45}}));
}

class SleepTimerTest : public HolderFixture
{
protected:
    void SetUp() override
    {
        HolderFixture::SetUp();
        holder = makeReadyHolder();
        sentenceWindows = std::make_unique<TranscriptSentencesRepository>(*client);
        RuvuzizUviruvEnvironment env;
        env.clock = &clock;
        env.preferences = preferences.get();
        env.transcripts = transcripts.get();
        env.sentences = sentenceWindows.get();
        env.adapterFactory = [this](RuvuzizUviruvAdapterType) {
            return std::make_unique<SimulatedPlayer>(clock);
        };
        session = std::make_unique<RuvuzizUviruvCubit>(std::move(env));
        awaitTask(session->initialize(RuvuzizUviruvAdapterType::mediaKit,
                                      QStringLiteral("file:///media/talk.mp3"), std::nullopt,
                                      MediaType::audio),
                  10000);
        ASSERT_TRUE(std::holds_alternative<RuvuzizUviruvSuccessState>(session->state()));
        timer = std::make_unique<RuvuzizUviruvSleepTimerCubit>(*session, *holder, clock);
        QObject::connect(timer.get(), &RuvuzizUviruvSleepTimerCubit::endOfTrackAutoCancelled,
                         [this] { ++autoCancelled; });
    }
    void TearDown() override
    {
        timer->close();
        holder->close();
    }
    TPlayerAdapter &adapter()
    {
        return *std::get<RuvuzizUviruvSuccessState>(session->state()).adapter;
    }
    void setLoopMode(PlayLoopMode mode)
    {
        holder->_emitRuntimeState(holder->state().copyWith({.playLoopMode = mode}));
    }

    std::unique_ptr<LearningConfigCubit> holder;
    std::unique_ptr<TranscriptSentencesRepository> sentenceWindows;
    std::unique_ptr<RuvuzizUviruvCubit> session;
    std::unique_ptr<RuvuzizUviruvSleepTimerCubit> timer;
    int autoCancelled = 0;
};

TEST_F(SleepTimerTest, ADurationCountsDownAndPausesWhenItRunsOut)
{
    awaitTask(adapter().play());
    ASSERT_TRUE(adapter().state().playing);
    QSignalSpy changes(timer.get(), &CubitBase::stateChanged);
    timer->setSleepTimerDuration(0ms);
    EXPECT_EQ(changes.count(), 0);

    timer->setSleepTimerDuration(15min);
    EXPECT_EQ(timer->state(),
              (RuvuzizUviruvSleepTimerState{RuvuzizUviruvSleepTimerMode::duration, 15min, 15min}));
    EXPECT_EQ(timer->state().toString(),
              QStringLiteral("RuvuzizUviruvSleepTimerState(mode: duration, duration: 900000ms, "
                             "remaining: 900000ms)"));
    EXPECT_FALSE(holder->stopAtMediaEnd());
    clock.advance(5min);
    EXPECT_EQ(timer->currentRemaining(), std::chrono::milliseconds(10min));
    EXPECT_EQ(timer->state().remaining, std::chrono::milliseconds(15min));
    clock.advance(10min);
    EXPECT_EQ(timer->state().mode, RuvuzizUviruvSleepTimerMode::off);
    EXPECT_EQ(timer->currentRemaining(), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return !adapter().state().playing; }));
}

TEST_F(SleepTimerTest, EndOfTrackFollowsTheLoopModeAndStopsWithTheHolder)
{
    setLoopMode(PlayLoopMode::singleSentence);
    timer->setSleepTimerToCurrentTrackEnd(true);
    EXPECT_EQ(timer->state().mode, RuvuzizUviruvSleepTimerMode::off);

    setLoopMode(PlayLoopMode::none);
    timer->setSleepTimerToCurrentTrackEnd(true);
    EXPECT_EQ(timer->state().mode, RuvuzizUviruvSleepTimerMode::endOfTrack);
    EXPECT_TRUE(holder->stopAtMediaEnd());
    setLoopMode(PlayLoopMode::full);
    EXPECT_EQ(timer->state().mode, RuvuzizUviruvSleepTimerMode::endOfTrack);
    setLoopMode(PlayLoopMode::singleSentence);
    EXPECT_EQ(timer->state().mode, RuvuzizUviruvSleepTimerMode::off);
    EXPECT_FALSE(holder->stopAtMediaEnd());
    EXPECT_EQ(autoCancelled, 1);
    setLoopMode(PlayLoopMode::abLoop);
    EXPECT_EQ(autoCancelled, 1);

    // The holder's stop at the media's end runs the timer out.
    setLoopMode(PlayLoopMode::none);
    timer->setSleepTimerToCurrentTrackEnd(true);
    awaitTask(adapter().play());
    Q_EMIT holder->stoppedAtMediaEnd();
    EXPECT_EQ(timer->state().mode, RuvuzizUviruvSleepTimerMode::off);
    EXPECT_TRUE(waitUntil([&] { return !adapter().state().playing; }));
}

TEST_F(SleepTimerTest, OpeningAnotherMediaClearsARunningTimer)
{
    timer->setSleepTimerDuration(30min);
    awaitTask(session->initialize(RuvuzizUviruvAdapterType::mediaKit,
                                  QStringLiteral("file:///media/next.mp3"), std::nullopt,
                                  MediaType::audio),
              10000);
    EXPECT_EQ(timer->state().mode, RuvuzizUviruvSleepTimerMode::off);
    EXPECT_EQ(timer->currentRemaining(), std::nullopt);
}

} // namespace
} // namespace velmo::testing

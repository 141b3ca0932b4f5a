// The current sentence and jumps, sentence plays, the command executor and the player page's
// binding of the play loop to its media session.

#include "holder_test_support.h"

#include "core/services/player_control_diagnostics.h"
#include "features/player/cubit/ruvuziz_uviruv_cubit.h"
#include "features/player/services/playback_command_executor.h"
#include "features/player/services/player_loop_binding.h"
#include "features/player/services/sentence_auto_scroller.h"
#include "support/recording_crash_reporter.h"

namespace velmo::testing {
namespace {

class RecordingList final : public SentenceScrollList
{
public:
    bool isAttached() const override { return true; }
    void jumpTo(int index, double alignment) override { jumps.append({index, alignment}); }
    QCoro::Task<void> animateTo(int, double, std::chrono::milliseconds) override { co_return; }
    QList<SentenceListItemPosition> itemPositions() const override { return {}; }

    QList<std::pair<int, double>> jumps;
};

class SentenceTest : public HolderFixture
{
protected:
    void SetUp() override
    {
        holder = makeReadyHolder();
        startLoop(*holder);
    }
    void TearDown() override { holder->close(); }

    void publish(const LearningConfigChanges &changes)
    {
        holder->_emitRuntimeState(holder->state().copyWith(changes));
    }
    const PlaybackRuntimeState &runtime() const { return holder->playbackRuntimeState(); }

    std::unique_ptr<LearningConfigCubit> holder;
};

TEST_F(SentenceTest, SettingTheCurrentSentenceInEachLoopMode)
{
    // The same index only moves the reducer's cursor.
    publish({.currentSentenceIndex = 3});
    QSignalSpy published(holder.get(), &CubitBase::stateChanged);
    holder->setCurrentSentenceIndex(3);
    EXPECT_EQ(published.count(), 0);
    EXPECT_EQ(runtime().currentSentenceIndex, 3);

    // A single loop without a sentence takes it.
    publish({.playLoopMode = PlayLoopMode::singleSentence, .singleSentenceLoopPlayedCount = 2});
    holder->setCurrentSentenceIndex(3);
    EXPECT_EQ(holder->state().singleSentenceIndex, 3);
    EXPECT_EQ(holder->state().singleSentenceLoopPlayedCount, 0);
    EXPECT_TRUE(runtime().loopPolicy.is<RuntimeSingleSentenceLoop>());

    // A single loop holding a sentence keeps it while the current index follows playback.
    publish({.singleSentenceIndex = 5, .singleSentenceLoopPlayedCount = 1});
    holder->setCurrentSentenceIndex(6);
    EXPECT_EQ(holder->state().currentSentenceIndex, 6);
    EXPECT_EQ(holder->state().singleSentenceIndex, 5);
    EXPECT_EQ(holder->state().singleSentenceLoopPlayedCount, 1);
}

TEST_F(SentenceTest, AUserSeekKeepsItsTargetInTheReducer)
{
    holder->startManualSeeking(ms(2000), 2);
    ASSERT_TRUE(runtime().pendingUserSeek);
    holder->setCurrentSentenceIndex(7);
    EXPECT_EQ(holder->state().currentSentenceIndex, 7);
    EXPECT_EQ(runtime().currentSentenceIndex, 2);
    EXPECT_TRUE(runtime().pendingUserSeek);
}

TEST_F(SentenceTest, JumpsTurnFollowingOnUnlessToldAndMoveASingleLoop)
{
    RecordingList list;
    publish(
        {.playLoopMode = PlayLoopMode::full, .itemScrollController = &list, .autoScroll = false});
    holder->jumpToSentence(8);
    EXPECT_TRUE(holder->state().autoScroll);
    EXPECT_EQ(holder->state().currentSentenceIndex, 8);
    EXPECT_EQ(holder->state().lastScrolledIndex, 8);
    publish({.autoScroll = false});
    holder->jumpToSentence(2, false);
    EXPECT_FALSE(holder->state().autoScroll);
    holder->jumpToSentence(1);
    EXPECT_EQ(list.jumps, (QList<std::pair<int, double>>{{8, 0.15}, {2, 0.15}, {1, 0.0}}));

    publish({.playLoopMode = PlayLoopMode::singleSentence,
             .singleSentenceIndex = 4,
             .singleSentenceLoopPlayedCount = 2,
             .autoScroll = false});
    holder->core().pendingSingleSentenceSeek =
        SeekTransaction{SeekInitiator::manual, ArrivalCondition::nearPosition(ms(100)), false};
    holder->jumpToSentence(8);
    EXPECT_FALSE(holder->state().autoScroll);
    EXPECT_EQ(holder->state().singleSentenceIndex, 8);
    EXPECT_EQ(holder->state().singleSentenceLoopPlayedCount, 0);
    EXPECT_FALSE(holder->core().pendingSingleSentenceSeek);
    const auto *single = runtime().loopPolicy.as<RuntimeSingleSentenceLoop>();
    ASSERT_TRUE(single);
    EXPECT_EQ(single->sentenceIndex, 8);
}

TEST_F(SentenceTest, PracticeProgressOfTheLoopsOwnSentence)
{
    publish({.playLoopMode = PlayLoopMode::singleSentence,
             .singleSentenceIndex = 4,
             .singleSentenceLoopPlayedCount = 2,
             .currentSentenceIndex = 4});
    QSignalSpy published(holder.get(), &CubitBase::stateChanged);
    holder->syncSingleSentenceLoopPlaybackProgress(2, 4);
    EXPECT_EQ(published.count(), 0);
    holder->syncSingleSentenceLoopPlaybackProgress(1, 5);
    EXPECT_EQ(published.count(), 0);

    publish({.singleSentenceLoopIntervalRemainingSeconds = 1.5});
    const LearningConfigState paused = holder->state();
    holder->syncSingleSentenceLoopPlaybackProgress(2, 4);
    EXPECT_EQ(holder->state(),
              paused.copyWith({.singleSentenceLoopIntervalRemainingSeconds = absent}));
}

TEST_F(SentenceTest, AClosedHolderIgnoresSentenceOperations)
{
    holder->close();
    const LearningConfigState before = holder->state();
    holder->setCurrentSentenceIndex(4);
    holder->jumpToSentence(4);
    holder->syncSingleSentenceLoopPlaybackProgress(1, 4);
    EXPECT_EQ(holder->state(), before);
}

TEST_F(SentenceTest, LeavingASentenceRecordsItOnce)
{
    SentencePlayRecorder &recorder = holder->core().sentencePlayRecorder;
    const QString transcript = QStringLiteral("7");
    recorder.trackPosition(3, sentences, transcript); // the first index records nothing
    EXPECT_EQ(recorder.batcher().pendingCount(), 0);
    recorder.trackPosition(4, sentences, transcript);  // 3 -> 4 records 3
    recorder.trackPosition(-1, sentences, transcript); // -1 keeps the last
    recorder.trackPosition(3, sentences, transcript);  // 4 -> 3 records 4
    recorder.skipNext();
    recorder.trackPosition(5, sentences, transcript); // the seek's own change is no play
    recorder.trackPosition(5, sentences, transcript);
    EXPECT_FALSE(recorder.isSkipPending());

    server.on("POST", "/play-sentence/batch", {ServerResponse::envelope(json::Value())});
    awaitTask(recorder.flush());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(jsonText(server.requests().at(0).jsonBody()),
              QStringLiteral(R"({"items":[{"sentenceId":"103","transcriptId":"7"},)"
                             R"({"sentenceId":"104","transcriptId":"7"}]})"));
}

TEST_F(SentenceTest, PlaysWithinTenSecondsGoAsOneBatch)
{
    server.on("POST", "/play-sentence/batch", {ServerResponse::envelope(json::Value())});
    for (int i = 0; i < 5; ++i) {
        awaitTask(holder->recordSentencePlay(200 + i, QStringLiteral("7")));
        clock.advance(1900ms);
    }
    EXPECT_TRUE(server.requests().isEmpty());
    clock.advance(500ms);
    ASSERT_TRUE(server.waitForRequests(1));
    const json::Value body = server.requests().at(0).jsonBody();
    EXPECT_EQ(body.at("items").as_array().size(), 5u);
    clock.advance(20'000ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(SentenceTest, AFailedBatchIsDropped)
{
    server.on("POST", "/play-sentence/batch",
              {ServerResponse::json(500, json::Object{{"message", "down"}}),
               ServerResponse::envelope(json::Value())});
    awaitTask(holder->recordSentencePlay(300, QStringLiteral("7")));
    awaitTask(holder->core().sentencePlayRecorder.flush());
    ASSERT_EQ(server.requests().size(), 1);
    awaitTask(holder->recordSentencePlay(301, QStringLiteral("7")));
    awaitTask(holder->core().sentencePlayRecorder.flush());
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().at(1).jsonBody().at("items").as_array().size(), 1u);
}

// The executor's walk over a list, with recording callbacks.
class ExecutorTest : public ::testing::Test
{
protected:
    PlaybackCommandExecutor executor()
    {
        return PlaybackCommandExecutor(
            [this](const PlaybackRuntimeSeekCommand &command) -> QCoro::Task<void> {
                log.append(QStringLiteral("seek %1").arg(wholeMilliseconds(command.position)));
                co_return;
            },
            [this](const PlaybackRuntimePlayCommand &) -> QCoro::Task<void> {
                log.append(QStringLiteral("play"));
                co_return;
            },
            [this](const PlaybackRuntimePauseCommand &) -> QCoro::Task<void> {
                log.append(QStringLiteral("pause"));
                if (failPause)
                    throw std::runtime_error("pause failed");
                co_return;
            },
            [this](const PlaybackRuntimeRecordSentencePlayCommand &command) -> QCoro::Task<void> {
                log.append(QStringLiteral("record %1").arg(command.sentenceIndex));
                co_return;
            },
            {}, [this] { return current; });
    }
    static PlaybackRuntimeSeekCommand seekTo(qint64 positionMs, PlaybackCommandMetadata metadata)
    {
        PlaybackRuntimeSeekCommand command;
        command.position = ms(positionMs);
        command.metadata = std::move(metadata);
        return command;
    }
    static PlaybackCommandMetadata keyed(const char *key)
    {
        PlaybackCommandMetadata metadata;
        metadata.effectKey = QString::fromLatin1(key);
        return metadata;
    }

    QStringList log;
    bool current = true;
    bool failPause = false;
};

TEST_F(ExecutorTest, EffectKeysRunOncePerCallAndSkippedRecordsUseTheirKey)
{
    const QList<PlaybackRuntimeCommand> commands = {
        seekTo(1000, keyed("a")),
        seekTo(2000, keyed("a")),
        PlaybackRuntimeRecordSentencePlayCommand{3, keyed("r")},
        PlaybackRuntimePlayCommand{keyed("r")},
        PlaybackRuntimeSaveLoopSnapshotCommand{},
        PlaybackRuntimePauseCommand{},
    };
    awaitTask(executor().execute(commands, PlaybackCommandRecordPolicy::ignoreRecordSentencePlay));
    EXPECT_EQ(log, (QStringList{QStringLiteral("seek 1000"), QStringLiteral("pause")}));
    log.clear();
    awaitTask(executor().execute(commands, PlaybackCommandRecordPolicy::recordSentencePlay));
    EXPECT_EQ(log, (QStringList{QStringLiteral("seek 1000"), QStringLiteral("record 3"),
                                QStringLiteral("pause")}));
}

TEST_F(ExecutorTest, ACallerNoLongerCurrentRunsNothingAndAFailureEndsTheBatch)
{
    current = false;
    awaitTask(executor().execute({PlaybackRuntimePlayCommand{}},
                                 PlaybackCommandRecordPolicy::recordSentencePlay));
    EXPECT_TRUE(log.isEmpty());

    current = true;
    failPause = true;
    EXPECT_THROW(
        awaitTask(executor().execute({PlaybackRuntimePauseCommand{}, PlaybackRuntimePlayCommand{}},
                                     PlaybackCommandRecordPolicy::recordSentencePlay)),
        std::runtime_error);
    EXPECT_EQ(log, QStringList{QStringLiteral("pause")});
}

// The media session over a simulated player, the holder's loop bound to it as a page binds it.
class SessionBindingTest : public HolderFixture
{
protected:
    void SetUp() override
    {
        RuvuzizUviruvEnvironment env;
        env.clock = &clock;
        env.preferences = preferences.get();
        env.transcripts = transcripts.get();
        env.sentences = StoresFixture::sentences.get();
        env.controlDiagnostics = &diagnostics;
        env.crashReporter = &crashes;
        env.adapterFactory = [this](RuvuzizUviruvAdapterType) {
            auto adapter = std::make_unique<SimulatedPlayer>(clock);
            sessionPlayer = adapter.get();
            return adapter;
        };
        session = std::make_unique<RuvuzizUviruvCubit>(std::move(env));
        awaitTask(session->initialize(RuvuzizUviruvAdapterType::mediaKit,
                                      QStringLiteral("file:///clip.mp4")));
        ASSERT_TRUE(sessionPlayer);
        holder = makeReadyHolder();
        binding = std::make_unique<PlayerLoopBinding>(*holder, *session, clock,
                                                      [this] { return pageShown; });
    }
    void TearDown() override
    {
        binding.reset();
        holder->close();
        awaitTask(session->closeSession());
    }

    PlayerControlDiagnostics diagnostics{clock, {}};
    RecordingCrashReporter crashes;
    std::unique_ptr<RuvuzizUviruvCubit> session;
    SimulatedPlayer *sessionPlayer = nullptr;
    std::unique_ptr<LearningConfigCubit> holder;
    std::unique_ptr<PlayerLoopBinding> binding;
    bool pageShown = true;
};

TEST_F(SessionBindingTest, TheResumeWaitsAndYieldsToAPauseAPageChangeOrANewPlayer)
{
    ASSERT_TRUE(binding->start());
    const PlayLoopSession::Callback resume = holder->core().playLoopSession().onResume();
    ASSERT_TRUE(resume);

    resume();
    clock.advance(99ms);
    EXPECT_FALSE(sessionPlayer->state().playing);
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return sessionPlayer->state().playing; }));

    awaitTask(session->pause());
    resume();
    awaitTask(session->pause());
    clock.advance(100ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sessionPlayer->state().playing);

    resume();
    pageShown = false;
    clock.advance(100ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sessionPlayer->state().playing);
}

TEST_F(SessionBindingTest, ExecutorSeeksToASentenceAreBracketedForTheHolder)
{
    ASSERT_TRUE(binding->start());
    PlaybackCommandExecutor executor =
        awesomePlaybackCommandExecutor(*session, holder.get(), {}, [] { return true; });
    PlaybackRuntimeSeekCommand toSentence;
    toSentence.position = ms(6000);
    toSentence.targetIndex = 6;
    toSentence.metadata.reason = PlaybackRuntimeCommandReason::tapSentence;
    bool done = false;
    QList<PlaybackRuntimeCommand> batch;
    batch.append(toSentence);
    auto run = [&]() -> QCoro::Task<void> {
        co_await executor.execute(batch, PlaybackCommandRecordPolicy::recordSentencePlay);
        done = true;
    };
    run();
    EXPECT_EQ(holder->state().currentSentenceIndex, 6);
    ASSERT_TRUE(holder->playbackRuntimeState().pendingUserSeek);
    EXPECT_EQ(holder->playbackRuntimeState().pendingUserSeek->reason,
              PlaybackRuntimeCommandReason::tapSentence);
    clock.advance(300ms);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(sessionPlayer->seeks, QList<MediaDuration>{ms(6000)});

    // Without a target the holder hears nothing; a failed seek cancels the bracket.
    const PlaybackRuntimeState before = holder->playbackRuntimeState();
    PlaybackRuntimeSeekCommand plain;
    plain.position = ms(1000);
    bool plainDone = false;
    auto runPlain = [&]() -> QCoro::Task<void> {
        co_await _executeSeekCommand(plain, *session, holder.get());
        plainDone = true;
    };
    runPlain();
    clock.advance(300ms);
    ASSERT_TRUE(waitUntil([&] { return plainDone; }));
    EXPECT_EQ(holder->playbackRuntimeState().pendingUserSeek, before.pendingUserSeek);
    sessionPlayer->failSeeks = true;
    EXPECT_THROW(awaitTask(_executeSeekCommand(toSentence, *session, holder.get())),
                 std::runtime_error);
    EXPECT_FALSE(holder->playbackRuntimeState().pendingUserSeek);
}

} // namespace
} // namespace velmo::testing

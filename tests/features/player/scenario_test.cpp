// The caller's loop against a simulated media player in virtual time: seeks that land late,
// engines that keep reporting the old position for a while after landing, and completions
// reported twice. Each scenario checks which sentences were heard to their end, and how often.

#include "runtime_test_support.h"

#include <map>

namespace velmo::runtime_test {
namespace {

using namespace std::chrono_literals;

constexpr RuntimeDuration kTick = 200ms;

// A media engine: moves while playing, lands a seek only after `seekLatencyTicks` ticks, and
// after landing reports the position from before the seek for `staleTicks` more ticks.
class SimulatedPlayer
{
public:
    SimulatedPlayer(RuntimeDuration duration, QList<RuntimeSentenceWindow> windows)
        : m_duration(duration)
        , m_windows(std::move(windows))
    {}

    int seekLatencyTicks = 0;
    int staleTicks = 0;

    RuntimeDuration position() const { return m_position; }
    bool isPlaying() const { return m_playing; }
    bool seekInFlight() const { return m_seekTarget.has_value(); }
    // How often each window was heard up to its end.
    const std::map<int, int> &plays() const { return m_plays; }
    void clearPlays() { m_plays.clear(); }

    // At the end of the media, play waits for a seek in flight.
    void play()
    {
        if (m_position < m_duration || m_seekTarget)
            m_playing = true;
    }
    void pause() { m_playing = false; }
    void seek(RuntimeDuration target)
    {
        m_seekTarget = target;
        m_ticksToLanding = seekLatencyTicks;
        if (m_ticksToLanding == 0)
            land();
    }

    struct Report
    {
        RuntimeDuration position;
        bool completed = false;
    };

    Report tick()
    {
        bool completed = false;
        if (m_playing && m_position < m_duration) {
            const RuntimeDuration from = m_position;
            m_position = std::min(m_position + kTick, m_duration);
            for (const RuntimeSentenceWindow &window : m_windows) {
                if (from < window.end && window.end <= m_position)
                    ++m_plays[window.index];
            }
            if (m_position == m_duration) {
                m_playing = false;
                completed = true;
            }
        }
        if (m_seekTarget && --m_ticksToLanding <= 0)
            land();
        if (m_staleLeft > 0) {
            --m_staleLeft;
            return {m_stalePosition, completed};
        }
        return {m_position, completed};
    }

private:
    void land()
    {
        m_stalePosition = m_position;
        m_staleLeft = staleTicks;
        m_position = *m_seekTarget;
        m_seekTarget.reset();
    }

    RuntimeDuration m_duration;
    QList<RuntimeSentenceWindow> m_windows;
    RuntimeDuration m_position{};
    bool m_playing = false;
    std::optional<RuntimeDuration> m_seekTarget;
    int m_ticksToLanding = 0;
    RuntimeDuration m_stalePosition{};
    int m_staleLeft = 0;
    std::map<int, int> m_plays;
};

// The caller: adopts every decision's state, carries out the commands of decisions that are not
// ignored, and reports the player's playing changes back.
class Driver
{
public:
    Driver(PlaybackRuntimeState initial, SimulatedPlayer &player)
        : state(std::move(initial))
        , m_player(player)
    {}

    PlaybackRuntimeState state;
    int completionReports = 1;
    qint64 clockMs = 1000;
    QList<PlaybackRuntimeCommand> executed;
    QList<std::optional<int>> sentenceTrail; // currentSentenceIndex after each change
    int rejectedPositions = 0;

    PlaybackRuntimeDecision dispatch(const PlaybackRuntimeEvent &event)
    {
        const PlaybackRuntimeDecision decision = reducePlaybackRuntime(state, event);
        state = decision.state;
        if (sentenceTrail.isEmpty() || sentenceTrail.last() != state.currentSentenceIndex)
            sentenceTrail.append(state.currentSentenceIndex);
        if (!decision.ignored)
            execute(decision.commands);
        if (state.isPlaying != m_player.isPlaying())
            dispatch(PlaybackRuntimePlayingChanged{m_player.isPlaying()});
        return decision;
    }

    void tick()
    {
        clockMs += wholeMilliseconds(kTick);
        const SimulatedPlayer::Report report = m_player.tick();
        if (!dispatch(PlaybackRuntimePositionChanged{report.position, clockMs}).acceptedPosition)
            ++rejectedPositions;
        if (report.completed) {
            for (int i = 0; i < completionReports; ++i)
                dispatch(PlaybackRuntimeCompleted{});
        }
    }

    void run(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            tick();
    }

    void start()
    {
        m_player.play();
        dispatch(PlaybackRuntimePlayingChanged{true});
    }

    // A seek from the sentence controls: the runtime is told first, the media seek returns at
    // once (long before the engine lands) and ends the manual seek.
    void userSeek(RuntimeDuration target, int sentence)
    {
        dispatch(
            PlaybackRuntimeManualSeekStarted{target, sentence, Reason::manualSeek, std::nullopt});
        m_player.seek(target);
        dispatch(PlaybackRuntimeManualSeekEnded{clockMs});
    }

    template<typename Command>
    int count() const
    {
        return int(std::count_if(executed.cbegin(), executed.cend(),
                                 [](const auto &c) { return std::holds_alternative<Command>(c); }));
    }

private:
    void execute(const QList<PlaybackRuntimeCommand> &commands)
    {
        for (const PlaybackRuntimeCommand &command : commands) {
            executed.append(command);
            if (const auto *seek = std::get_if<PlaybackRuntimeSeekCommand>(&command)) {
                m_player.seek(seek->position);
                if (seek->afterSeek == After::play)
                    m_player.play();
                else if (seek->afterSeek == After::pause)
                    m_player.pause();
            } else if (std::holds_alternative<PlaybackRuntimePlayCommand>(command)) {
                m_player.play();
            } else if (std::holds_alternative<PlaybackRuntimePauseCommand>(command)) {
                m_player.pause();
            }
        }
    }

    SimulatedPlayer &m_player;
};

QList<RuntimeSentenceWindow> threeSentences()
{
    return {{0ms, 2000ms, 0}, {2000ms, 4000ms, 1}, {4000ms, 6000ms, 2}};
}

PlaybackRuntimeState loadedState(QList<RuntimeSentenceWindow> windows, RuntimeLoopPolicy loop)
{
    PlaybackRuntimeState state;
    state.loadedSentenceRanges = std::move(windows);
    state.currentSentenceIndex = 0;
    state.loopPolicy = std::move(loop);
    return state;
}

TEST(PlaybackScenario, SingleSentenceLoopPlaysEachSentenceItsCountDespiteLateSeeksAndStalePositions)
{
    SimulatedPlayer player(7000ms, threeSentences());
    player.seekLatencyTicks = 2;
    player.staleTicks = 1;
    Driver driver(loadedState(threeSentences(), single(0, 0, 2)), player);
    driver.start();
    driver.run(120);

    EXPECT_EQ(player.plays(), (std::map<int, int>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.position(), 6000ms) << "rests at the end of the last sentence";
    EXPECT_EQ(driver.state.loopPolicy, RuntimeLoopPolicy(single(2, 0, 2)));
    EXPECT_EQ(driver.count<PlaybackRuntimeSaveLoopSnapshotCommand>(), 6);
    EXPECT_EQ(driver.count<PlaybackRuntimeSeekCommand>(), 6);
    EXPECT_EQ(driver.sentenceTrail, (QList<std::optional<int>>{0, 1, 2}));
}

TEST(PlaybackScenario, AbLoopSeekBackLandingLateCountsEachRoundOnce)
{
    // The A-B stretch covers sentences 2 and 3 of the transcript, loaded with index 0 first.
    const QList<RuntimeSentenceWindow> stretch{{2500ms, 3500ms, 0}, {3500ms, 4500ms, 1}};
    SimulatedPlayer player(9000ms, stretch);
    player.seek(2500ms);
    player.seekLatencyTicks = 3;
    player.staleTicks = 2;
    Driver driver(loadedState(stretch, RuntimeAbLoop{2500ms, 4500ms, 0, 2}), player);
    driver.start();
    driver.run(60);

    EXPECT_EQ(player.plays(), (std::map<int, int>{{0, 2}, {1, 2}}));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.position(), 2500ms) << "pauses back at A after the last round";
    EXPECT_EQ(driver.state.loopPolicy, RuntimeLoopPolicy(RuntimeAbLoop{2500ms, 4500ms, 0, 2}));
    EXPECT_EQ(driver.count<PlaybackRuntimeSeekCommand>(), 2);
}

TEST(PlaybackScenario, StalePositionsAfterAUserSeekNeverMoveTheSentenceBack)
{
    SimulatedPlayer player(9000ms, eightSentences());
    player.seekLatencyTicks = 2;
    player.staleTicks = 2;
    Driver driver(loadedState(eightSentences(), RuntimeNoneLoop{}), player);
    driver.start();
    driver.run(3);
    driver.userSeek(5500ms, 5);
    driver.run(35);

    // 0 before the seek, then 5, 6 and 7 as playback goes on, and 0 again after the media end.
    EXPECT_EQ(driver.sentenceTrail, (QList<std::optional<int>>{0, 5, 6, 7, 0}));
    EXPECT_GE(driver.rejectedPositions, 4)
        << "the positions reported before and just after landing";
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.position(), 0ms);
}

TEST(PlaybackScenario, SingleSentenceLoopMovedByAUserSeekRepeatsOnlyTheNewSentence)
{
    SimulatedPlayer player(9000ms, eightSentences());
    player.seekLatencyTicks = 2;
    player.staleTicks = 2;
    Driver driver(loadedState(eightSentences(), single(0, 0, std::nullopt)), player);
    driver.start();
    driver.run(4);
    // The sentence controls move the loop first, then seek.
    driver.dispatch(PlaybackRuntimeLoopConfigChanged{single(5, 0, std::nullopt)});
    driver.userSeek(5500ms, 5);
    driver.run(4); // landed, stale reports over
    player.clearPlays();
    driver.run(40);

    // One round is five ticks to the end of sentence 5 and two more until the seek back lands.
    EXPECT_EQ(player.plays(), (std::map<int, int>{{5, 6}}));
    EXPECT_EQ(driver.state.currentSentenceIndex, 5);
    EXPECT_EQ(driver.count<PlaybackRuntimeSaveLoopSnapshotCommand>(), 0)
        << "an unlimited loop has nothing to save";
}

TEST(PlaybackScenario, CompletionReportedTwiceRewindsOnce)
{
    SimulatedPlayer player(9000ms, eightSentences());
    player.seek(8000ms);
    Driver driver(loadedState(eightSentences(), RuntimeNoneLoop{}), player);
    driver.completionReports = 2;
    driver.start();
    driver.run(10);

    EXPECT_EQ(driver.executed, (QList<PlaybackRuntimeCommand>{
                                   PlaybackRuntimePauseCommand{meta(Reason::mediaCompleted)},
                                   seekTo(0ms, meta(Reason::mediaCompleted), 0, After::pause)}));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.position(), 0ms);
    EXPECT_EQ(driver.state.pendingCompletionSeek, std::nullopt)
        << "cleared by the first position in a sentence";
}

TEST(PlaybackScenario, WholeMediaLoopReportedTwicePerEndPlaysExactlyItsCount)
{
    const QList<RuntimeSentenceWindow> windows{{0ms, 1000ms, 0}, {1000ms, 2000ms, 1}};
    SimulatedPlayer player(2400ms, windows);
    player.seekLatencyTicks = 1;
    player.staleTicks = 1;
    Driver driver(loadedState(windows, RuntimeFullLoop{0, 2}), player);
    driver.completionReports = 2;
    driver.start();
    driver.run(60);

    EXPECT_EQ(player.plays(), (std::map<int, int>{{0, 2}, {1, 2}}));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.position(), 2400ms) << "stays at the end once the count is reached";
    EXPECT_EQ(driver.state.loopPolicy, RuntimeLoopPolicy(RuntimeFullLoop{0, 2}));
    EXPECT_EQ(driver.count<PlaybackRuntimeSeekCommand>(), 1);
    EXPECT_EQ(driver.count<PlaybackRuntimeSaveLoopSnapshotCommand>(), 2);
}

TEST(PlaybackScenario, PracticeRangeEndReportedTwiceRecordsOnceAndRestsAtItsBegin)
{
    SimulatedPlayer player(9000ms, eightSentences());
    Driver driver(practiceState(), player);
    const RuntimeSentenceRange range{2, 2500ms, 3500ms};

    // The practice player starts the range itself and reports its end by boundary and by the
    // adapter.
    driver.dispatch(PlaybackRuntimeStartSentenceRange{2, 2500ms, 3500ms, std::nullopt});
    const QString occurrence = *driver.state.currentOccurrenceId;
    player.seek(2500ms);
    driver.start();
    while (player.position() < range.end)
        driver.tick();
    for (auto source : {PlaybackRuntimeCompletionSource::positionBoundary,
                        PlaybackRuntimeCompletionSource::adapterCompleted})
        driver.dispatch(PlaybackRuntimeRangeEnded{range, occurrence, source, std::nullopt});
    driver.run(3);

    EXPECT_EQ(driver.count<PlaybackRuntimeRecordSentencePlayCommand>(), 1);
    EXPECT_EQ(driver.count<PlaybackRuntimePauseCommand>(), 1);
    EXPECT_EQ(driver.count<PlaybackRuntimeSeekCommand>(), 1);
    EXPECT_EQ(player.plays(), (std::map<int, int>{{2, 1}}));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.position(), 2500ms);

    // A late report of that range after the next one started changes nothing.
    driver.dispatch(PlaybackRuntimeStartSentenceRange{3, 3500ms, 4500ms, std::nullopt});
    const PlaybackRuntimeDecision late = driver.dispatch(PlaybackRuntimeRangeEnded{
        range, occurrence, PlaybackRuntimeCompletionSource::adapterCompleted, std::nullopt});
    EXPECT_TRUE(late.ignored);
    EXPECT_EQ(driver.count<PlaybackRuntimeRecordSentencePlayCommand>(), 1);
}

} // namespace
} // namespace velmo::runtime_test

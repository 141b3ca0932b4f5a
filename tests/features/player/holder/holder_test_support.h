#pragma once

// The learning holder's tests: a simulated player in virtual time (a position every 50 ms while
// playing, seeks that land late after stale positions, completions), a holder over a real
// preferences file and the loopback server, and helpers to start its play loop.

#include "../stores/stores_test_support.h"
#include "features/player/cubit/learning_config_core.h"
#include "features/player/cubit/learning_config_cubit.h"
#include "shared/repository/play_stats_repository.h"

#include <QSignalSpy>

#include <chrono>
#include <memory>

namespace velmo::testing {

using namespace std::chrono_literals;

inline RuntimeDuration ms(qint64 value)
{
    return RuntimeDuration(value * 1000);
}

// `count` sentences of one second each from `firstBeginMs`, ids 100, 101, ...
inline QList<Sentence> oneSecondSentences(int count, qint64 firstBeginMs = 0)
{
    QList<Sentence> sentences;
    for (int i = 0; i < count; ++i) {
        Sentence sentence;
        sentence.id = 100 + i;
        sentence.sentenceId = sentence.id;
        sentence.beginTime = double(firstBeginMs + i * 1000);
        sentence.endTime = double(firstBeginMs + (i + 1) * 1000);
        sentence.text = QStringLiteral("sentence %1").arg(i);
        sentences.append(sentence);
    }
    return sentences;
}

class SimulatedPlayer final : public TPlayerAdapter
{
public:
    static constexpr std::chrono::milliseconds kTick{50};

    explicit SimulatedPlayer(FakeClock &clock)
        : m_clock(clock)
    {}

    QCoro::Task<void> init(QString) override { co_return; }
    QWidget *build(QWidget *) override { return nullptr; }
    void configureInitialPosition(MediaDuration) override {}
    QCoro::Task<void> play() override
    {
        setPlaying(true);
        co_return;
    }
    QCoro::Task<void> pause() override
    {
        setPlaying(false);
        co_return;
    }
    QCoro::Task<void> playOrPause() override
    {
        setPlaying(!m_state.playing);
        co_return;
    }
    // Lands after `seekLatency`; the old position keeps running meanwhile.
    QCoro::Task<void> seek(MediaDuration position) override
    {
        seeks.append(position);
        if (failSeeks)
            throw std::runtime_error("seek failed");
        co_await sleepFor(m_clock, seekLatency);
        m_state.position = position;
        positions.add(position);
    }
    QCoro::Task<void> setRate(double rate) override
    {
        rates.append(rate);
        m_state.rate = rate;
        co_return;
    }
    void dispose() override { m_disposed = true; }
    bool isDisposed() const override { return m_disposed; }
    TPlayerStream stream() const override
    {
        TPlayerStream streams;
        streams.isCompleted = completed.stream();
        streams.playing = playingValues.stream();
        streams.position = positions.stream();
        return streams;
    }
    TPlayerState state() const override { return m_state; }
    std::optional<QString> currentError() const override { return std::nullopt; }
    const ValueNotifier<MediaDuration> &positionListenable() const override { return m_position; }
    const ValueNotifier<MediaDuration> &durationListenable() const override { return m_duration; }
    const ValueNotifier<bool> &isReadyListenable() const override { return m_ready; }

    void setDuration(MediaDuration duration) { m_state.duration = duration; }
    void setPlaying(bool playing)
    {
        m_state.playing = playing;
        playingValues.add(playing);
        if (playing && !m_ticker) {
            m_ticker = m_clock.schedulePeriodic(kTick, [this] {
                if (!m_state.playing)
                    return;
                m_state.position += std::chrono::duration_cast<MediaDuration>(kTick);
                if (m_state.duration.count() > 0 && m_state.position >= m_state.duration) {
                    m_state.position = m_state.duration;
                    m_state.playing = false;
                    positions.add(m_state.position);
                    playingValues.add(false);
                    completed.add(true);
                    return;
                }
                positions.add(m_state.position);
            });
        }
    }
    // Reports a position without moving the clock.
    void report(MediaDuration position)
    {
        m_state.position = position;
        positions.add(position);
    }
    bool hasListeners() const
    {
        return positions.hasListener() || completed.hasListener() || playingValues.hasListener();
    }

    std::chrono::milliseconds seekLatency{300};
    bool failSeeks = false;
    QList<MediaDuration> seeks;
    QList<double> rates;
    StreamController<MediaDuration> positions;
    StreamController<bool> completed;
    StreamController<bool> playingValues;

private:
    FakeClock &m_clock;
    TPlayerState m_state;
    bool m_disposed = false;
    std::unique_ptr<ScheduledTimer> m_ticker;
    ValueNotifier<MediaDuration> m_position{MediaDuration(0)};
    ValueNotifier<MediaDuration> m_duration{MediaDuration(0)};
    ValueNotifier<bool> m_ready{true};
};

class HolderFixture : public StoresFixture
{
protected:
    HolderFixture()
        : playSentences(*client)
        , player(clock)
    {}
    // Writes a closed holder left running (the last position, chained one after another
    // through the preferences' commits) reach the preferences before they go.
    ~HolderFixture() override
    {
        waitUntil([] { return false; }, 100);
    }

    LearningConfigEnvironment environment()
    {
        LearningConfigEnvironment env;
        env.clock = &clock;
        env.preferences = preferences.get();
        env.user = &user;
        env.transcripts = transcripts.get();
        env.playSentences = &playSentences;
        env.fontCatalog = [] { return builtInFontCatalog(); };
        env.loadFontCatalog = []() -> QCoro::Task<FontCatalog> { co_return builtInFontCatalog(); };
        env.runtimeFonts = &fonts;
        return env;
    }

    // A holder whose start-up load has ended.
    std::unique_ptr<LearningConfigCubit> makeReadyHolder()
    {
        auto holder = std::make_unique<LearningConfigCubit>(environment());
        EXPECT_TRUE(waitUntil([&] { return holder->isLocalConfigReady(); }, 5000));
        return holder;
    }

    // Starts the holder's play loop on the simulated player over `sentences`.
    void startLoop(LearningConfigCubit &holder,
                   std::optional<QString> transcriptId = QStringLiteral("7"))
    {
        holder.startPlayLoop(
            &player, [this] { return sentences; }, [this] { ++resumes; },
            [this] { player.setPlaying(false); },
            [this](MediaDuration position) { return player.seek(position); },
            [this](qint64 segmentId) { completedSegments.append(segmentId); },
            std::move(transcriptId));
    }

    // The last position stored for the media (written in the background).
    std::optional<qint64> savedSeconds(const QString &mediaId = QStringLiteral("7"))
    {
        return VideoStorage(*preferences).getLastPosition(mediaId);
    }

    RecordingUserSettings user;
    RecordingRuntimeFonts fonts;
    PlaySentenceRepository playSentences;
    SimulatedPlayer player;
    QList<Sentence> sentences = oneSecondSentences(10);
    int resumes = 0;
    QList<qint64> completedSegments;
};

} // namespace velmo::testing

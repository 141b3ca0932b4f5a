// The range page's holder: the range and its clamps, the prepared local copy, single-flight
// seeks, playback within the range, the readiness limit on the fake clock, closing during the
// opening; once over the real engine adapter on a sine made by ffmpeg.

#include "features/player/cubit/transcription_range_cubit.h"

#include "core/async/async_event.h"
#include "core/player/adapter/media_kit_adapter.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/recording_crash_reporter.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace velmo::testing {
namespace {

using namespace Qt::StringLiterals;

// A preview player whose opening, readiness and seeks the test controls.
class ScriptedPreviewAdapter : public TPlayerAdapter
{
public:
    QCoro::Task<void> init(QString source) override
    {
        opened.append(source);
        if (holdInit)
            co_await initReleased.wait();
        if (failInit)
            throw std::runtime_error("cannot open");
        if (readyOnInit)
            readyEvents.add(true);
    }
    QWidget *build(QWidget *) override { return nullptr; }
    void configureInitialPosition(MediaDuration) override {}
    QCoro::Task<void> play() override
    {
        ++plays;
        playback.playing = true;
        playingEvents.add(true);
        co_return;
    }
    QCoro::Task<void> pause() override
    {
        ++pauses;
        if (failPause)
            throw std::runtime_error("pause failed");
        if (playback.playing) {
            playback.playing = false;
            playingEvents.add(false);
        }
        co_return;
    }
    QCoro::Task<void> playOrPause() override { co_return; }
    QCoro::Task<void> seek(MediaDuration position) override
    {
        seeks.append(std::chrono::duration_cast<std::chrono::milliseconds>(position).count());
        if (holdSeeks)
            co_await seekReleased.wait();
        playback.position = position;
    }
    QCoro::Task<void> setRate(double) override { co_return; }
    void dispose() override { ++disposeCount; }
    bool isDisposed() const override { return disposeCount > 0; }
    TPlayerStream stream() const override
    {
        TPlayerStream streams;
        streams.isReady = readyEvents.stream();
        streams.playing = playingEvents.stream();
        streams.position = positionEvents.stream();
        streams.error = errorEvents.stream();
        return streams;
    }
    TPlayerState state() const override { return playback; }
    std::optional<QString> currentError() const override { return std::nullopt; }
    const ValueNotifier<MediaDuration> &positionListenable() const override { return position; }
    const ValueNotifier<MediaDuration> &durationListenable() const override { return duration; }
    const ValueNotifier<bool> &isReadyListenable() const override { return ready; }

    bool holdInit = false;
    bool failInit = false;
    bool readyOnInit = true;
    bool holdSeeks = false;
    bool failPause = false;
    AsyncEvent initReleased;
    AsyncEvent seekReleased;
    QStringList opened;
    QList<qint64> seeks;
    int plays = 0;
    int pauses = 0;
    int disposeCount = 0;
    TPlayerState playback;
    StreamController<bool> readyEvents;
    StreamController<bool> playingEvents;
    StreamController<MediaDuration> positionEvents;
    StreamController<std::optional<QString>> errorEvents;
    ValueNotifier<MediaDuration> position{MediaDuration{0}};
    ValueNotifier<MediaDuration> duration{MediaDuration{0}};
    ValueNotifier<bool> ready{false};
};

class TranscriptionRangeTest : public ::testing::Test
{
protected:
    std::unique_ptr<TranscriptionRangeCubit>
    make(qint64 mediaLengthMs, std::optional<TranscriptionRangeSelection> initial = std::nullopt)
    {
        auto owned = std::make_unique<ScriptedPreviewAdapter>();
        adapter = owned.get();
        return std::make_unique<TranscriptionRangeCubit>(clock, std::move(owned), initial,
                                                         mediaLengthMs);
    }

    static TranscriptionRangeCubit::Preparation preparing(double seconds, bool fail = false)
    {
        return [seconds, fail]() -> QCoro::Task<MediaSourceResult> {
            if (fail)
                throw std::runtime_error("Range preview unavailable");
            co_return MediaSourceResult{QStringLiteral("/cache/preview.source"), std::nullopt,
                                        seconds, true};
        };
    }

    FakeClock clock;
    ScriptedPreviewAdapter *adapter = nullptr;
};

TEST_F(TranscriptionRangeTest, StartsWithTheWholeMediaOrTheEarlierChoice)
{
    auto holder = make(3'600'000);
    TranscriptionRangeState expected;
    expected.range = {0, 3'600'000};
    expected.totalMs = 3'600'000;
    EXPECT_EQ(holder->state(), expected);
    EXPECT_EQ(holder->state().toString(),
              QStringLiteral("TranscriptionRangeState(range: TranscriptionRange(startMs: 0, endMs: "
                             "3600000), totalMs: 3600000, positionMs: 0, ready: false, playing: "
                             "false, failed: false)"));
    const TranscriptionRangeSelection earlier{{60'000, 120'000}, 1'800'000};
    auto again = make(3'600'000, earlier);
    EXPECT_EQ(again->selectionResult(), earlier);
}

TEST_F(TranscriptionRangeTest, PreparedCopyResetsTheLength)
{
    const struct
    {
        TranscriptionRange range;
        double seconds;
        TranscriptionRange expected;
        qint64 totalMs;
        bool failed;
    } cases[] = {
        {{0, 3'600'000}, 1800, {0, 1'800'000}, 1'800'000, false},
        {{2'000'000, 3'000'000}, 1800, {1'799'000, 1'800'000}, 1'800'000, false},
        {{10'000, 20'000}, 1800.9996, {10'000, 20'000}, 1'800'999, false},
        {{100, 200}, 5, {100, 1100}, 5000, false},
        {{0, 3'600'000}, 0.9, {0, 3'600'000}, 3'600'000, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        auto holder = make(3'600'000, TranscriptionRangeSelection{c.range, 3'600'000});
        awaitTask(
            holder->initialize(QStringLiteral("https://cdn.example/a.mp4"), preparing(c.seconds)));
        EXPECT_EQ(holder->state().range, c.expected);
        EXPECT_EQ(holder->state().totalMs, c.totalMs);
        EXPECT_EQ(holder->state().failed, c.failed);
        EXPECT_EQ(holder->state().ready, !c.failed);
        if (!c.failed) {
            EXPECT_EQ(adapter->opened, QStringList{u"/cache/preview.source"_s});
            // Ready, paused, then shown at the range's start.
            EXPECT_EQ(adapter->seeks, QList<qint64>{c.expected.startMs});
            EXPECT_EQ(holder->state().positionMs, c.expected.startMs);
        } else {
            EXPECT_TRUE(adapter->opened.isEmpty());
        }
    }
    auto failing = make(3'600'000);
    awaitTask(failing->initialize(QStringLiteral("https://cdn.example/a.mp4"), preparing(0, true)));
    EXPECT_TRUE(failing->state().failed);
    EXPECT_TRUE(adapter->opened.isEmpty());
}

TEST_F(TranscriptionRangeTest, SelectHoldsTheRangeWithinTheMedia)
{
    const struct
    {
        qint64 start;
        qint64 end;
        bool movingStart;
        TranscriptionRange range;
        qint64 previewed;
    } cases[] = {
        {5000, 4000, false, {5000, 5001}, 5001},
        {10'000, 20'000, true, {9999, 10'000}, 9999},
        {-50, 20'000, false, {0, 10'000}, 10'000},
        {2000, 3000, true, {2000, 3000}, 2000},
    };
    auto holder = make(10'000);
    awaitTask(holder->initialize(QStringLiteral("/media/a.mp3")));
    ASSERT_TRUE(holder->state().ready);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        adapter->seeks.clear();
        awaitTask(holder->select(c.start, c.end, c.movingStart));
        EXPECT_EQ(holder->state().range, c.range);
        EXPECT_EQ(adapter->seeks, QList<qint64>{c.previewed});
        EXPECT_EQ(holder->state().positionMs, c.previewed);
    }
    // A preview outside the range is held within it.
    adapter->seeks.clear();
    awaitTask(holder->preview(9000));
    EXPECT_EQ(adapter->seeks, QList<qint64>{3000});
    awaitTask(holder->reset());
    EXPECT_EQ(holder->selectionResult(), (TranscriptionRangeSelection{{0, 10'000}, 10'000}));
    EXPECT_EQ(adapter->seeks.last(), 0);
}

TEST_F(TranscriptionRangeTest, PreviewsDuringASeekEndInOneSeekToTheLast)
{
    auto holder = make(100'000);
    awaitTask(holder->initialize(QStringLiteral("/media/a.mp3")));
    adapter->seeks.clear();
    adapter->holdSeeks = true;
    auto running = holder->preview(1000);
    ASSERT_EQ(adapter->seeks, QList<qint64>{1000});
    std::vector<QCoro::Task<void>> later;
    for (int i = 2; i <= 11; ++i)
        later.push_back(holder->preview(i * 1000));
    // Not ready to play while the seek runs.
    awaitTask(holder->togglePlayback());
    EXPECT_EQ(adapter->plays, 0);
    adapter->holdSeeks = false;
    adapter->seekReleased.notifyAll();
    awaitTask(std::move(running));
    for (auto &task : later)
        awaitTask(std::move(task));
    EXPECT_EQ(adapter->seeks, (QList<qint64>{1000, 11'000}));
    EXPECT_EQ(holder->state().positionMs, 11'000);
}

TEST_F(TranscriptionRangeTest, PlaysWithinTheRangeOnly)
{
    auto holder = make(60'000, TranscriptionRangeSelection{{10'000, 20'000}, 60'000});
    awaitTask(holder->initialize(QStringLiteral("/media/a.mp3")));
    adapter->positionEvents.add(25'000'400us);
    EXPECT_EQ(holder->state().positionMs, 25'000);
    adapter->seeks.clear();
    awaitTask(holder->togglePlayback());
    EXPECT_EQ(adapter->seeks, QList<qint64>{10'000});
    EXPECT_EQ(adapter->plays, 1);
    EXPECT_TRUE(holder->state().playing);

    adapter->positionEvents.add(15'000'999us);
    EXPECT_EQ(holder->state().positionMs, 15'000);
    EXPECT_TRUE(holder->state().playing);
    const int pausesBefore = adapter->pauses;
    adapter->positionEvents.add(20'000ms);
    EXPECT_FALSE(holder->state().playing);
    EXPECT_EQ(adapter->pauses, pausesBefore + 1);

    // Playing inside the range starts where it is; a second toggle pauses.
    adapter->positionEvents.add(12'000ms);
    adapter->seeks.clear();
    awaitTask(holder->togglePlayback());
    EXPECT_TRUE(adapter->seeks.isEmpty());
    EXPECT_TRUE(holder->state().playing);
    awaitTask(holder->togglePlayback());
    EXPECT_FALSE(holder->state().playing);
    awaitTask(holder->pausePreview());
    EXPECT_FALSE(holder->state().playing);
}

TEST_F(TranscriptionRangeTest, FailuresMarkThePreviewFailed)
{
    // Not ready within 20 s.
    auto slow = make(10'000);
    adapter->readyOnInit = false;
    auto opening = slow->initialize(QStringLiteral("/media/a.mp3"));
    ASSERT_TRUE(waitUntil([&] { return clock.nextTimerDueIn() == 20'000ms; }, 5000));
    clock.advance(19'999ms);
    EXPECT_FALSE(slow->state().failed);
    clock.advance(1ms);
    awaitTask(std::move(opening));
    EXPECT_TRUE(slow->state().failed);
    EXPECT_FALSE(slow->state().ready);

    // Ready late, but within the limit.
    auto late = make(10'000);
    adapter->readyOnInit = false;
    auto lateOpening = late->initialize(QStringLiteral("/media/a.mp3"));
    ASSERT_TRUE(waitUntil([&] { return clock.nextTimerDueIn().has_value(); }, 5000));
    clock.advance(15'000ms);
    adapter->readyEvents.add(true);
    awaitTask(std::move(lateOpening));
    EXPECT_TRUE(late->state().ready);
    EXPECT_FALSE(late->state().failed);
    // An error text fails it; once failed, playback is not started and it stays failed.
    adapter->errorEvents.add(QString());
    EXPECT_FALSE(late->state().failed);
    adapter->errorEvents.add(QStringLiteral("MEDIA_PLAYER_ERROR:[FAILED_TO_OPEN]"));
    EXPECT_TRUE(late->state().failed);
    awaitTask(late->togglePlayback());
    EXPECT_EQ(adapter->plays, 0);
    adapter->errorEvents.add(std::nullopt);
    EXPECT_TRUE(late->state().failed);

    auto broken = make(10'000);
    adapter->failInit = true;
    awaitTask(broken->initialize(QStringLiteral("/media/a.mp3")));
    EXPECT_TRUE(broken->state().failed);

    auto stuck = make(10'000);
    awaitTask(stuck->initialize(QStringLiteral("/media/a.mp3")));
    adapter->failPause = true;
    awaitTask(stuck->preview(500));
    EXPECT_TRUE(stuck->state().failed);
}

TEST_F(TranscriptionRangeTest, ClosingDuringTheOpeningPublishesNothing)
{
    auto holder = make(10'000);
    adapter->holdInit = true;
    auto opening = holder->initialize(QStringLiteral("/media/a.mp3"));
    QSignalSpy published(holder.get(), &CubitBase::stateChanged);
    holder->close();
    EXPECT_EQ(adapter->disposeCount, 1);
    adapter->initReleased.notifyAll();
    awaitTask(std::move(opening));
    adapter->positionEvents.add(5000ms);
    adapter->playingEvents.add(true);
    adapter->errorEvents.add(QStringLiteral("late"));
    awaitTask(holder->preview(3000));
    awaitTask(holder->togglePlayback());
    awaitTask(holder->pausePreview());
    EXPECT_EQ(published.count(), 0);
    EXPECT_FALSE(holder->state().ready);
    EXPECT_EQ(adapter->pauses, 0);
    EXPECT_TRUE(adapter->seeks.isEmpty());
    holder->close();
    holder.reset();
    EXPECT_EQ(published.count(), 0);
}

TEST_F(TranscriptionRangeTest, ClosingDuringThePreparationPublishesNothing)
{
    auto holder = make(10'000);
    AsyncEvent prepared;
    bool released = false;
    auto opening = holder->initialize(
        QStringLiteral("https://cdn.example/a.mp4"), [&]() -> QCoro::Task<MediaSourceResult> {
            if (!released)
                co_await prepared.wait();
            co_return MediaSourceResult{QStringLiteral("/cache/p.source"), std::nullopt, 2, true};
        });
    holder->close();
    released = true;
    prepared.notifyAll();
    awaitTask(std::move(opening));
    EXPECT_EQ(holder->state().totalMs, 10'000);
    EXPECT_TRUE(adapter->opened.isEmpty());
    EXPECT_EQ(adapter->disposeCount, 1);
}

TEST_F(TranscriptionRangeTest, PreviewsAToneWithTheEngine)
{
    RecordingCrashReporter crashes;
    MediaKitAdapterOptions options;
    options.autoplay = false;
    options.playerOptions.audioOutput = QStringLiteral("null");
    auto engine = std::make_unique<MediaKitAdapter>(
        MediaKitEnvironment{clock, crashes, {}, MediaFileTypeConfig::builtIn()},
        std::move(options));
    TPlayerAdapter *player = engine.get();
    TranscriptionRangeCubit holder(clock, std::move(engine),
                                   TranscriptionRangeSelection{{2000, 2600}, 10'000}, 10'000);
    awaitTask(holder.initialize(QStringLiteral(VELMO_PLAYER_MEDIA_DIR "/tone.opus")), 20000);
    ASSERT_TRUE(holder.state().ready);
    ASSERT_FALSE(holder.state().failed);
    EXPECT_NEAR(holder.state().positionMs, 2000, 50);
    EXPECT_FALSE(holder.state().playing);

    awaitTask(holder.togglePlayback(), 20000);
    ASSERT_TRUE(waitUntil([&] { return holder.state().playing; }, 10000));
    // The engine stops itself at the range's end.
    ASSERT_TRUE(
        waitUntil([&] { return !holder.state().playing && !player->state().playing; }, 10000));
    EXPECT_GE(holder.state().positionMs, 2600);
    EXPECT_LT(holder.state().positionMs, 4000);
    EXPECT_FALSE(holder.state().failed);
    holder.close();
    EXPECT_TRUE(player->isDisposed());
}

} // namespace
} // namespace velmo::testing

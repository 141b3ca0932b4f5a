// The media session holder: opening and superseding sessions, control through the gate and its
// diagnostics, sentence windows, segments and content blocks from the loopback server.

#include "features/player/cubit/ruvuziz_uviruv_cubit.h"

#include "core/api_client/api_test_support.h"
#include "shared/repository/transcript_repository.h"
#include "shared/repository/transcript_sentences_repository.h"
#include "shared/storage/learning_config_storage.h"
#include "shared/storage/preferences_store.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace velmo::testing {
namespace {

// An adapter whose opening takes `openDelay` on the fake clock and may fail.
class ScriptedAdapter : public TPlayerAdapter
{
public:
    explicit ScriptedAdapter(FakeClock &clock)
        : m_clock(clock)
    {}
    QCoro::Task<void> init(QString source) override
    {
        opened = source;
        if (openDelay.count() > 0)
            co_await sleepFor(m_clock, openDelay);
        if (failOpen)
            throw std::runtime_error("cannot open");
    }
    QWidget *build(QWidget *) override { return nullptr; }
    void configureInitialPosition(MediaDuration position) override { initialPosition = position; }
    QCoro::Task<void> play() override
    {
        ++plays;
        co_return;
    }
    QCoro::Task<void> pause() override
    {
        ++pauses;
        co_return;
    }
    QCoro::Task<void> playOrPause() override { co_return; }
    QCoro::Task<void> seek(MediaDuration position) override
    {
        seeks.append(position);
        playback.position = position + landingOffset;
        co_return;
    }
    QCoro::Task<void> setRate(double) override { co_return; }
    void dispose() override { ++disposeCount; }
    bool isDisposed() const override { return disposeCount > 0; }
    TPlayerStream stream() const override { return {}; }
    TPlayerState state() const override { return playback; }
    std::optional<QString> currentError() const override { return std::nullopt; }
    const ValueNotifier<MediaDuration> &positionListenable() const override { return position; }
    const ValueNotifier<MediaDuration> &durationListenable() const override { return duration; }
    const ValueNotifier<bool> &isReadyListenable() const override { return ready; }

    std::chrono::milliseconds openDelay{0};
    TPlayerState playback;
    MediaDuration landingOffset{0};
    bool failOpen = false;
    QString opened;
    std::optional<MediaDuration> initialPosition;
    int plays = 0;
    int pauses = 0;
    int disposeCount = 0;
    QList<MediaDuration> seeks;
    ValueNotifier<MediaDuration> position{MediaDuration(0)};
    ValueNotifier<MediaDuration> duration{MediaDuration(0)};
    ValueNotifier<bool> ready{false};

private:
    FakeClock &m_clock;
};

Transcript transcript(qint64 id)
{
    Transcript t;
    t.id = id;
    t.status = TranscriptStatus::succeeded;
    t.type = QStringLiteral("audio");
    return t;
}

json::Value segmentsJson(std::initializer_list<qint64> ids)
{
    json::Array list;
    for (qint64 id : ids) {
        TranscriptSegment segment;
        segment.id = id;
        list.push_back(segment.toJson());
    }
    return list;
}

class SessionFixture : public ApiClientFixture
{
protected:
    void SetUp() override
    {
        ApiClientFixture::SetUp();
        transcripts = std::make_unique<TranscriptRepository>(*client);
        sentences = std::make_unique<TranscriptSentencesRepository>(*client);
        diagnostics.bindUser(QStringLiteral("u-1"));
        server.on("GET", "/transcript/segment/transcript/7",
                  {ServerResponse::envelope(segmentsJson({1, 2}))});
        server.on("GET", "/transcript/content-blocks/transcript/7",
                  {ServerResponse::envelope(
                      json::Object{{"blocks", json::Array{}}, {"status", "done"}})});
        server.on("GET", "/transcript-sentences-window/7",
                  {ServerResponse::envelope(json::Array{})});
        makeCubit();
    }

    void makeCubit()
    {
        RuvuzizUviruvEnvironment environment;
        environment.clock = &clock;
        environment.transcripts = transcripts.get();
        environment.sentences = sentences.get();
        environment.controlDiagnostics = &diagnostics;
        environment.crashReporter = &crashes;
        environment.adapterFactory = [this](RuvuzizUviruvAdapterType type) {
            if (type != RuvuzizUviruvAdapterType::mediaKit)
                throw std::runtime_error("no adapter for this type");
            auto adapter = std::make_unique<ScriptedAdapter>(clock);
            adapter->openDelay = nextOpenDelay;
            adapter->failOpen = nextFailOpen;
            adapters.append(adapter.get());
            return adapter;
        };
        environment.contentBlockDetectionEnabled = [this] { return detectBlocks; };
        cubit = std::make_unique<RuvuzizUviruvCubit>(std::move(environment));
        QObject::connect(cubit.get(), &CubitBase::stateChanged,
                         [this] { published.append(cubit->state()); });
    }

    const RuvuzizUviruvSuccessState &open() const
    {
        return std::get<RuvuzizUviruvSuccessState>(cubit->state());
    }

    PlayerControlDiagnostics diagnostics{clock, {}};
    RecordingCrashReporter crashes;
    std::unique_ptr<TranscriptRepository> transcripts;
    std::unique_ptr<TranscriptSentencesRepository> sentences;
    std::unique_ptr<RuvuzizUviruvCubit> cubit;
    QList<ScriptedAdapter *> adapters;
    QList<RuvuzizUviruvState> published;
    std::chrono::milliseconds nextOpenDelay{0};
    bool nextFailOpen = false;
    bool detectBlocks = true;
};

TEST_F(SessionFixture, ASecondOpeningDisposesTheFirstAdapterOnce)
{
    nextOpenDelay = 1000ms;
    auto first = std::make_shared<detail::Settled<bool>>();
    detail::settleInto(cubit->initialize(RuvuzizUviruvAdapterType::mediaKit,
                                         QStringLiteral("file:///a.mp3"), std::nullopt,
                                         MediaType::audio),
                       first);
    ASSERT_EQ(adapters.size(), 1);
    nextOpenDelay = 0ms;
    awaitTask(cubit->initialize(RuvuzizUviruvAdapterType::mediaKit, QStringLiteral("file:///b.mp3"),
                                std::nullopt, MediaType::audio));
    clock.advance(1000ms);
    ASSERT_TRUE(detail::waitForSettled(*first, 5000));
    ASSERT_EQ(adapters.size(), 2);
    EXPECT_EQ(adapters[0]->disposeCount, 1);
    EXPECT_EQ(adapters[1]->disposeCount, 0);
    EXPECT_EQ(open().adapter, adapters[1]);
    // Loading, then only the second session's success states.
    ASSERT_GE(published.size(), 2);
    EXPECT_TRUE(std::holds_alternative<RuvuzizUviruvLoadingState>(published[0]));
    for (qsizetype index = 1; index < published.size(); ++index)
        EXPECT_EQ(std::get<RuvuzizUviruvSuccessState>(published[index]).adapter, adapters[1]);
}

TEST_F(SessionFixture, ClosingWhileOpeningPublishesNeitherSuccessNorError)
{
    nextOpenDelay = 1000ms;
    auto opening = std::make_shared<detail::Settled<bool>>();
    detail::settleInto(cubit->initialize(RuvuzizUviruvAdapterType::mediaKit,
                                         QStringLiteral("file:///a.mp3"), std::nullopt,
                                         MediaType::audio),
                       opening);
    awaitTask(cubit->closeSession());
    clock.advance(1000ms);
    ASSERT_TRUE(detail::waitForSettled(*opening, 5000));
    EXPECT_EQ(adapters[0]->disposeCount, 1);
    EXPECT_TRUE(std::holds_alternative<RuvuzizUviruvLoadingState>(cubit->state()));
}

TEST_F(SessionFixture, AnOpeningFailurePublishesTheErrorCode)
{
    LogCapture logs;
    nextFailOpen = true;
    awaitTask(cubit->initialize(RuvuzizUviruvAdapterType::mediaKit, QStringLiteral("file:///a.mp3"),
                                std::nullopt, MediaType::audio));
    ASSERT_TRUE(std::holds_alternative<RuvuzizUviruvErrorState>(cubit->state()));
    EXPECT_EQ(std::get<RuvuzizUviruvErrorState>(cubit->state()).error,
              QStringLiteral("MEDIA_PLAYER_INIT_FAILED"));
    EXPECT_EQ(adapters[0]->disposeCount, 1);
    EXPECT_TRUE(logs.contains(QStringLiteral("Player initialization failed: ")));

    // The YouTube types cannot open here.
    awaitTask(cubit->initialize(RuvuzizUviruvAdapterType::youtubeMediaKit, QStringLiteral("abc")));
    EXPECT_TRUE(std::holds_alternative<RuvuzizUviruvErrorState>(cubit->state()));
}

TEST_F(SessionFixture, ControlGoesThroughTheGateAndIsRecordedInOrder)
{
    bool ran = false;
    EXPECT_FALSE(awaitTask(cubit->runControlAction([&]() -> QCoro::Task<void> {
        ran = true;
        co_return;
    })));
    awaitTask(cubit->initialize(RuvuzizUviruvAdapterType::mediaKit, QStringLiteral("file:///a.mp3"),
                                std::nullopt, MediaType::audio));
    EXPECT_FALSE(awaitTask(cubit->runControlAction([&]() -> QCoro::Task<void> {
        ran = true;
        co_return;
    })));
    EXPECT_FALSE(ran) << "not ready: the action does not run";

    awaitTask(cubit->play());
    awaitTask(cubit->pause());
    awaitTask(cubit->seek(12s));
    EXPECT_EQ(adapters[0]->plays, 1);
    EXPECT_EQ(adapters[0]->seeks, QList<MediaDuration>{MediaDuration(12s)});
    EXPECT_EQ(cubit->pauseRequestCount(), 1);
    QStringList events;
    for (const json::Object &entry : diagnostics.events())
        events.append(json::toQString(entry.at("event").as_string()));
    const QStringList expected{QStringLiteral("play_requested"),  QStringLiteral("play_returned"),
                               QStringLiteral("pause_requested"), QStringLiteral("pause_returned"),
                               QStringLiteral("seek_requested"),  QStringLiteral("seek_returned")};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(diagnostics.events().back().at("target_ms"), json::Value(12000));

    awaitTask(cubit->closeSession());
    EXPECT_FALSE(awaitTask(cubit->runControlAction(
        [&]() -> QCoro::Task<void> {
            ran = true;
            co_return;
        },
        false)));
    EXPECT_FALSE(ran);
}

TEST_F(SessionFixture, OpeningWithATranscriptLoadsItsWindowAndSegments)
{
    awaitTask(cubit->initialize(RuvuzizUviruvAdapterType::mediaKit, QStringLiteral("file:///a.mp3"),
                                std::nullopt, MediaType::audio, transcript(7)));
    ASSERT_TRUE(waitUntil([&] { return open().segments.has_value(); }));
    EXPECT_EQ(open().segments->size(), 2);
    const auto windows = server.requestsTo("/transcript-sentences-window/7");
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0].query().contains("startMs=0"));
    EXPECT_TRUE(windows[0].query().contains("endMs=300000"));
}

TEST_F(SessionFixture, SegmentsAnsweredForAnotherTranscriptAreNotPublished)
{
    awaitTask(cubit->initialize(RuvuzizUviruvAdapterType::mediaKit, QStringLiteral("file:///a.mp3"),
                                std::nullopt, MediaType::audio, transcript(7)));
    ASSERT_TRUE(waitUntil([&] { return open().segments.has_value(); }));
    server.on("POST", "/transcript/segment",
              {ServerResponse::held(ServerResponse::envelope(segmentsJson({30, 31})))});
    bool failed = false;
    bool succeeded = false;
    auto creating = std::make_shared<detail::Settled<bool>>();
    detail::settleInto(
        cubit->createSegments(
            60, [&] { failed = true; }, [&](QList<TranscriptSegment>) { succeeded = true; }),
        creating);
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/transcript/segment").size() == 1; }));
    awaitTask(cubit->setTranscript(transcript(8)));
    server.releaseHeld();
    ASSERT_TRUE(detail::waitForSettled(*creating, 5000));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(open().segments.has_value());
}

TEST_F(SessionFixture, ContentBlocksAskForGenerationOnceThenPollEveryFourSeconds)
{
    server.on(
        "GET", "/transcript/content-blocks/transcript/7",
        {ServerResponse::envelope(json::Object{{"blocks", json::Array{}}}),
         ServerResponse::envelope(
             json::Object{{"blocks", json::Array{}}, {"status", "processing"}}),
         ServerResponse::envelope(json::Object{{"blocks", json::Array{}}, {"status", "done"}})});
    server.on("POST", "/transcript/content-blocks/ai", {ServerResponse::envelope(nullptr)});
    awaitTask(cubit->initialize(RuvuzizUviruvAdapterType::mediaKit, QStringLiteral("file:///a.mp3"),
                                std::nullopt, MediaType::audio, transcript(7)));
    const auto fetches = [&] {
        return server.requestsTo("/transcript/content-blocks/transcript/7").size();
    };
    ASSERT_TRUE(waitUntil([&] { return fetches() == 1 && clock.nextTimerDueIn() == 4000ms; }));
    ASSERT_TRUE(
        waitUntil([&] { return server.requestsTo("/transcript/content-blocks/ai").size() == 1; }));
    clock.advance(4000ms);
    ASSERT_TRUE(waitUntil([&] { return fetches() == 2 && clock.nextTimerDueIn() == 4000ms; }));
    clock.advance(4000ms);
    ASSERT_TRUE(waitUntil([&] { return fetches() == 3; }));
    clock.advance(8000ms);
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(fetches(), 3) << "done ends the polling";
    EXPECT_EQ(server.requestsTo("/transcript/content-blocks/ai").size(), 1);
}

TEST_F(SessionFixture, CompletingALearnedOrAbsentSegmentMakesNoRequest)
{
    awaitTask(cubit->initialize(RuvuzizUviruvAdapterType::mediaKit, QStringLiteral("file:///a.mp3"),
                                std::nullopt, MediaType::audio, transcript(7)));
    ASSERT_TRUE(waitUntil([&] { return open().segments.has_value(); }));
    awaitTask(cubit->completeSegment(99));
    EXPECT_TRUE(server.requestsTo("/transcript/segment/complete").isEmpty());
}

TEST_F(SessionFixture, RestoreSkipsAPositionAtTheMediaEndAndSeeksOtherwise)
{
    struct Case
    {
        qint64 lastPosition;
        bool seeks;
    };
    for (const Case &c : {Case{598, false}, Case{590, true}}) {
        awaitTask(cubit->initialize(RuvuzizUviruvAdapterType::mediaKit,
                                    QStringLiteral("file:///a.mp3"), std::nullopt, MediaType::audio,
                                    transcript(7)));
        ScriptedAdapter *adapter = adapters.last();
        adapter->playback.duration = std::chrono::milliseconds(599500);
        // The resume position as the transcript's play progress gives it.
        Transcript withProgress = transcript(7);
        withProgress.playProgress = PlayProgress{};
        withProgress.playProgress->position = c.lastPosition;
        awaitTask(cubit->setTranscript(withProgress));
        ASSERT_EQ(open().lastPosition, c.lastPosition);
        auto restoring = std::make_shared<detail::Settled<bool>>();
        detail::settleInto(cubit->autoSeekToLastPosition(), restoring);
        clock.advance(500ms);
        ASSERT_TRUE(detail::waitForSettled(*restoring, 5000));
        EXPECT_EQ(adapter->seeks.isEmpty(), !c.seeks) << c.lastPosition;
        EXPECT_EQ(open().lastPosition, c.seeks ? c.lastPosition : 0) << c.lastPosition;
        EXPECT_EQ(adapter->plays, c.seeks ? 1 : 0) << c.lastPosition;
    }
}

TEST_F(SessionFixture, ACancelDuringTheRestoreWaitStopsIt)
{
    Transcript withProgress = transcript(7);
    withProgress.playProgress = PlayProgress{};
    withProgress.playProgress->position = 120;
    awaitTask(cubit->initialize(RuvuzizUviruvAdapterType::mediaKit, QStringLiteral("file:///a.mp3"),
                                std::nullopt, MediaType::audio, withProgress));
    auto restoring = std::make_shared<detail::Settled<bool>>();
    detail::settleInto(cubit->autoSeekToLastPosition(), restoring);
    cubit->cancelAutomaticPositionRestore();
    clock.advance(500ms);
    ASSERT_TRUE(detail::waitForSettled(*restoring, 5000));
    EXPECT_TRUE(adapters.last()->seeks.isEmpty());
}

TEST_F(SessionFixture, ADeepLinkLandingFarAwayIsLoggedAndSoughtAgain)
{
    awaitTask(cubit->initialize(RuvuzizUviruvAdapterType::mediaKit, QStringLiteral("file:///a.mp3"),
                                std::nullopt, MediaType::audio));
    adapters.last()->landingOffset = -std::chrono::milliseconds(3200);
    auto seeking = std::make_shared<detail::Settled<bool>>();
    detail::settleInto(cubit->seekToDeepLinkStart(60s), seeking);
    clock.advance(600ms);
    ASSERT_TRUE(detail::waitForSettled(*seeking, 5000));
    EXPECT_EQ(adapters.last()->seeks.size(), 2);
    const auto settled = std::find_if(
        crashes.breadcrumbs.begin(), crashes.breadcrumbs.end(), [](const CrashBreadcrumb &b) {
            return b.message == QStringLiteral("player_deeplink_seek_settled");
        });
    ASSERT_NE(settled, crashes.breadcrumbs.end());
    EXPECT_EQ(settled->level, CrashLevel::warning);
    EXPECT_EQ(settled->data.at("drift_ms"), json::Value(-3200));
    EXPECT_EQ(settled->category, QStringLiteral("player.lifecycle"));
}

TEST_F(SessionFixture, SentenceEditsChangeOnlyLoadedSentences)
{
    Transcript carrying = transcript(7);
    TranscriptSubtitle subtitle;
    QList<Sentence> own;
    for (qint64 id : {1, 2, 3}) {
        Sentence s;
        s.id = id;
        s.sentenceId = id == 3 ? 2 : id;
        s.beginTime = double(id) * 1000;
        s.endTime = double(id) * 1000 + 900;
        s.speakerId = 5;
        own.append(s);
    }
    subtitle.sentences = own;
    carrying.subtitle = subtitle;
    awaitTask(cubit->initialize(RuvuzizUviruvAdapterType::mediaKit, QStringLiteral("file:///a.mp3"),
                                std::nullopt, MediaType::audio, carrying));
    ASSERT_TRUE(open().sentences);
    ASSERT_EQ(open().sentences->size(), 3) << "a transcript carrying its sentences answers locally";
    EXPECT_TRUE(server.requestsTo("/transcript-sentences-window/7").isEmpty());

    cubit->clickToShowTranslate(2);
    EXPECT_TRUE(open().sentences->at(1).showTranslate);
    EXPECT_TRUE(open().sentences->at(2).showTranslate);
    cubit->clickToShowTranslate(2);
    EXPECT_FALSE(open().sentences->at(1).showTranslate);
    const int before = int(published.size());
    cubit->clickToHideTranslate(2);
    cubit->clickToShowSubtitle(99);
    EXPECT_EQ(published.size(), before) << "nothing changes, nothing is published";

    cubit->reassignSpeaker(5, std::nullopt);
    EXPECT_FALSE(open().sentences->at(0).speakerId);
    EXPECT_FALSE(open().transcript->subtitle->sentences->at(0).speakerId);
}

TEST_F(SessionFixture, VolumeIsClampedAndTheLastValueIsStored)
{
    QTemporaryDir folder;
    auto preferences = PreferencesStore::open(folder.filePath(QStringLiteral("preferences.json")));
    RuvuzizUviruvEnvironment environment;
    environment.clock = &clock;
    environment.preferences = preferences.get();
    RuvuzizUviruvCubit session(std::move(environment));
    awaitTask(session.setVolume(1.7));
    EXPECT_EQ(session.volume(), 1.0);
    awaitTask(session.setVolume(0.2));
    awaitTask(session.setVolume(0.4));
    ASSERT_TRUE(waitUntil([&] { return LearningConfigStorage(*preferences).getVolume() == 0.4; }));
}

} // namespace
} // namespace velmo::testing

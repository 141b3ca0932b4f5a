// The media session holder: opening and superseding sessions, control through the gate and its
// diagnostics, sentence windows, segments and content blocks from the loopback server.

#include "features/player/cubit/ruvuziz_uviruv_cubit.h"

#include "core/api_client/api_test_support.h"
#include "core/async/async_event.h"
#include "core/services/app_process_state.h"
#include "features/player/services/media_playback_source_resolver.h"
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
    TPlayerStream stream() const override
    {
        TPlayerStream streams;
        streams.playing = playingEvents.stream();
        streams.position = positionEvents.stream();
        streams.duration = durationEvents.stream();
        return streams;
    }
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
    StreamController<bool> playingEvents;
    StreamController<MediaDuration> positionEvents;
    StreamController<MediaDuration> durationEvents;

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
        environment.lifecycle = &lifecycle;
        cubit = std::make_unique<RuvuzizUviruvCubit>(std::move(environment));
        QObject::connect(cubit.get(), &CubitBase::stateChanged,
                         [this] { published.append(cubit->state()); });
    }

    const RuvuzizUviruvSuccessState &open() const
    {
        return std::get<RuvuzizUviruvSuccessState>(cubit->state());
    }

    QStringList controlEvents() const
    {
        QStringList events;
        for (const json::Object &entry : diagnostics.events())
            events.append(json::toQString(entry.at("event").as_string()));
        return events;
    }

    const CrashBreadcrumb *breadcrumb(const QString &message) const
    {
        for (const CrashBreadcrumb &b : crashes.breadcrumbs) {
            if (b.message == message)
                return &b;
        }
        return nullptr;
    }

    void openAudio(std::optional<Transcript> withTranscript = std::nullopt,
                   QString url = QStringLiteral("file:///a.mp3"))
    {
        awaitTask(cubit->initialize(RuvuzizUviruvAdapterType::mediaKit, url,
                                    StringMap{{QStringLiteral("Referer"), QStringLiteral("r")}},
                                    MediaType::audio, std::move(withTranscript)));
    }

    AppLifecycleEvents lifecycle;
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
    // A second call joins the running return; the cancel answers it too, once it has ended.
    auto joined = std::make_shared<detail::Settled<bool>>();
    detail::settleInto(cubit->autoSeekToLastPosition(), joined);
    auto cancelled = std::make_shared<detail::Settled<bool>>();
    detail::settleInto(cubit->cancelAutomaticPositionRestore(), cancelled);
    QCoreApplication::processEvents();
    EXPECT_FALSE(cancelled->done);
    EXPECT_FALSE(joined->done);
    clock.advance(500ms);
    ASSERT_TRUE(detail::waitForSettled(*restoring, 5000));
    ASSERT_TRUE(detail::waitForSettled(*joined, 5000));
    ASSERT_TRUE(detail::waitForSettled(*cancelled, 5000));
    EXPECT_TRUE(adapters.last()->seeks.isEmpty());
    // Once ended, both answer at once and nothing starts again.
    awaitTask(cubit->autoSeekToLastPosition());
    awaitTask(cubit->cancelAutomaticPositionRestore());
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
    // A rebuilt but equal list is not published again.
    const int beforeMerge = int(published.size());
    EXPECT_TRUE(cubit->mergeFetchedSentences(QList<Sentence>(own)));
    EXPECT_EQ(published.size(), beforeMerge);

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
    awaitTask(session.setVolume(0.3));
    awaitTask(session.setVolume(1.7));
    EXPECT_EQ(session.volume(), 1.0);
    EXPECT_EQ(session.volumeListenable().value(), 1.0);
    ASSERT_TRUE(waitUntil([&] { return LearningConfigStorage(*preferences).getVolume() == 1.0; }));
    awaitTask(session.setVolume(0.2));
    awaitTask(session.setVolume(0.4));
    ASSERT_TRUE(waitUntil([&] { return LearningConfigStorage(*preferences).getVolume() == 0.4; }));
}

TEST_F(SessionFixture, PlayerDiagnosticsCarryTheSessionAndSetTheScope)
{
    ContentEpisode episode;
    episode.id = 41;
    awaitTask(cubit->initialize(RuvuzizUviruvAdapterType::mediaKit, QStringLiteral("file:///a.mp3"),
                                std::nullopt, MediaType::audio, transcript(7), std::nullopt,
                                episode));
    const CrashBreadcrumb *done = breadcrumb(QStringLiteral("player_initialize_done"));
    ASSERT_TRUE(done);
    std::vector<std::string> keys;
    for (const auto &member : done->data)
        keys.emplace_back(member.key());
    const std::vector<std::string> expected{"is_in_background",
                                            "is_switching",
                                            "background_requested_by_collapse",
                                            "was_playing_before_background",
                                            "state_type",
                                            "adapter_type",
                                            "media_type",
                                            "source",
                                            "transcript_id",
                                            "episode_id",
                                            "active_adapter",
                                            "foreground_adapter",
                                            "position_ms",
                                            "duration_ms",
                                            "rate",
                                            "playing"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(done->data.at("adapter_type"), json::Value("mediaKit"));
    EXPECT_EQ(done->data.at("media_type"), json::Value("audio"));
    EXPECT_EQ(done->data.at("source"), json::Value("transcript"));
    EXPECT_EQ(done->data.at("episode_id"), json::Value(41));
    EXPECT_EQ(done->data.at("active_adapter"), json::Value("ScriptedAdapter"));
    EXPECT_EQ(crashes.scopeTags.value(QStringLiteral("player.last_event")),
              QStringLiteral("player_initialize_done"));
    EXPECT_EQ(crashes.scopeTags.value(QStringLiteral("player.is_in_background")),
              QStringLiteral("false"));
    EXPECT_EQ(crashes.scopeTags.value(QStringLiteral("player.is_switching")),
              QStringLiteral("false"));
    ASSERT_TRUE(crashes.scopeContexts.contains("player_state"));
    EXPECT_EQ(crashes.scopeContexts.at("player_state").as_object().at("state_type"),
              json::Value("RuvuzizUviruvSuccessState"));

    // Without a transcript but with an episode the source is the content source; the next
    // session first disposes this one's adapter.
    awaitTask(cubit->initialize(RuvuzizUviruvAdapterType::mediaKit, QStringLiteral("file:///b.mp3"),
                                std::nullopt, MediaType::audio, std::nullopt, std::nullopt,
                                episode));
    const CrashBreadcrumb *reset = breadcrumb(QStringLiteral("player_reset_session_dispose"));
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->data.at("adapter_count"), json::Value(1));
    EXPECT_EQ(crashes.scopeContexts.at("player_state").as_object().at("source"),
              json::Value("content_source"));

    nextFailOpen = true;
    openAudio();
    const CrashBreadcrumb *failed = breadcrumb(QStringLiteral("player_initialize_failed"));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->level, CrashLevel::warning);
    EXPECT_EQ(failed->data.at("error_type"), json::Value("std::runtime_error"));
    EXPECT_EQ(failed->data.at("source"), json::Value("direct_media"));
}

TEST_F(SessionFixture, AnInitialRangeOpensThereAndTheRestoreThenDoesNothing)
{
    Transcript ranged = transcript(7);
    ranged.transcriptionRange = TranscriptionRange{};
    ranged.transcriptionRange->startMs = 90000;
    ranged.transcriptionRange->endMs = 200000;
    openAudio(ranged);
    ScriptedAdapter *adapter = adapters.last();
    EXPECT_EQ(adapter->initialPosition, MediaDuration(90s));
    EXPECT_EQ(cubit->pendingInitialRangePosition(), MediaDuration(90s));
    EXPECT_EQ(open().lastPosition, 90);
    adapter->positionEvents.add(MediaDuration(10s));
    EXPECT_TRUE(cubit->pendingInitialRangePosition()) << "not reached yet";
    adapter->positionEvents.add(MediaDuration(90s));
    EXPECT_FALSE(cubit->pendingInitialRangePosition());

    awaitTask(cubit->autoSeekToLastPosition());
    clock.advance(500ms);
    EXPECT_TRUE(adapter->seeks.isEmpty());

    // A range from 0 ms opens without an initial position.
    ranged.transcriptionRange->startMs = 0;
    openAudio(ranged);
    EXPECT_FALSE(adapters.last()->initialPosition);
    EXPECT_FALSE(cubit->pendingInitialRangePosition());
}

TEST_F(SessionFixture, TheRestoreWaitsHalfASecondForALengthFromTheStream)
{
    struct Case
    {
        const char *name;
        std::optional<MediaDuration> reported;
        bool seeks;
    };
    for (const Case &c : {Case{"the length comes at the media end", MediaDuration(599500ms), false},
                          Case{"no length within 500 ms", std::nullopt, true}}) {
        SCOPED_TRACE(c.name);
        Transcript withProgress = transcript(7);
        withProgress.playProgress = PlayProgress{};
        withProgress.playProgress->position = 598;
        openAudio(withProgress);
        ScriptedAdapter *adapter = adapters.last();
        auto restoring = std::make_shared<detail::Settled<bool>>();
        detail::settleInto(cubit->autoSeekToLastPosition(), restoring);
        clock.advance(500ms);
        ASSERT_TRUE(waitUntil([&] { return clock.nextTimerDueIn() == 500ms; }))
            << "the length is awaited";
        adapter->durationEvents.add(MediaDuration(0));
        if (c.reported)
            adapter->durationEvents.add(*c.reported);
        else
            clock.advance(500ms);
        ASSERT_TRUE(detail::waitForSettled(*restoring, 5000));
        EXPECT_EQ(adapter->seeks.isEmpty(), !c.seeks);
        EXPECT_EQ(open().lastPosition, c.seeks ? 598 : 0);
    }
}

TEST_F(SessionFixture, ControlEventsCarryTheSnapshotAndTheWatchedAdaptersPlaying)
{
    openAudio(transcript(7));
    ScriptedAdapter *adapter = adapters.last();
    AppVisibility::setLifecycleState(AppLifecycleState::resumed);
    awaitTask(cubit->play());
    const json::Object &played = diagnostics.events().back();
    EXPECT_EQ(played.at("transcript_id"), json::Value(7));
    EXPECT_EQ(played.at("adapter"), json::Value("ScriptedAdapter"));
    EXPECT_EQ(played.at("adapter_identity"), json::Value(quint64(quintptr(adapter))));
    EXPECT_EQ(played.at("lifecycle"), json::Value("resumed"));
    EXPECT_EQ(played.at("player_generation"), json::Value(cubit->playerGeneration()));

    adapter->playingEvents.add(true);
    EXPECT_EQ(diagnostics.events().back().at("event"), json::Value("adapter_playing"));
    EXPECT_EQ(diagnostics.events().back().at("stream_playing"), json::Value(true));
    // Further states of the same adapter keep one watch: one value, one entry.
    cubit->updateSubtitle(TranscriptSubtitle{});
    const auto before = diagnostics.events().size();
    adapter->playingEvents.add(false);
    EXPECT_EQ(diagnostics.events().size(), before + 1);

    lifecycle.report(AppLifecycleState::paused);
    EXPECT_EQ(diagnostics.events().back().at("event"), json::Value("app_lifecycle"));
    EXPECT_EQ(diagnostics.events().back().at("next_lifecycle"), json::Value("paused"));

    // A new session watches only its own adapter.
    openAudio();
    const auto opened = diagnostics.events().size();
    adapter->playingEvents.add(true);
    EXPECT_EQ(diagnostics.events().size(), opened);
    adapters.last()->playingEvents.add(true);
    EXPECT_EQ(controlEvents().last(), QStringLiteral("adapter_playing"));

    // After the log is rebound to another account the session records nothing.
    diagnostics.bindUser(QStringLiteral("u-2"));
    awaitTask(cubit->play());
    lifecycle.report(AppLifecycleState::resumed);
    EXPECT_TRUE(diagnostics.events().empty());
}

TEST_F(SessionFixture, OwnershipTestsFollowTheGenerationAndTheAdapter)
{
    openAudio(transcript(7));
    const GenerationToken first = GenerationToken();
    TPlayerAdapter *adapter = adapters.last();
    EXPECT_FALSE(cubit->sessionOwnsAdapter(first, adapter)) << "an empty token owns nothing";
    EXPECT_EQ(cubit->activeAdapter(), adapter);
    EXPECT_EQ(cubit->foregroundAdapter(), adapter);
    openAudio(transcript(8));
    EXPECT_NE(cubit->activeAdapter(), adapter);
    EXPECT_EQ(adapters.first()->disposeCount, 1);
    awaitTask(cubit->closeSession());
    EXPECT_EQ(adapters.last()->disposeCount, 1);
    EXPECT_EQ(controlEvents().last(), QStringLiteral("player_closed"));
    lifecycle.report(AppLifecycleState::paused);
    EXPECT_EQ(controlEvents().last(), QStringLiteral("player_closed"))
        << "a closed session hears no lifecycle";
}

TEST_F(SessionFixture, TranscriptionPreviewSourceAndSubtitleUpdates)
{
    EXPECT_FALSE(cubit->transcriptionPreviewSource());
    openAudio(transcript(7));
    const auto source = cubit->transcriptionPreviewSource();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->url, QStringLiteral("file:///a.mp3"));
    ASSERT_TRUE(source->httpHeaders);
    EXPECT_EQ(source->httpHeaders->value(QStringLiteral("Referer")), QStringLiteral("r"));
    EXPECT_FALSE(source->isYoutube);

    const auto sentencesBefore = open().sentences;
    TranscriptSubtitle subtitle;
    subtitle.id = 3;
    cubit->updateSubtitle(subtitle);
    ASSERT_TRUE(open().transcript->subtitle);
    EXPECT_EQ(open().transcript->subtitle->id, 3);
    EXPECT_EQ(open().sentences, sentencesBefore);

    // A failed opening has no preview source.
    nextFailOpen = true;
    openAudio();
    EXPECT_FALSE(cubit->transcriptionPreviewSource());
}

Transcript subtitleAudioTranscript(qint64 id)
{
    Transcript t = transcript(id);
    t.media = TranscriptMedia{};
    t.media->serverManaged = true;
    t.media->opus = QStringLiteral("https://media.example.com/7.opus");
    return t;
}

TEST_F(SessionFixture, AReadyTranscriptIsAttachedOnlyWithoutASourceSwitch)
{
    server.on("GET", "/transcript/segment/transcript/9",
              {ServerResponse::envelope(segmentsJson({}))});
    server.on(
        "GET", "/transcript/content-blocks/transcript/9",
        {ServerResponse::envelope(json::Object{{"blocks", json::Array{}}, {"status", "done"}})});
    server.on("GET", "/transcript-sentences-window/9", {ServerResponse::envelope(json::Array{})});
    openAudio();
    ASSERT_TRUE(
        MediaPlaybackSourceResolver::requiresSubtitleAudioSource(subtitleAudioTranscript(9)));
    EXPECT_FALSE(awaitTask(cubit->updateTranscriptAndData(subtitleAudioTranscript(9))))
        << "another audio address needs a source switch";
    EXPECT_FALSE(open().transcript);

    EXPECT_TRUE(awaitTask(cubit->updateTranscriptAndData(transcript(9))));
    ASSERT_TRUE(open().transcript);
    EXPECT_EQ(open().transcript->id, 9);
    EXPECT_EQ(server.requestsTo("/transcript-sentences-window/9").size(), 1);
    ASSERT_TRUE(waitUntil(
        [&] { return server.requestsTo("/transcript/content-blocks/transcript/9").size() == 1; }));

    // Playing from the subtitle audio already: attached without a switch.
    openAudio(std::nullopt, QStringLiteral("https://media.example.com/7.opus"));
    EXPECT_TRUE(awaitTask(cubit->updateTranscriptAndData(subtitleAudioTranscript(9))));
    EXPECT_EQ(open().transcript->id, 9);

    awaitTask(cubit->closeSession());
    EXPECT_FALSE(awaitTask(cubit->updateTranscriptAndData(transcript(9))));
}

TEST_F(SessionFixture, LeavingALocalImportAsksOnceWithTheReason)
{
    QList<LocalImportExitReason> asked;
    const auto confirmAnswering = [&](bool answer) {
        return [&asked, answer](LocalImportExitReason reason) -> QCoro::Task<bool> {
            asked.append(reason);
            co_return answer;
        };
    };
    // No job and no transcript: unsaved work.
    EXPECT_FALSE(awaitTask(cubit->confirmLocalImportExit(confirmAnswering(false))));
    EXPECT_EQ(asked, QList<LocalImportExitReason>{LocalImportExitReason::unsaved});

    // A job that reports nothing pending lets the user go without asking.
    std::optional<LocalImportExitReason> jobReason;
    cubit->setLocalImportProcess([&] { return jobReason; });
    EXPECT_TRUE(awaitTask(cubit->confirmLocalImportExit(confirmAnswering(false))));
    EXPECT_EQ(asked.size(), 1);
    jobReason = LocalImportExitReason::submitting;
    EXPECT_TRUE(awaitTask(cubit->confirmLocalImportExit(confirmAnswering(true))));
    EXPECT_EQ(asked.last(), LocalImportExitReason::submitting);

    // A running transcript in the session asks with transcribing; a second request while the
    // first dialog is open is refused.
    Transcript running = transcript(7);
    running.status = TranscriptStatus::running;
    openAudio(running);
    bool released = false;
    AsyncEvent dialogClosed;
    auto first = std::make_shared<detail::Settled<bool>>();
    detail::settleInto(
        cubit->confirmLocalImportExit([&](LocalImportExitReason reason) -> QCoro::Task<bool> {
            asked.append(reason);
            while (!released)
                co_await dialogClosed.wait();
            co_return true;
        }),
        first);
    EXPECT_EQ(asked.last(), LocalImportExitReason::transcribing);
    EXPECT_FALSE(awaitTask(cubit->confirmLocalImportExit(confirmAnswering(true))));
    released = true;
    dialogClosed.notifyAll();
    ASSERT_TRUE(detail::waitForSettled(*first, 5000));

    // A failing dialog passes its failure on and leaves the next request free.
    EXPECT_THROW(
        awaitTask(cubit->confirmLocalImportExit([](LocalImportExitReason) -> QCoro::Task<bool> {
            throw std::runtime_error("dialog failed");
            co_return false;
        })),
        std::runtime_error);
    EXPECT_TRUE(awaitTask(cubit->confirmLocalImportExit(confirmAnswering(true))));
}

} // namespace
} // namespace velmo::testing

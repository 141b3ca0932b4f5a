// The media session over the engine adapter and media files made with ffmpeg: opening, the
// automatic return to the last position and a file the engine cannot open.

#include "features/player/cubit/ruvuziz_uviruv_cubit.h"

#include "core/api_client/api_test_support.h"
#include "core/player/adapter/media_kit_adapter.h"
#include "shared/repository/transcript_repository.h"
#include "shared/repository/transcript_sentences_repository.h"
#include "support/await_task.h"
#include "support/recording_crash_reporter.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace velmo::testing {
namespace {

QString mediaFile(const char *name)
{
    return QStringLiteral(VELMO_PLAYER_MEDIA_DIR "/") + QString::fromUtf8(name);
}

class SessionEngineFixture : public ApiClientFixture
{
protected:
    void SetUp() override
    {
        ApiClientFixture::SetUp();
        transcripts = std::make_unique<TranscriptRepository>(*client);
        sentences = std::make_unique<TranscriptSentencesRepository>(*client);
        diagnostics.bindUser(QStringLiteral("u-1"));
        server.on("GET", "/transcript/segment/transcript/7",
                  {ServerResponse::envelope(json::Array{})});
        server.on("GET", "/transcript/content-blocks/transcript/7",
                  {ServerResponse::envelope(
                      json::Object{{"blocks", json::Array{}}, {"status", "done"}})});
        server.on("GET", "/transcript-sentences-window/7",
                  {ServerResponse::envelope(json::Array{})});
        RuvuzizUviruvEnvironment environment;
        environment.clock = &clock;
        environment.transcripts = transcripts.get();
        environment.sentences = sentences.get();
        environment.controlDiagnostics = &diagnostics;
        environment.crashReporter = &crashes;
        environment.adapterFactory = [this](RuvuzizUviruvAdapterType) {
            MediaKitAdapterOptions options;
            options.autoplay = false;
            options.playerOptions.audioOutput = QStringLiteral("null");
            auto adapter = std::make_unique<MediaKitAdapter>(
                MediaKitEnvironment{clock, crashes, {}, MediaFileTypeConfig::builtIn()},
                std::move(options));
            engines.append(adapter.get());
            return adapter;
        };
        cubit = std::make_unique<RuvuzizUviruvCubit>(std::move(environment));
    }

    void TearDown() override
    {
        awaitTask(cubit->closeSession());
        cubit.reset();
    }

    const RuvuzizUviruvSuccessState &open() const
    {
        return std::get<RuvuzizUviruvSuccessState>(cubit->state());
    }

    static Transcript resumingAt(qint64 seconds)
    {
        Transcript t;
        t.id = 7;
        t.status = TranscriptStatus::succeeded;
        t.type = QStringLiteral("audio");
        t.playProgress = PlayProgress{};
        t.playProgress->position = seconds;
        return t;
    }

    PlayerControlDiagnostics diagnostics{clock, {}};
    RecordingCrashReporter crashes;
    std::unique_ptr<TranscriptRepository> transcripts;
    std::unique_ptr<TranscriptSentencesRepository> sentences;
    std::unique_ptr<RuvuzizUviruvCubit> cubit;
    QList<MediaKitAdapter *> engines;
};

TEST_F(SessionEngineFixture, OpensTheFileAndReturnsToTheLastPosition)
{
    awaitTask(cubit->initialize(RuvuzizUviruvAdapterType::mediaKit, mediaFile("audio_only.mp4"),
                                std::nullopt, MediaType::audio, resumingAt(5)));
    ASSERT_EQ(engines.size(), 1);
    MediaKitAdapter *engine = engines.first();
    EXPECT_EQ(open().adapter, engine);
    EXPECT_EQ(open().lastPosition, 5);
    ASSERT_TRUE(waitUntil([&] { return engine->isReadyListenable().value(); }, 10000));

    auto restoring = std::make_shared<detail::Settled<bool>>();
    detail::settleInto(cubit->autoSeekToLastPosition(), restoring);
    clock.advance(500ms);
    ASSERT_TRUE(detail::waitForSettled(*restoring, 10000));
    ASSERT_TRUE(waitUntil([&] { return engine->state().position >= 5s; }, 10000));
    EXPECT_TRUE(engine->playbackWanted());
    EXPECT_TRUE(waitUntil([&] { return engine->state().playing; }, 10000));
    const CrashBreadcrumb *done = nullptr;
    for (const CrashBreadcrumb &b : crashes.breadcrumbs) {
        if (b.message == QStringLiteral("player_initialize_done"))
            done = &b;
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(done->data.at("active_adapter"), json::Value("MediaKitAdapter"));
    EXPECT_TRUE(done->data.at("native_player").is_object());

    awaitTask(cubit->closeSession());
    EXPECT_TRUE(engine->isDisposed());
}

TEST_F(SessionEngineFixture, AFileTheEngineCannotOpenGivesTheErrorState)
{
    awaitTask(cubit->initialize(RuvuzizUviruvAdapterType::mediaKit, mediaFile("garbage.mp4"),
                                std::nullopt, MediaType::audio));
    ASSERT_TRUE(std::holds_alternative<RuvuzizUviruvErrorState>(cubit->state()));
    EXPECT_EQ(std::get<RuvuzizUviruvErrorState>(cubit->state()).error,
              QStringLiteral("MEDIA_PLAYER_INIT_FAILED"));
    EXPECT_TRUE(engines.first()->isDisposed());
}

} // namespace
} // namespace velmo::testing

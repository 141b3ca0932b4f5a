// The holder's play loop on the media session with the real engine adapter, playing a clip that
// ffmpeg made, in real time: the current sentence follows playback and the last position is
// written.

#include "holder_test_support.h"

#include "core/player/adapter/media_kit_adapter.h"
#include "core/services/player_control_diagnostics.h"
#include "features/player/cubit/ruvuziz_uviruv_cubit.h"
#include "features/player/services/player_loop_binding.h"
#include "support/recording_crash_reporter.h"

namespace velmo::testing {
namespace {

class HolderMediaTest : public HolderFixture
{
protected:
    void SetUp() override
    {
        json::Array window;
        for (const Sentence &sentence : sentences)
            window.push_back(sentence.toJson());
        server.on("GET", "/transcript-sentences-window/7", {ServerResponse::envelope(window)});
        server.on("POST", "/play-sentence/batch", {ServerResponse::envelope(json::Value())});
        server.on("GET", "/transcript/segment/transcript/7",
                  {ServerResponse::envelope(json::Array{})});
        server.on("GET", "/transcript/content-blocks/transcript/7",
                  {ServerResponse::envelope(
                      json::Object{{"blocks", json::Array{}}, {"status", "done"}})});

        RuvuzizUviruvEnvironment env;
        env.clock = &realClock;
        env.preferences = preferences.get();
        env.transcripts = transcripts.get();
        env.sentences = StoresFixture::sentences.get();
        env.controlDiagnostics = &diagnostics;
        env.crashReporter = &crashes;
        env.adapterFactory = [this](RuvuzizUviruvAdapterType) {
            MediaKitAdapterOptions options;
            options.autoplay = false;
            options.playerOptions.audioOutput = QStringLiteral("null");
            return std::make_unique<MediaKitAdapter>(
                MediaKitEnvironment{realClock, crashes, {}, MediaFileTypeConfig::builtIn()},
                std::move(options));
        };
        session = std::make_unique<RuvuzizUviruvCubit>(std::move(env));
    }
    void TearDown() override
    {
        binding.reset();
        if (holder)
            holder->close();
        awaitTask(session->closeSession());
    }

    std::optional<int> loadedSentences() const
    {
        const auto *open = std::get_if<RuvuzizUviruvSuccessState>(&session->state());
        if (!open || !open->sentences)
            return std::nullopt;
        return int(open->sentences->size());
    }

    SystemClock realClock;
    PlayerControlDiagnostics diagnostics{realClock, {}};
    RecordingCrashReporter crashes;
    std::unique_ptr<RuvuzizUviruvCubit> session;
    std::unique_ptr<LearningConfigCubit> holder;
    std::unique_ptr<PlayerLoopBinding> binding;
};

TEST_F(HolderMediaTest, TheCurrentSentenceFollowsTheEngineAndTheLastPositionIsWritten)
{
    Transcript transcript;
    transcript.id = 7;
    transcript.status = TranscriptStatus::succeeded;
    transcript.type = QStringLiteral("audio");
    awaitTask(session->initialize(RuvuzizUviruvAdapterType::mediaKit,
                                  QStringLiteral(VELMO_PLAYER_MEDIA_DIR "/audio_only.mp4"),
                                  std::nullopt, MediaType::audio, transcript),
              20000);
    ASSERT_TRUE(waitUntil([&] { return loadedSentences() == 10; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return session->playbackControlsEnabled(); }, 10000));

    LearningConfigEnvironment env = environment();
    env.clock = &realClock;
    holder = std::make_unique<LearningConfigCubit>(std::move(env));
    ASSERT_TRUE(waitUntil([&] { return holder->isLocalConfigReady(); }));
    QList<int> confirmed;
    QObject::connect(holder.get(), &LearningConfigCubit::sentenceConfirmed,
                     [&](const Sentence &sentence) {
                         if (confirmed.isEmpty() || confirmed.last() != sentence.id - 100)
                             confirmed.append(int(sentence.id - 100));
                     });
    binding =
        std::make_unique<PlayerLoopBinding>(*holder, *session, realClock, [] { return true; });
    ASSERT_TRUE(binding->start());
    awaitTask(session->play());

    ASSERT_TRUE(waitUntil([&] { return holder->state().currentSentenceIndex >= 3; }, 20000))
        << "current " << holder->state().currentSentenceIndex.value_or(-1);
    EXPECT_EQ(confirmed.mid(0, 4), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(holder->playbackRuntimeState().currentSentenceIndex,
              holder->state().currentSentenceIndex);

    awaitTask(session->pause());
    binding->stop();
    ASSERT_TRUE(waitUntil([&] { return savedSeconds().value_or(-1) >= 3; }, 10000))
        << "saved " << savedSeconds().value_or(-1);
}

} // namespace
} // namespace velmo::testing

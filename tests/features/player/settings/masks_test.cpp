// The subtitle masks of the open transcript: binding, the switch, the presentation modes and
// the editing operations, with the saves checked at the server.

#include "features/player/utils/subtitle_mask_geometry.h"
#include "settings_test_support.h"
#include "support/log_capture.h"

namespace velmo::testing {
namespace {

using Mode = SubtitleMaskMode;

class MasksTest : public SettingsFixture
{
protected:
    MasksTest()
    {
        server.on("PUT", "/transcript/7/subtitle-mask", {ServerResponse::envelope(nullptr)});
        Transcript answer;
        answer.id = 7;
        server.on("PATCH", "/transcript/7",
                  {ServerResponse::envelope(json::Value(answer.toJson()))});
    }

    static RuvuzizUviruvState opened(qint64 id, MediaType type = MediaType::video,
                                     std::optional<QList<SubtitleMask>> masks = std::nullopt,
                                     bool enabled = false)
    {
        Transcript transcript;
        transcript.id = id;
        transcript.subtitleMasks = std::move(masks);
        transcript.showSubtitleMask = enabled;
        RuvuzizUviruvSuccessState success;
        success.mediaType = type;
        success.transcript = transcript;
        success.sentences = oneSecondSentences(3);
        return success;
    }

    // A holder on transcript 7 with masks switched on (editing) and a normal surface of
    // 400 x 200.
    std::unique_ptr<LearningConfigCubit>
    editingHolder(std::optional<QList<SubtitleMask>> masks = std::nullopt)
    {
        auto holder = makeHolder();
        holder->bindSubtitleMaskPlayerState(opened(7, MediaType::video, std::move(masks)));
        holder->toggleSubtitleMask();
        holder->setSubtitleMaskViewport(Mode::normal, viewport);
        return holder;
    }

    // The masks of each PUT, once `count` have arrived.
    QList<QList<SubtitleMask>> savedMasks(qsizetype count)
    {
        EXPECT_TRUE(waitUntil([&] { return puts().size() >= count; }));
        QList<QList<SubtitleMask>> saved;
        for (const RecordedRequest &request : puts()) {
            QList<SubtitleMask> masks;
            const json::Value body = request.jsonBody();
            for (const json::Value &mask : body.at("masks").as_array())
                masks.append(SubtitleMask::fromJson(mask));
            saved.append(masks);
        }
        return saved;
    }
    QList<RecordedRequest> puts() { return server.requestsTo("/transcript/7/subtitle-mask"); }
    const SubtitleMaskSession &session(LearningConfigCubit &holder)
    {
        return holder.state().subtitleMaskSession;
    }

    const QSizeF viewport{400, 200};
    const SubtitleMask centred{175, 75, 50, 50, 0};
};

TEST_F(MasksTest, SwitchingOnOpensEditingAndAddingSavesTheDefaultListWithTheNewMask)
{
    auto holder = makeHolder();
    EXPECT_TRUE(holder->resolveSubtitleMaskLayout(Mode::normal, viewport).isEmpty());
    holder->bindSubtitleMaskPlayerState(opened(7));
    holder->toggleSubtitleMask();
    EXPECT_TRUE(session(*holder).enabled);
    EXPECT_TRUE(session(*holder).editing);
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo("/transcript/7").isEmpty(); }));
    EXPECT_EQ(server.requestsTo("/transcript/7").constFirst().jsonBody().at("showSubtitleMask"),
              json::Value(true));

    // Before the surface reported its size nothing can be edited.
    holder->addSubtitleMask(Mode::normal);
    EXPECT_FALSE(session(*holder).normalMasks);
    holder->setSubtitleMaskViewport(Mode::normal, QSizeF(0, 200));
    holder->addSubtitleMask(Mode::normal);
    EXPECT_FALSE(session(*holder).normalMasks);

    holder->setSubtitleMaskViewport(Mode::normal, viewport);
    EXPECT_EQ(holder->resolveSubtitleMaskLayout(Mode::normal, viewport),
              QList<SubtitleMask>{centred});
    EXPECT_TRUE(holder->resolveSubtitleMaskLayout(Mode::fullscreen, viewport).isEmpty());
    holder->addSubtitleMask(Mode::normal);
    const QList<SubtitleMask> expected = {centred, SubtitleMask{187, 87, 50, 50, 1}};
    EXPECT_EQ(session(*holder).normalMasks, expected);
    EXPECT_EQ(session(*holder).activeIndex, 1);
    EXPECT_EQ(savedMasks(1), QList<QList<SubtitleMask>>{expected});
    EXPECT_FALSE(puts().constFirst().jsonBody().as_object().contains("mode"));
}

TEST_F(MasksTest, UpdatesPublishOnlyChangesAndTheGestureEndSaves)
{
    auto holder = editingHolder();
    QSignalSpy published(holder.get(), &CubitBase::stateChanged);
    holder->updateSubtitleMask(0, centred, Mode::normal);
    EXPECT_EQ(published.count(), 0);
    // Dragged past the right edge: it stops on the edge.
    holder->updateSubtitleMask(0, SubtitleMask{390, 75, 50, 10, 5}, Mode::normal);
    const SubtitleMask moved{350, 75, 50, 50, 0};
    EXPECT_EQ(session(*holder).normalMasks, QList<SubtitleMask>{moved});
    holder->updateSubtitleMask(3, centred, Mode::normal);
    EXPECT_EQ(published.count(), 1);
    EXPECT_TRUE(puts().isEmpty());
    holder->endSubtitleMaskGesture(Mode::fullscreen);
    holder->endSubtitleMaskGesture(Mode::normal);
    EXPECT_EQ(savedMasks(1), QList<QList<SubtitleMask>>{{moved}});
}

TEST_F(MasksTest, TheLastMaskStaysAndRemovingSelectsTheOneBefore)
{
    const SubtitleMask a{0, 0, 30, 50, 0};
    const SubtitleMask b{100, 0, 30, 50, 1};
    const SubtitleMask c{200, 0, 30, 50, 2};
    // Stored out of order: sorted and renumbered on binding.
    auto holder = editingHolder(QList<SubtitleMask>{{200, 0, 30, 50, 9}, a, b});
    ASSERT_EQ(session(*holder).normalMasks, (QList<SubtitleMask>{a, b, c}));
    holder->removeSubtitleMask(0, Mode::normal);
    EXPECT_EQ(session(*holder).activeIndex, 0);
    const SubtitleMask b0{100, 0, 30, 50, 0};
    const SubtitleMask c1{200, 0, 30, 50, 1};
    EXPECT_EQ(session(*holder).normalMasks, (QList<SubtitleMask>{b0, c1}));
    holder->removeSubtitleMask(1, Mode::normal);
    EXPECT_EQ(session(*holder).activeIndex, 0);
    holder->removeSubtitleMask(0, Mode::normal);
    EXPECT_EQ(session(*holder).normalMasks, QList<SubtitleMask>{b0});
    EXPECT_EQ(savedMasks(2), (QList<QList<SubtitleMask>>{{b0, c1}, {b0}}));

    auto three = editingHolder(QList<SubtitleMask>{a, b, c});
    three->removeSubtitleMask(2, Mode::normal);
    EXPECT_EQ(session(*three).activeIndex, 1);
}

TEST_F(MasksTest, AChangeOfPresentationSavesTheOldModesMasks)
{
    auto holder = editingHolder();
    holder->addSubtitleMask(Mode::normal);
    ASSERT_EQ(session(*holder).activeIndex, 1);
    holder->setSubtitleMaskMode(Mode::fullscreen);
    EXPECT_EQ(session(*holder).mode, Mode::fullscreen);
    EXPECT_EQ(session(*holder).activeIndex, 0);
    EXPECT_TRUE(session(*holder).editing);
    EXPECT_EQ(savedMasks(2).size(), 2);

    // Full-screen masks carry their mode; finishing saves and ends editing.
    holder->setSubtitleMaskViewport(Mode::fullscreen, QSizeF(1000, 40));
    holder->addSubtitleMask(Mode::fullscreen);
    ASSERT_TRUE(waitUntil([&] { return puts().size() == 3; }));
    EXPECT_EQ(puts().constLast().jsonBody().at("mode"), json::Value("fullscreen"));
    const QList<SubtitleMask> fullscreen = {SubtitleMask{450, 0, 40, 100, 0},
                                            SubtitleMask{462, 0, 40, 100, 1}};
    EXPECT_EQ(session(*holder).fullscreenMasks, fullscreen);
    holder->finishSubtitleMaskEditing(Mode::normal);
    EXPECT_TRUE(session(*holder).editing);
    holder->finishSubtitleMaskEditing(Mode::fullscreen);
    EXPECT_FALSE(session(*holder).editing);
    ASSERT_TRUE(waitUntil([&] { return puts().size() == 4; }));
    // Selecting a mask opens editing again.
    holder->selectSubtitleMask(5, Mode::fullscreen);
    EXPECT_FALSE(session(*holder).editing);
    holder->selectSubtitleMask(1, Mode::fullscreen);
    EXPECT_TRUE(session(*holder).editing);
    EXPECT_EQ(session(*holder).activeIndex, 1);
}

TEST_F(MasksTest, AudioIsNeverMaskedAndAnotherTranscriptStartsAfresh)
{
    auto holder = makeHolder();
    holder->bindSubtitleMaskPlayerState(opened(7, MediaType::audio));
    holder->toggleSubtitleMask();
    EXPECT_FALSE(session(*holder).visible());
    EXPECT_FALSE(session(*holder).initialized);

    auto video = editingHolder();
    video->addSubtitleMask(Mode::normal);
    video->setSubtitleMaskMode(Mode::fullscreen);
    video->bindSubtitleMaskPlayerState(opened(8, MediaType::youtube, std::nullopt, true));
    const SubtitleMaskSession &fresh = session(*video);
    EXPECT_EQ(fresh.transcriptId, 8);
    EXPECT_TRUE(fresh.enabled);
    EXPECT_FALSE(fresh.editing);
    EXPECT_FALSE(fresh.normalMasks);
    EXPECT_EQ(fresh.activeIndex, 0);
    EXPECT_EQ(fresh.mode, Mode::fullscreen);
    EXPECT_TRUE(video->core().maskViewportSizes.empty());
    // Losing the media ends editing; leaving keeps only the mode.
    video->selectSubtitleMask(0, Mode::fullscreen);
    video->setSubtitleMaskViewport(Mode::fullscreen, viewport);
    video->selectSubtitleMask(0, Mode::fullscreen);
    ASSERT_TRUE(session(*video).editing);
    video->leaveSubtitleMaskEntry();
    SubtitleMaskSession left;
    left.mode = Mode::fullscreen;
    EXPECT_EQ(session(*video), left);
    EXPECT_TRUE(server.requestsTo("/transcript/8").isEmpty());
}

TEST_F(MasksTest, AFailedSaveIsLoggedAndKeepsTheEditedMasks)
{
    server.on("PUT", "/transcript/7/subtitle-mask",
              {ServerResponse::json(400, json::Object{{"message", "mask limit"}})});
    server.on("PATCH", "/transcript/7", {ServerResponse::json(404, json::Object{})});
    LogCapture log;
    auto holder = editingHolder();
    holder->addSubtitleMask(Mode::normal);
    const QString saveLine = QStringLiteral(
        "event=subtitle_mask_save_failed transcriptId=7 mode=normal err=Exception: mask limit");
    ASSERT_TRUE(waitUntil(
        [&] { return log.linesOf(QStringLiteral("LearningConfigCubit")).contains(saveLine); }));
    EXPECT_TRUE(log.contains(
        QStringLiteral("event=subtitle_mask_toggle_save_failed transcriptId=7 enabled=true err=")));
    EXPECT_EQ(session(*holder).normalMasks->size(), 2);
    EXPECT_TRUE(session(*holder).enabled);
    EXPECT_TRUE(observer.errors.isEmpty());
}

} // namespace
} // namespace velmo::testing

#include "model_test_support.h"

#include "shared/models/transcript/content_block.h"
#include "shared/models/transcript/practice.h"
#include "shared/models/transcript/practice_resume.h"
#include "shared/models/transcript/translation.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

TEST(Translation, RequiredKeysAloneAndDefaults)
{
    const Translate translate = readJson<Translate>(
        R"({"id":3,"status":"SUCCEEDED","transcriptId":9,"fullAudioDuration":12.7})");
    EXPECT_FALSE(translate.sentences.has_value());
    EXPECT_EQ(translate.fullAudioDuration, 12);
    EXPECT_EQ(keysOf(translate.toJson()),
              (std::vector<std::string>{"id", "status", "transcriptId", "targetLanguage",
                                        "sentences", "fullAudioUrl", "fullAudioDuration"}));

    TranslateSentence built;
    built.id = 1;
    built.sentenceId = 11;
    built.original = QStringLiteral("Hi.");
    built.translated = QStringLiteral("你好。");
    EXPECT_EQ(readJson<TranslateSentence>(
                  R"({"id":1,"sentenceId":11,"original":"Hi.","translated":"你好。"})"),
              built);
    EXPECT_FALSE(built.userEdited);

    const Translate cached = Translate::assembled(9, QList<TranslateSentence>{});
    EXPECT_EQ(cached.id, 0);
    EXPECT_EQ(cached.status, QStringLiteral("CACHED"));
    EXPECT_NE(cached, Translate::assembled(9, std::nullopt));
    EXPECT_EQ(Translate::fromJson(json::Value(cached.toJson())), cached);
}

TEST(Translation, FirstTranslationOfASentenceWins)
{
    const auto sentence = [](qint64 id, qint64 sentenceId, const char *text) {
        return TranslateSentence{
            id,           sentenceId, QStringLiteral("o"), QString::fromUtf8(text),
            std::nullopt, false,      std::nullopt,        std::nullopt};
    };
    const auto index = translationsBySentenceId(
        {sentence(1, 11, "first"), sentence(2, 12, "other"), sentence(3, 11, "second")});
    EXPECT_EQ(index.size(), 2);
    EXPECT_EQ(index.value(11).translated, QStringLiteral("first"));
}

TEST(ContentBlocks, KindsAndStatusByWireName)
{
    const TranscriptContentBlocksResponse response = readJson<TranscriptContentBlocksResponse>(
        R"({"blocks":[{"id":1,"transcriptId":9,"beginTime":0,"endTime":30000.5,"beginSentenceId":1,"endSentenceId":8,"kind":"main_content"},)"
        R"({"id":2,"transcriptId":9,"beginTime":30000.5,"endTime":52000,"beginSentenceId":9,"endSentenceId":12,"kind":"advertisement","title":" Sponsor ","hidden":true}],)"
        R"("status":"done"})");
    ASSERT_EQ(response.blocks.size(), 2);
    EXPECT_EQ(response.blocks[0].kind, TranscriptContentBlockKind::mainContent);
    EXPECT_FALSE(response.blocks[0].hidden);
    EXPECT_EQ(response.status, TranscriptContentBlockGenerationStatus::done);
    EXPECT_EQ(response.toJson().at("blocks").as_array().at(0).at("kind"),
              json::Value("main_content"));

    TranscriptContentBlocksResponse reversed = response;
    std::swap(reversed.blocks[0], reversed.blocks[1]);
    EXPECT_NE(reversed, response);

    const auto pending = readJson<TranscriptContentBlocksResponse>(R"({"blocks":[]})");
    EXPECT_FALSE(pending.status.has_value());
    EXPECT_EQ(writtenText(pending), QByteArray(R"({"blocks":[],"status":null})"));
    EXPECT_EQ(pending.toString(),
              QStringLiteral("TranscriptContentBlocksResponse(blocks: [], status: null)"));
}

TEST(Practice, ProgressDefaultsUnknownStepAndCompletion)
{
    const PracticeProgress progress = readJson<PracticeProgress>(R"({"transcriptSegmentId":7.9})");
    PracticeProgress built;
    built.transcriptSegmentId = 7;
    EXPECT_EQ(progress, built);
    EXPECT_EQ(
        writtenText(progress),
        QByteArray(
            R"({"transcriptSegmentId":7,"currentStep":"VOCABULARY_REVIEW","vocabularyReviewStatus":"IDLE",)"
            R"("watchWithoutSubtitleStatus":"IDLE","watchWithSubtitleStatus":"IDLE","sentencePracticeStatus":"IDLE",)"
            R"("completedAt":null,"skippedAt":null,"startedAt":null})"));

    EXPECT_EQ(readJson<PracticeProgress>(R"({"transcriptSegmentId":7,"currentStep":"RETELLING"})")
                  .currentStep,
              PracticeProgressStep::sentencePractice);
    EXPECT_EQ(readJson<PracticeProgress>(
                  R"({"transcriptSegmentId":7,"currentStep":"WATCH_WITH_SUBTITLE"})")
                  .currentStep,
              PracticeProgressStep::watchWithSubtitle);

    EXPECT_FALSE(progress.isComplete());
    PracticeProgress allDone = progress;
    allDone.vocabularyReviewStatus = allDone.watchWithoutSubtitleStatus =
        PracticeProgressStatus::completed;
    allDone.watchWithSubtitleStatus = allDone.sentencePracticeStatus =
        PracticeProgressStatus::skipped;
    EXPECT_TRUE(allDone.isComplete());
    PracticeProgress atEnd = progress;
    atEnd.currentStep = PracticeProgressStep::completed;
    EXPECT_TRUE(atEnd.isComplete());
    EXPECT_TRUE(
        atEnd.toString().contains(QStringLiteral("currentStep: PracticeProgressStep.completed")));
}

TEST(Practice, VocabularyAndPlayProgress)
{
    const VocabularyWords card =
        readJson<VocabularyWords>(R"({"word":"river","definition":"a stream"})");
    EXPECT_FALSE(card.translation.has_value());
    EXPECT_EQ(card.masteryStatus, MasteryStatus::unmastered);
    const VocabularyWords withEmpty =
        readJson<VocabularyWords>(R"({"word":"river","definition":"a stream","translation":[]})");
    EXPECT_NE(withEmpty, card);
    EXPECT_EQ(withEmpty.toJson().at("translation"), json::Value(json::Array{}));

    const PlayProgress progress = readJson<PlayProgress>(
        R"({"completed":false,"position":75.0,"lastPlayedAt":"2025-03-06T21:14:05Z","createdAt":"2025-03-04T05:20:00Z","updatedAt":"2025-03-06T21:14:05Z"})");
    EXPECT_EQ(progress.position, 75);
    const json::Object written = progress.toJson();
    EXPECT_EQ(written.at("position"), json::Value(std::int64_t(75)));
    EXPECT_EQ(written.size(), 14u);
    EXPECT_TRUE(written.at("bookLocalScrollOffset").is_null());
    PlayProgress moved = progress;
    moved.position = 80;
    EXPECT_NE(moved, progress);
    EXPECT_EQ(moved.lastPlayedAt, progress.lastPlayedAt);
}

TEST(Practice, ResumeCursor)
{
    const PracticeResumeCursor empty = readJson<PracticeResumeCursor>("{}");
    EXPECT_EQ(empty, PracticeResumeCursor{});
    EXPECT_EQ(
        writtenText(empty),
        QByteArray(R"({"practiceActive":false,"segmentId":null,"step":null,"positionMs":null,)"
                   R"("vocabularyId":null,"sentenceId":null})"));
    EXPECT_EQ(
        empty.toString(),
        QStringLiteral("PracticeResumeCursor(practiceActive: false, segmentId: null, step: null, "
                       "positionMs: null, vocabularyId: null, sentenceId: null)"));

    const PracticeResumeCursor unknownStep = readJson<PracticeResumeCursor>(
        R"({"practiceActive":true,"segmentId":4,"step":"DICTATION","sentenceId":12})");
    EXPECT_FALSE(unknownStep.step.has_value());
    EXPECT_EQ(unknownStep.segmentId, 4);
    EXPECT_EQ(unknownStep.sentenceId, 12);

    const PracticeResumeCursor cursor = readJson<PracticeResumeCursor>(
        R"({"practiceActive":true,"segmentId":4,"step":"SENTENCE_PRACTICE","positionMs":1500,"sentenceId":12})");
    EXPECT_EQ(PracticeResumeCursor::fromJson(json::Value(cursor.toJson())), cursor);
    PracticeResumeCursor moved = cursor;
    moved.positionMs = 1600;
    EXPECT_NE(moved, cursor);
    EXPECT_EQ(moved.sentenceId, 12);
}

TEST(Practice, BadInputs)
{
    expectEachFails({
        {"translation without status", reading<Translate>(R"({"id":1,"transcriptId":2})"),
         Failure::type, "\"status\""},
        {"translated sentence without translated",
         reading<TranslateSentence>(R"({"id":1,"sentenceId":2,"original":"a"})"), Failure::type},
        {"one bad translated sentence",
         reading<Translate>(
             R"({"id":1,"status":"S","transcriptId":2,"sentences":[{"id":1,"sentenceId":"2","original":"a","translated":"b"}]})"),
         Failure::type},
        {"response without blocks",
         reading<TranscriptContentBlocksResponse>(R"({"status":"done"})"), Failure::type},
        {"unknown detection status",
         reading<TranscriptContentBlocksResponse>(R"({"blocks":[],"status":"queued"})"),
         Failure::argument, "`queued` is not one of the supported values: processing, done"},
        {"block kind by value name",
         reading<TranscriptContentBlock>(
             R"({"id":1,"transcriptId":9,"beginTime":0,"endTime":1,"beginSentenceId":1,"endSentenceId":2,"kind":"mainContent"})"),
         Failure::argument, "main_content, advertisement, non_content, uncertain"},
        {"status in lower case",
         reading<PracticeProgress>(
             R"({"transcriptSegmentId":7,"sentencePracticeStatus":"completed"})"),
         Failure::argument,
         "`completed` is not one of the supported values: IDLE, COMPLETED, SKIPPED"},
        {"unknown status",
         reading<PracticeProgress>(R"({"transcriptSegmentId":7,"vocabularyReviewStatus":"DONE"})"),
         Failure::argument},
        {"segment id as text", reading<PracticeProgress>(R"({"transcriptSegmentId":"7"})"),
         Failure::type},
        {"unknown mastery",
         reading<VocabularyWords>(R"({"word":"a","definition":"b","masteryStatus":"KNOWN"})"),
         Failure::argument, "MASTERED, UNMASTERED, SKIPPED"},
        {"text for translation list",
         reading<VocabularyWords>(R"({"word":"a","definition":"b","translation":"river"})"),
         Failure::type},
        {"play progress without completed",
         reading<PlayProgress>(
             R"({"position":1,"lastPlayedAt":"2025-03-06T21:14:05Z","createdAt":"2025-03-06T21:14:05Z","updatedAt":"2025-03-06T21:14:05Z"})"),
         Failure::type},
        {"null lastPlayedAt",
         reading<PlayProgress>(
             R"({"completed":true,"position":1,"lastPlayedAt":null,"createdAt":"2025-03-06T21:14:05Z","updatedAt":"2025-03-06T21:14:05Z"})"),
         Failure::type},
        {"practice date not a date",
         reading<PracticeProgress>(R"({"transcriptSegmentId":7,"startedAt":"soon"})"),
         Failure::format},
    });
}

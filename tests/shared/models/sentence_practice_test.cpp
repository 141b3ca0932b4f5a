#include "model_test_support.h"

#include "shared/models/transcript/sentence_practice.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

namespace {

const char *const kRequiredPractice =
    R"({"sentenceId":12,"playCount":3,"recordCount":1,"createdAt":"2025-03-04T05:06:07.000Z","updatedAt":"2025-03-04T05:06:08.000Z")";

SentencePractice practiceWith(const char *rest)
{
    return SentencePractice::fromJson(
        json::parse(QByteArray(QByteArray(kRequiredPractice) + rest)));
}

} // namespace

TEST(SentencePractice, RequiredKeysAloneWriteSixteenKeys)
{
    const SentencePractice practice = practiceWith("}");
    SentencePractice built;
    built.sentenceId = 12;
    built.playCount = 3;
    built.recordCount = 1;
    built.createdAt = DateTime::parse(QStringLiteral("2025-03-04T05:06:07Z"));
    built.updatedAt = DateTime::parse(QStringLiteral("2025-03-04T05:06:08Z"));
    EXPECT_EQ(practice, built);
    const json::Object written = practice.toJson();
    EXPECT_EQ(written.size(), 16u);
    EXPECT_TRUE(written.at("evaluationMeta").is_null());
    EXPECT_TRUE(written.at("wordScores").is_null());
    EXPECT_NE(practiceWith(R"(,"wordScores":[]})"), practice);
}

TEST(SentencePractice, FullResultRoundTripsWithMetadataKeptAsReceived)
{
    const QByteArray text =
        QByteArray(kRequiredPractice) +
        QByteArray(
            R"(,"audioUrl":"practice/12.m4a","recognizedText":"the river","correctText":"The river.",)"
            R"("accuracy":86.5,"pronunciation":90.0,"fluency":80.0,)"
            R"("errors":[{"word":"river","actual":"liver","errorType":"mispronunciation"}],)"
            R"("wordScores":[{"word":"river","score":72.0,"pronunciation":70.0,"tone":null,)"
            R"("phonemes":[{"phoneme":"r","alpha":"r","pronunciation":65.0,"tone":null}],"readType":2,)"
            R"("beginIndex":4,"phonics":[{"spell":"ri","phoneme":["r","ɪ"],"overall":70.0}],)"
            R"("stress":[{"phonetic":"ˈrɪ","spell":"ri","stress":1,"refStress":1,"overall":88.0}],)"
            R"("pause":{"duration":320,"type":1},"toneStats":{"refTone":"4","toneScore":60.0},)"
            R"("linkable":1,"linked":0,"linkableType":2,"prominence":null,"symbolPinyin":null}],)"
            R"("previousWordScores":null,"previousAccuracy":71.0,)"
            R"("evaluationMeta":{"source":"doubao","feedback":"Good.","liaison":[{"first":{"word":"the","index":0}}]}})");
    const SentencePractice practice = SentencePractice::fromJson(json::parse(text));
    EXPECT_EQ(writtenText(practice), text);
    const SentencePracticeWordScore &score = practice.wordScores->at(0);
    EXPECT_EQ(score.pause, (SentencePracticePause{320, 1}));
    EXPECT_EQ(score.toneStats->refTone, QStringLiteral("4"));
    EXPECT_EQ(practice.evaluationMeta->find("source")->as_string(), "doubao");
    EXPECT_EQ(score.pause->toString(),
              QStringLiteral("SentencePracticePause(duration: 320, type: 1)"));

    const SentencePractice reordered = practiceWith(
        R"(,"evaluationMeta":{"feedback":"Good.","liaison":[{"first":{"index":0,"word":"the"}}],"source":"doubao"}})");
    const SentencePractice same = practiceWith(
        R"(,"evaluationMeta":{"source":"doubao","feedback":"Good.","liaison":[{"first":{"word":"the","index":0}}]}})");
    EXPECT_EQ(reordered, same);

    SentencePracticeWordScore unlinked = score;
    unlinked.linked.reset();
    EXPECT_TRUE(unlinked.toJson().at("linked").is_null());
    EXPECT_EQ(unlinked.linkable, 1);
}

TEST(SentencePractice, WordScoreDetails)
{
    const auto score =
        readJson<SentencePracticeWordScore>(R"({"word":"a","score":50,"readType":2.0})");
    EXPECT_EQ(score.readType, 2);
    EXPECT_TRUE(score.toJson().at("pause").is_null());
    EXPECT_EQ(readJson<SentencePracticePhonic>(R"({"spell":"a","phoneme":[],"overall":1})").phoneme,
              QStringList());

    // Two attempts with the same words in another order differ.
    SentencePractice first =
        practiceWith(R"(,"wordScores":[{"word":"a","score":1},{"word":"b","score":2}]})");
    SentencePractice swapped = first;
    std::swap((*swapped.wordScores)[0], (*swapped.wordScores)[1]);
    EXPECT_NE(first, swapped);
}

TEST(SentencePractice, BadInputs)
{
    expectEachFails({
        {"without recordCount",
         reading<SentencePractice>(
             R"({"sentenceId":1,"playCount":1,"createdAt":"2025-03-04T05:06:07Z","updatedAt":"2025-03-04T05:06:07Z"})"),
         Failure::type},
        {"read type as text",
         reading<SentencePracticeWordScore>(R"({"word":"a","score":1,"readType":"2"})"),
         Failure::type},
        {"phonic without phoneme", reading<SentencePracticePhonic>(R"({"spell":"a","overall":1})"),
         Failure::type},
        {"phonic phoneme not text",
         reading<SentencePracticePhonic>(R"({"spell":"a","phoneme":[1],"overall":1})"),
         Failure::type},
        {"pause as a number",
         reading<SentencePracticeWordScore>(R"({"word":"a","score":1,"pause":3})"), Failure::type},
        {"error type with a capital",
         reading<SentencePracticeError>(R"({"word":"a","actual":"b","errorType":"Missing"})"),
         Failure::argument,
         "`Missing` is not one of the supported values: mispronunciation, missing, extra, other"},
        {"error without type", reading<SentencePracticeError>(R"({"word":"a","actual":"b"})"),
         Failure::argument, "A value must be provided"},
        {"metadata as a list", [] { (void)practiceWith(R"(,"evaluationMeta":[1]})"); },
         Failure::type},
        {"one bad word score",
         [] { (void)practiceWith(R"(,"previousWordScores":[{"word":"a"}]})"); }, Failure::type,
         "\"score\""},
    });
    EXPECT_EQ(readJson<SentencePracticeError>(R"({"word":"a","actual":"","errorType":"missing"})")
                  .errorType,
              SentencePracticeErrorType::missing);
}

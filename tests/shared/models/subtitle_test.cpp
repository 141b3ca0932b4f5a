#include "model_test_support.h"

#include "shared/models/transcript/speaker_segment.h"
#include "shared/models/transcript/subtitle.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

TEST(Subtitle, WordReadsItsTimesFromSnakeCaseKeysAndWritesEighteenKeys)
{
    const Word word =
        readJson<Word>(R"({"text":"Hello","begin_time":1200,"end_time":1580.5,"punctuation":","})");
    Word built;
    built.text = QStringLiteral("Hello");
    built.beginTime = 1200;
    built.endTime = 1580.5;
    built.punctuation = QStringLiteral(",");
    EXPECT_EQ(word, built);
    EXPECT_EQ(
        writtenText(word),
        QByteArray(
            R"({"text":"Hello","begin_time":1200.0,"end_time":1580.5,"punctuation":",","id":null,"pos":null,)"
            R"("reading":null,"pinyin":null,"jyutping":null,"pronunciation":null,"romaji":null,)"
            R"("koreanRomanization":null,"thaiRomanization":null,"americanPhonetic":null,)"
            R"("britishPhonetic":null,"posTag":null,"chunkId":null,"chunkType":null})"));
    EXPECT_EQ(
        readJson<Word>(R"({"text":"a","begin_time":0,"end_time":1,"punctuation":""})").punctuation,
        QString());
}

TEST(Subtitle, SentenceDefaultsAndListsKeepNullApartFromEmpty)
{
    const Sentence sentence = readJson<Sentence>(
        R"({"id":1,"beginTime":0,"endTime":900,"text":"Hi.","sentenceId":11,"transcriptId":3,"words":[],"speakerId":2.0})");
    EXPECT_TRUE(sentence.words.isEmpty());
    EXPECT_FALSE(sentence.semanticBlocks.has_value());
    EXPECT_EQ(sentence.speakerId, 2);
    EXPECT_FALSE(sentence.showTranslate || sentence.showSubtitle);
    const json::Object written = sentence.toJson();
    EXPECT_TRUE(written.at("semanticBlocks").is_null());
    EXPECT_EQ(written.at("showTranslate"), json::Value(false));

    const Sentence withEmptyBlocks = readJson<Sentence>(
        R"({"id":1,"beginTime":0,"endTime":900,"text":"Hi.","sentenceId":11,"transcriptId":3,"words":[],"semanticBlocks":[]})");
    EXPECT_NE(withEmptyBlocks, sentence);
    EXPECT_EQ(written.size(), 11u);
    EXPECT_TRUE(withEmptyBlocks.toJson().at("semanticBlocks").as_array().empty());

    // Word order matters.
    Sentence twoWords = sentence;
    twoWords.words = {
        readJson<Word>(R"({"text":"a","begin_time":0,"end_time":1,"punctuation":" "})"),
        readJson<Word>(R"({"text":"b","begin_time":1,"end_time":2,"punctuation":"."})")};
    Sentence swapped = twoWords;
    std::swap(swapped.words[0], swapped.words[1]);
    EXPECT_NE(twoWords, swapped);
}

TEST(Subtitle, SubtitleKeepsSpeakerNamesInOrderAndComparesThemAsAMap)
{
    const char *text =
        R"({"id":4,"taskId":"t","createdAt":"2025-03-04T05:06:07Z","updatedAt":"2025-03-04T05:06:07.120Z",)"
        R"("speakerNames":{"10":"Narrator","2":"Ben"}})";
    const TranscriptSubtitle subtitle = readJson<TranscriptSubtitle>(text);
    EXPECT_EQ(subtitle.speakerNames->value(QStringLiteral("2")), QStringLiteral("Ben"));
    EXPECT_FALSE(subtitle.sentences.has_value());
    EXPECT_EQ(
        writtenText(subtitle),
        QByteArray(
            R"({"id":4,"taskId":"t","createdAt":"2025-03-04T05:06:07.000Z","updatedAt":"2025-03-04T05:06:07.120Z",)"
            R"("text":null,"sentences":null,"level":null,"speakerNames":{"10":"Narrator","2":"Ben"}})"));

    const TranscriptSubtitle reordered = readJson<TranscriptSubtitle>(
        R"({"id":4,"taskId":"t","createdAt":"2025-03-04T05:06:07Z","updatedAt":"2025-03-04T05:06:07.120Z",)"
        R"("speakerNames":{"2":"Ben","10":"Narrator"}})");
    EXPECT_EQ(subtitle, reordered);
    TranscriptSubtitle renamed = subtitle;
    renamed.speakerNames->insert(QStringLiteral("2"), QStringLiteral("Bea"));
    EXPECT_NE(renamed, subtitle);
    EXPECT_EQ(renamed.speakerNames->entries().at(1).second, QStringLiteral("Bea"));
}

TEST(Subtitle, TrimTextRemovesUnicodeWhiteSpaceAndByteOrderMarks)
{
    const struct
    {
        QString text;
        QString trimmed;
    } cases[] = {
        {QStringLiteral(" Hello "), QStringLiteral("Hello")},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("\u3000\u00a0word\ufeff\n"), QStringLiteral("word")},
        {QStringLiteral("two words"), QStringLiteral("two words")},
    };
    for (const auto &entry : cases) {
        Word word;
        word.text = entry.text;
        EXPECT_EQ(word.trimText(), entry.trimmed) << entry.text.toStdString();
    }
}

TEST(Subtitle, WordChunksGroupWordsByFirstOccurrenceOfTheirChunkId)
{
    const auto word = [](const char *text, std::optional<qint64> chunkId,
                         std::optional<QString> chunkType) {
        Word result;
        result.text = QString::fromUtf8(text);
        result.chunkId = chunkId;
        result.chunkType = chunkType;
        return result;
    };
    const QList<Word> words = {
        word("the", 3, std::nullopt), word("cat", std::nullopt, std::nullopt),
        word("on", 1, QStringLiteral("object")), word("mat", 3, QStringLiteral("topic"))};
    const QList<WordChunk> chunks = WordChunk::fromWords(words);
    ASSERT_EQ(chunks.size(), 2);
    EXPECT_EQ(chunks[0], (WordChunk{3, QStringLiteral("other"), {words[0], words[3]}}));
    EXPECT_EQ(chunks[1], (WordChunk{1, QStringLiteral("object"), {words[2]}}));
    EXPECT_EQ(keysOf(chunks[0].toJson()),
              (std::vector<std::string>{"chunkId", "chunkType", "words"}));
}

TEST(Subtitle, SemanticBlockTextForm)
{
    const SemanticBlock block = readJson<SemanticBlock>(
        R"({"role":"subject","text":"the cat","beginTime":0,"endTime":640,"beginWordId":"w1","endWordId":"w2"})");
    EXPECT_EQ(block.toString(),
              QStringLiteral(
                  "SemanticBlock(role: SemanticBlockRole.subject, text: the cat, beginTime: 0.0, "
                  "endTime: 640.0, beginWordId: w1, endWordId: w2)"));
}

TEST(SpeakersAndSegments, DefaultsAndPracticeHistory)
{
    const TranscriptSpeaker speaker =
        readJson<TranscriptSpeaker>(R"({"id":3.0,"sentenceCount":null})");
    EXPECT_EQ(speaker, (TranscriptSpeaker{3, 0, std::nullopt}));
    EXPECT_EQ(writtenText(speaker), QByteArray(R"({"id":3,"sentenceCount":0,"name":null})"));
    EXPECT_EQ(speaker.toString(),
              QStringLiteral("TranscriptSpeaker(id: 3, sentenceCount: 0, name: null)"));

    const char *base =
        R"({"id":1,"beginTime":12000,"endTime":45000,"beginSentenceId":5,"endSentenceId":9,"learned":false,"count":0)";
    const auto segment = [&](const char *rest) {
        return readJson<TranscriptSegment>((std::string(base) + rest).c_str());
    };
    const TranscriptSegment fresh = segment("}");
    EXPECT_FALSE(fresh.practiceProgress || fresh.vocabularyWords);
    EXPECT_TRUE(fresh.toJson().at("practiceProgress").is_null());
    EXPECT_TRUE(fresh.containsTime(12000.0));
    EXPECT_FALSE(fresh.containsTime(45000.0));

    const TranscriptSegment emptyCards = segment(R"(,"vocabularyWords":[]})");
    EXPECT_NE(emptyCards, fresh);

    EXPECT_FALSE(fresh.hasPracticeHistory());
    EXPECT_FALSE(emptyCards.hasPracticeHistory());
    EXPECT_FALSE(
        segment(
            R"(,"practiceProgress":{"transcriptSegmentId":1,"currentStep":"WATCH_WITH_SUBTITLE"}})")
            .hasPracticeHistory());
    EXPECT_TRUE(
        segment(
            R"(,"practiceProgress":{"transcriptSegmentId":1,"watchWithSubtitleStatus":"SKIPPED"}})")
            .hasPracticeHistory());
    EXPECT_TRUE(segment(R"(,"vocabularyWords":[{"word":"river","definition":"a stream"}]})")
                    .hasPracticeHistory());
    EXPECT_TRUE(
        readJson<TranscriptSegment>(
            R"({"id":1,"beginTime":0,"endTime":1,"beginSentenceId":5,"endSentenceId":9,"learned":false,"count":2})")
            .hasPracticeHistory());
}

TEST(Subtitle, BadInputsFailTheRecordThatHoldsThem)
{
    expectEachFails({
        {"word times under camelCase keys",
         reading<Word>(R"({"text":"a","beginTime":0,"endTime":1,"punctuation":""})"), Failure::type,
         "\"begin_time\""},
        {"word without punctuation", reading<Word>(R"({"text":"a","begin_time":0,"end_time":1})"),
         Failure::type},
        {"word time as text",
         reading<Word>(R"({"text":"a","begin_time":"0","end_time":1,"punctuation":""})"),
         Failure::type},
        {"sentence without words",
         reading<Sentence>(
             R"({"id":1,"beginTime":0,"endTime":1,"text":"a","sentenceId":1,"transcriptId":1})"),
         Failure::type},
        {"speaker id as text",
         reading<Sentence>(
             R"({"id":1,"beginTime":0,"endTime":1,"text":"a","sentenceId":1,"transcriptId":1,"words":[],"speakerId":"2"})"),
         Failure::type},
        {"one bad word fails the sentence",
         reading<Sentence>(
             R"({"id":1,"beginTime":0,"endTime":1,"text":"a","sentenceId":1,"transcriptId":1,)"
             R"("words":[{"text":"a","begin_time":0,"end_time":1,"punctuation":""},{"text":"b"}]})"),
         Failure::type},
        {"role with a capital",
         reading<SemanticBlock>(
             R"({"role":"Subject","text":"a","beginTime":0,"endTime":1,"beginWordId":"a","endWordId":"b"})"),
         Failure::argument,
         "`Subject` is not one of the supported values: subject, predicate, object, modifier"},
        {"block without role",
         reading<SemanticBlock>(
             R"({"text":"a","beginTime":0,"endTime":1,"beginWordId":"a","endWordId":"b"})"),
         Failure::argument,
         "A value must be provided. Supported values: subject, predicate, object, modifier"},
        {"null speaker name",
         reading<TranscriptSubtitle>(
             R"({"id":4,"taskId":"t","createdAt":"2025-03-04T05:06:07Z","updatedAt":"2025-03-04T05:06:07Z","speakerNames":{"1":null}})"),
         Failure::type},
        {"subtitle date that is not a date",
         reading<TranscriptSubtitle>(
             R"({"id":4,"taskId":"t","createdAt":"March","updatedAt":"2025-03-04T05:06:07Z"})"),
         Failure::format},
        {"speaker without id", reading<TranscriptSpeaker>(R"({"sentenceCount":2})"), Failure::type},
        {"segment without learned",
         reading<TranscriptSegment>(
             R"({"id":1,"beginTime":0,"endTime":1,"beginSentenceId":5,"endSentenceId":9,"count":0})"),
         Failure::type},
        {"segment without count",
         reading<TranscriptSegment>(
             R"({"id":1,"beginTime":0,"endTime":1,"beginSentenceId":5,"endSentenceId":9,"learned":true})"),
         Failure::type},
        {"one bad card fails the segment",
         reading<TranscriptSegment>(
             R"({"id":1,"beginTime":0,"endTime":1,"beginSentenceId":5,"endSentenceId":9,"learned":true,"count":0,)"
             R"("vocabularyWords":[{"word":"a","definition":"b","masteryStatus":"KNOWN"}]})"),
         Failure::argument},
    });
}

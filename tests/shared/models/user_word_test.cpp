#include "model_test_support.h"
#include "shared/models/user/user_word.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

namespace {

const char kEntryKeys[] =
    R"("id":5,"word":"run","createdAt":"2026-02-01T09:00:00Z","updatedAt":"2026-02-03T18:30:00Z","type":"word")";

UserWord entry(const char *rest = "")
{
    return UserWord::fromJson(json::parse(QByteArray(QByteArray("{") + kEntryKeys + rest + "}")));
}

// A word-book entry saved twice, once in a transcript's sentence and once in a book block.
const char kSavedWord[] =
    R"({"id":90211,"word":"ran","createdAt":"2026-02-01T09:00:00.000Z","updatedAt":"2026-02-03T18:30:00.250Z","type":"word",)"
    R"("status":"MASTERED","language":"en","sourceCount":2,"definition":"past tense of run","reviewState":"review",)"
    R"("nextReviewAt":"2026-02-10T00:00:00.000Z","familyForms":["run","runs","running"],)"
    R"("familyFormDetails":[{"form":"runs","kinds":["third_person"]},{"form":"running","kinds":["gerund"]}],)"
    R"("vocabulary":{"level":"A1","pos":"verb","phonetic":"ræn","frq":812,"translations":[{"language":"zh","definition":"跑"}],)"
    R"("tags":["cefr-a1"],"examples":[{"sentence":"She ran home.","translation":"她跑回家。","isTargetTranslation":true}]},)"
    R"("transcripts":[{"id":1,"transcript":{"id":3107,"name":"Morning run","status":"SUCCEEDED"},)"
    R"("sentence":{"id":77,"sentenceId":12,"transcriptId":3107,"beginTime":4200.5,"endTime":6900,"text":"I ran to the park.",)"
    R"("words":[{"text":"I","begin_time":4200.5,"end_time":4400,"punctuation":""},{"text":"ran","begin_time":4400,"end_time":4800,"punctuation":""}]},)"
    R"("translateWord":{"word":"ran","phonetic":"ræn","partOfSpeech":"verb","meaning":"跑","contextExplanation":"past of run"},)"
    R"("sentenceTranslation":"我跑到公园。"},)"
    R"({"id":2,"bookKey":"b9f1","chapterHref":"OEBPS/ch02.xhtml","blockKey":"p-14","blockIndex":14.0,"blockText":"He ran."}]})";

} // namespace

TEST(UserWord, SavedWordReadsWritesAndReadsBackEqual)
{
    const UserWord word = readJson<UserWord>(kSavedWord);
    EXPECT_EQ(word.status, UserWordStatus::mastered);
    EXPECT_EQ(word.reviewState, ReviewSchedulerState::review);
    ASSERT_EQ(word.familyFormDetails.size(), 2);
    EXPECT_EQ(word.familyFormDetails[1].form, QStringLiteral("running"));
    ASSERT_TRUE(word.vocabulary && word.transcripts);
    EXPECT_EQ(word.vocabulary->frq, 812);
    ASSERT_EQ(word.transcripts->size(), 2);
    const UserWordTranscripts &inTranscript = word.transcripts->at(0);
    EXPECT_EQ(inTranscript.transcript->status, TranscriptStatus::succeeded);
    EXPECT_EQ(inTranscript.sentence->words.size(), 2);
    EXPECT_EQ(inTranscript.translateWord->contextExplanation, QStringLiteral("past of run"));
    const UserWordTranscripts &inBook = word.transcripts->at(1);
    EXPECT_EQ(inBook.blockIndex, 14);
    EXPECT_FALSE(inBook.transcript || inBook.sentence || inBook.translateWord);

    const json::Object written = word.toJson();
    EXPECT_EQ(keysOf(written),
              (std::vector<std::string>{"id", "word", "createdAt", "updatedAt", "type", "status",
                                        "language", "sourceCount", "definition", "reviewState",
                                        "nextReviewAt", "familyForms", "familyFormDetails",
                                        "vocabulary", "transcripts"}));
    EXPECT_EQ(written.at("status"), json::Value("MASTERED"));
    EXPECT_EQ(UserWord::fromJson(json::Value(written)), word);

    // A changed sentence in one place makes the entries differ.
    UserWord changed = word;
    (*changed.transcripts)[0].sentence->text = QStringLiteral("I ran.");
    EXPECT_NE(changed, word);
    EXPECT_TRUE(word.toString().startsWith(
        QStringLiteral("UserWord(id: 90211, word: ran, createdAt: 2026-02-01T09:00:00.000Z, "
                       "updatedAt: 2026-02-03T18:30:00.250Z, "
                       "type: UserWordType.word, status: UserWordStatus.mastered, ")));
}

TEST(UserWord, RequiredKeysAloneAndEnumerations)
{
    const UserWord bare = entry();
    EXPECT_EQ(bare.status, UserWordStatus::unmastered);
    EXPECT_TRUE(bare.familyForms.isEmpty() && bare.familyFormDetails.isEmpty());
    EXPECT_FALSE(bare.reviewState || bare.vocabulary || bare.transcripts || bare.sourceCount);
    EXPECT_EQ(
        writtenText(bare),
        QByteArray(
            R"({"id":5,"word":"run","createdAt":"2026-02-01T09:00:00.000Z","updatedAt":"2026-02-03T18:30:00.000Z",)"
            R"("type":"word","status":"UNMASTERED","language":null,"sourceCount":null,"definition":null,)"
            R"("reviewState":null,"nextReviewAt":null,"familyForms":[],"familyFormDetails":[],"vocabulary":null,)"
            R"("transcripts":null})"));
    EXPECT_EQ(UserWord::fromJson(json::Value(bare.toJson())), bare);

    EXPECT_EQ(entry(R"(,"type":"phrase","status":null)").type, UserWordType::phrase);
    const UserWord fresh = entry(R"(,"reviewState":"new")");
    EXPECT_EQ(fresh.reviewState, ReviewSchedulerState::isNew);
    EXPECT_EQ(fresh.toJson().at("reviewState"), json::Value("new"));

    const UserWord noPlaces = entry(R"(,"transcripts":[])");
    EXPECT_EQ(noPlaces.transcripts, QList<UserWordTranscripts>{});
    EXPECT_NE(noPlaces, bare);

    const auto place = readJson<UserWordTranscripts>(R"({"id":8.9})");
    EXPECT_EQ(place.id, 8);
    UserWordTranscripts onlyId;
    onlyId.id = 8;
    EXPECT_EQ(place, onlyId);
    EXPECT_EQ(keysOf(place.toJson()).size(), 10u);
}

TEST(UserWord, FamilyFormDetailsAreReadLeniently)
{
    const struct
    {
        const char *details;
        QStringList forms;
    } cases[] = {
        {R"([{"form":"runs","kinds":["plural"]},"runs",3,null,true,[{"form":"x"}]])",
         {QStringLiteral("runs")}},
        {R"({"form":"runs"})", {}},
        {R"("runs")", {}},
        {"null", {}},
        {"[]", {}},
    };
    for (const auto &entryCase : cases) {
        SCOPED_TRACE(entryCase.details);
        const UserWord word =
            entry((std::string(R"(,"familyFormDetails":)") + entryCase.details).c_str());
        QStringList forms;
        for (const WordFamilyForm &form : word.familyFormDetails)
            forms.append(form.form);
        EXPECT_EQ(forms, entryCase.forms);
    }
    EXPECT_EQ(userWordFamilyFormDetailsToJson({}), json::Array{});
}

TEST(UserWord, BadInputs)
{
    const auto withKeys = [](const char *rest) {
        return [text = QByteArray(QByteArray("{") + kEntryKeys + rest + "}")] {
            (void)UserWord::fromJson(json::parse(text));
        };
    };
    expectEachFails({
        {"without word",
         reading<UserWord>(
             R"({"id":1,"createdAt":"2026-02-01T09:00:00Z","updatedAt":"2026-02-01T09:00:00Z","type":"word"})"),
         Failure::type, "\"word\""},
        {"without type",
         reading<UserWord>(
             R"({"id":1,"word":"w","createdAt":"2026-02-01T09:00:00Z","updatedAt":"2026-02-01T09:00:00Z"})"),
         Failure::argument, "A value must be provided. Supported values: word, phrase"},
        {"unknown type", withKeys(R"(,"type":"idiom")"), Failure::argument,
         "`idiom` is not one of the supported values: word, phrase"},
        {"status in lower case", withKeys(R"(,"status":"mastered")"), Failure::argument,
         "`mastered` is not one of the supported values: MASTERED, UNMASTERED"},
        {"unknown review state", withKeys(R"(,"reviewState":"isNew")"), Failure::argument},
        {"creation time not a date",
         reading<UserWord>(
             R"({"id":1,"word":"w","createdAt":"today","updatedAt":"2026-02-01T09:00:00Z","type":"word"})"),
         Failure::format},
        {"next review not a date", withKeys(R"(,"nextReviewAt":"soon")"), Failure::format},
        {"family forms as text", withKeys(R"(,"familyForms":"runs")"), Failure::type},
        {"number among family forms", withKeys(R"(,"familyForms":["runs",1])"), Failure::type},
        {"family form object without form", withKeys(R"(,"familyFormDetails":[{"kinds":[]}])"),
         Failure::type},
        {"vocabulary as a list", withKeys(R"(,"vocabulary":[])"), Failure::type},
        {"place without id", withKeys(R"(,"transcripts":[{"bookKey":"b"}])"), Failure::type},
        {"transcript without name", withKeys(R"(,"transcripts":[{"id":1,"transcript":{"id":2}}])"),
         Failure::type},
        {"sentence as text", withKeys(R"(,"transcripts":[{"id":1,"sentence":"I ran."}])"),
         Failure::type},
        {"explanation without meaning",
         withKeys(
             R"(,"transcripts":[{"id":1,"translateWord":{"word":"w","phonetic":"p","partOfSpeech":"v","contextExplanation":"c"}}])"),
         Failure::type},
        {"block index as text", withKeys(R"(,"transcripts":[{"id":1,"blockIndex":"3"}])"),
         Failure::type},
    });
}

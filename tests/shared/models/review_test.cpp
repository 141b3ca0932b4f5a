#include "model_test_support.h"
#include "shared/models/review/review.h"
#include "shared/models/review/review_profile.h"
#include "shared/models/review/review_scope.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

using namespace velmo;
using namespace velmo::testing;

namespace {

const char *const kMinimalItem =
    R"({"id":41,"userId":"u-7","itemType":"word","lang":"en","normalizedText":"river","displayText":"River",)"
    R"("sourceType":"word_book_add","dueAt":"2025-03-04T05:06:07Z","createdAt":"2025-03-01T08:00:00Z",)"
    R"("updatedAt":"2025-03-02T08:00:00.123456Z"})";

// The minimal item with keys replaced (by JSON text) or removed (a null text).
json::Value itemWith(std::initializer_list<std::pair<const char *, const char *>> changes)
{
    json::Value value = parseJson(kMinimalItem);
    json::Object &object = value.as_object();
    for (const auto &[key, text] : changes) {
        if (text)
            object[key] = parseJson(text);
        else
            object.erase(key);
    }
    return value;
}

std::function<void()>
readingItem(std::initializer_list<std::pair<const char *, const char *>> changes)
{
    const json::Value value = itemWith(changes);
    return [value] { (void)ReviewItem::fromJson(value); };
}

} // namespace

TEST(ReviewItem, DefaultsAreReadAndWrittenBack)
{
    const ReviewItem item = readJson<ReviewItem>(kMinimalItem);
    EXPECT_EQ(item.status, ReviewItemStatus::active);
    EXPECT_EQ(item.schedulerState, ReviewSchedulerState::isNew);
    EXPECT_FALSE(item.previewIntervals.has_value());
    EXPECT_EQ(
        writtenText(item),
        QByteArray(
            R"({"id":41,"userId":"u-7","itemType":"word","lang":"en","normalizedText":"river",)"
            R"("displayText":"River","sourceType":"word_book_add","dueAt":"2025-03-04T05:06:07.000Z",)"
            R"("createdAt":"2025-03-01T08:00:00.000Z","updatedAt":"2025-03-02T08:00:00.123456Z",)"
            R"("frontPayload":null,"backPayload":null,"sourceId":null,"lastReviewedAt":null,)"
            R"("status":"active","schedulerState":"new","reps":0,"lapses":0,"difficulty":0.0,)"
            R"("stability":0.0,"previewIntervals":null})"));

    // Numbers of either kind; a fraction is cut.
    const ReviewItem coerced =
        ReviewItem::fromJson(itemWith({{"reps", "2.7"}, {"difficulty", "5"}, {"lapses", "-1.9"}}));
    EXPECT_EQ(coerced.reps, 2);
    EXPECT_EQ(coerced.lapses, -1);
    EXPECT_EQ(coerced.difficulty, 5.0);
    EXPECT_EQ(coerced.toJson().at("difficulty"), json::Value(5.0));
}

TEST(ReviewItem, FullItemRoundTripsWithPayloadsAsReceived)
{
    const ReviewItem item = ReviewItem::fromJson(itemWith({
        {"itemType", R"("sentence")"},
        {"sourceType", R"("dorvek_difficult")"},
        {"frontPayload", R"({"pos":"n."})"},
        {"backPayload",
         R"({"translation":" 河 ","sourceExamples":[{"sourceTranscriptId":"12","sourceBeginMs":1500.5}],)"
         R"("vendorOnly":{"x":[1,2]}})"},
        {"sourceId", "900"},
        {"lastReviewedAt", R"("2025-03-03T10:00:00Z")"},
        {"status", R"("suspended")"},
        {"schedulerState", R"("relearning")"},
        {"reps", "4"},
        {"stability", "12.25"},
        {"previewIntervals", R"({"again":10,"hard":1440,"good":4320.9})"},
    }));
    EXPECT_EQ(item.itemType, ReviewItemType::sentence);
    EXPECT_EQ(item.sourceType, ReviewSourceType::dorvekDifficult);
    EXPECT_EQ(item.previewIntervals, (ReviewPreviewIntervals{10, 1440, 4320}));
    EXPECT_EQ(item.backPayload->find("vendorOnly")->at("x").as_array().size(), 2u);
    EXPECT_EQ(ReviewItem::fromJson(json::Value(item.toJson())), item);
    EXPECT_EQ(item.toJson().at("lastReviewedAt"), json::Value("2025-03-03T10:00:00.000Z"));
    EXPECT_TRUE(item.toString().startsWith(
        QStringLiteral("ReviewItem(id: 41, userId: u-7, itemType: ReviewItemType.sentence,")));

    // Payload objects compare by content in any key order; their lists compare in order.
    EXPECT_EQ(ReviewItem::fromJson(itemWith({{"backPayload", R"({"a":1,"b":[1,2]})"}})),
              ReviewItem::fromJson(itemWith({{"backPayload", R"({"b":[1,2],"a":1})"}})));
    EXPECT_NE(ReviewItem::fromJson(itemWith({{"backPayload", R"({"a":1,"b":[1,2]})"}})),
              ReviewItem::fromJson(itemWith({{"backPayload", R"({"a":1,"b":[2,1]})"}})));
}

TEST(ReviewItem, BadInputFailsTheWholeItem)
{
    expectEachFails({
        {"unknown item type", readingItem({{"itemType", R"("idiom")"}}), Failure::argument,
         "`idiom` is not one of the supported values: word, phrase, sentence"},
        {"missing item type", readingItem({{"itemType", nullptr}}), Failure::argument,
         "A value must be provided. Supported values: word, phrase, sentence"},
        {"unknown source", readingItem({{"sourceType", R"("import")"}}), Failure::argument,
         "word_book_add, word_repeat_lookup, phrase_collect, sentence_collect, dorvek_difficult, "
         "manual_add_review"},
        {"unknown status", readingItem({{"status", R"("deleted")"}}), Failure::argument},
        {"scheduler state in capitals", readingItem({{"schedulerState", R"("NEW")"}}),
         Failure::argument},
        {"missing id", readingItem({{"id", nullptr}}), Failure::type},
        {"null user", readingItem({{"userId", "null"}}), Failure::type},
        {"missing due date", readingItem({{"dueAt", nullptr}}), Failure::type},
        {"bad date text", readingItem({{"createdAt", R"("yesterday")"}}), Failure::format},
        {"payload as list", readingItem({{"backPayload", "[]"}}), Failure::type},
        {"payload as text", readingItem({{"frontPayload", R"("{}")"}}), Failure::type},
        {"intervals without good", readingItem({{"previewIntervals", R"({"again":1,"hard":2})"}}),
         Failure::type},
        {"reps as text", readingItem({{"reps", R"("2")"}}), Failure::type},
    });
}

TEST(ReviewItem, MasteredWordNeedsAnArchivedWordBookWordOrPhrase)
{
    const struct
    {
        const char *itemType;
        const char *sourceType;
        const char *status;
        bool mastered;
    } cases[] = {
        {R"("phrase")", R"("word_book_add")", R"("archived")", true},
        {R"("word")", R"("word_book_add")", R"("archived")", true},
        {R"("sentence")", R"("word_book_add")", R"("archived")", false},
        {R"("word")", R"("word_book_add")", R"("active")", false},
        {R"("phrase")", R"("phrase_collect")", R"("archived")", false},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(std::string(entry.itemType) + entry.sourceType + entry.status);
        const ReviewItem item = ReviewItem::fromJson(itemWith({{"itemType", entry.itemType},
                                                               {"sourceType", entry.sourceType},
                                                               {"status", entry.status}}));
        EXPECT_EQ(item.isMasteredWord(), entry.mastered);
    }
}

TEST(ReviewExercise, ReadsTheSnakeCaseIndexOnly)
{
    const ReviewExercise exercise = readJson<ReviewExercise>(
        R"({"type":"definition_match","question":"Which fits?","options":["bank","river"],"correct_index":1.0,"explanation":"A river flows."})");
    EXPECT_EQ(exercise.type, ReviewExerciseType::definitionMatch);
    EXPECT_EQ(exercise.correctIndex, 1);
    EXPECT_EQ(
        keysOf(exercise.toJson()),
        (std::vector<std::string>{"type", "question", "options", "correct_index", "explanation"}));
    EXPECT_EQ(ReviewExercise::fromJson(json::Value(exercise.toJson())), exercise);

    expectEachFails({
        {"camelCase index",
         reading<ReviewExercise>(
             R"({"type":"cloze","question":"q","options":[],"correctIndex":0,"explanation":"e"})"),
         Failure::type, "correct_index"},
        {"unknown type",
         reading<ReviewExercise>(
             R"({"type":"matching","question":"q","options":[],"correct_index":0,"explanation":"e"})"),
         Failure::argument, "cloze, definition_match, sentence_selection"},
        {"option not text",
         reading<ReviewExercise>(
             R"({"type":"cloze","question":"q","options":[1],"correct_index":0,"explanation":"e"})"),
         Failure::type},
    });
}

TEST(ReviewResult, KeepsTheServerTextsAndDefaultsTheQueue)
{
    const QByteArray text =
        QByteArray(R"({"item":)") + kMinimalItem +
        R"(,"nextDueAt":"2025-03-05T00:00:00+08:00","schedulerState":"relearning"})";
    const ReviewResult result = ReviewResult::fromJson(json::parse(text));
    EXPECT_EQ(result.queueRemaining, 0);
    EXPECT_EQ(result.schedulerState, QStringLiteral("relearning"));
    EXPECT_EQ(result.nextDueAt, QStringLiteral("2025-03-05T00:00:00+08:00"));
    EXPECT_EQ(keysOf(result.toJson()),
              (std::vector<std::string>{"item", "nextDueAt", "schedulerState", "queueRemaining"}));
    EXPECT_EQ(ReviewResult::fromJson(json::Value(result.toJson())), result);

    expectEachFails({
        {"item fails",
         reading<ReviewResult>(R"({"item":{"id":1},"nextDueAt":"x","schedulerState":"new"})"),
         Failure::type},
        {"no next due", reading<ReviewResult>(R"({"item":null,"schedulerState":"new"})"),
         Failure::type},
    });
}

TEST(ReviewScope, SelectionGivesTheNormalForm)
{
    // Scopes as read, before and after normalising.
    const struct
    {
        const char *name;
        const char *input;
        const char *expected;
    } cases[] = {
        {"languages cut to their primary subtag",
         R"({"languages":[" EN-US","en_GB","zh-Hans","","-x","\tpt_BR-x\n"]})",
         R"({"languages":["en","pt","zh"]})"},
        {"CEFR levels upper-cased, others lower-cased, none trimmed",
         R"({"levels":["b1","B1","hsk3","HSK3 "],"excludedLevels":["c2","N5"]})",
         R"({"levels":["B1","hsk3","hsk3 "],"excludedLevels":["C2","n5"]})"},
        {"exam tags lower-cased; one left makes the match any",
         R"({"examTags":["TOEFL","toefl"],"examTagMatch":"all"})", R"({"examTags":["toefl"]})"},
        {"empty exam tags are kept",
         R"({"examTags":[" IELTS",""],"examTagMatch":"all","excludedExamTags":["GRE","gre"]})",
         R"({"examTags":[""," ielts"],"examTagMatch":"all","excludedExamTags":["gre"]})"},
        {"tag ids without repeats keep all",
         R"({"tagIds":[3,1,3],"tagMatch":"all","excludedTagIds":[9,2,9]})",
         R"({"tagIds":[1,3],"tagMatch":"all","excludedTagIds":[2,9]})"},
        {"one tag gives any", R"({"tagIds":[5],"tagMatch":"all"})", R"({"tagIds":[5]})"},
        {"one tag and included untagged keep all",
         R"({"tagIds":[5],"tagMatch":"all","untagged":"include"})",
         R"({"tagIds":[5],"tagMatch":"all","untagged":"include"})"},
        {"excluded untagged does not count",
         R"({"tagIds":[5],"tagMatch":"all","untagged":"exclude"})",
         R"({"tagIds":[5],"untagged":"exclude"})"},
        {"excluded tags do not count", R"({"tagIds":[5],"tagMatch":"all","excludedTagIds":[6,7]})",
         R"({"tagIds":[5],"excludedTagIds":[6,7]})"},
        {"item types by name", R"({"itemTypes":["word","sentence","phrase","word"]})",
         R"({"itemTypes":["phrase","sentence","word"]})"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const ReviewScope normal = ReviewScope::selection(readJson<ReviewScope>(entry.input));
        EXPECT_EQ(normal, readJson<ReviewScope>(entry.expected));
        EXPECT_EQ(normal.normalized(), normal);
    }
}

TEST(ReviewScope, ConditionsAndTheirTests)
{
    const ReviewScope empty = readJson<ReviewScope>("{}");
    EXPECT_EQ(empty, ReviewScope());
    EXPECT_TRUE(empty.isAll());
    EXPECT_FALSE(empty.hasTagConditions());
    EXPECT_EQ(
        writtenText(empty),
        QByteArray(
            R"({"languages":[],"tagIds":[],"itemTypes":[],"tagMatch":"any","excludedTagIds":[],)"
            R"("untagged":null,"levels":[],"excludedLevels":[],"examTags":[],"examTagMatch":"any",)"
            R"("excludedExamTags":[]})"));

    const struct
    {
        const char *json;
        bool isAll;
        bool hasTagConditions;
    } cases[] = {
        {R"({"tagMatch":"all","examTagMatch":"all"})", true, false},
        {R"({"untagged":"exclude"})", false, true},
        {R"({"excludedTagIds":[4]})", false, true},
        {R"({"tagIds":[4.0]})", false, true},
        {R"({"itemTypes":["sentence"]})", false, false},
        {R"({"excludedExamTags":[""]})", false, false},
        {R"({"languages":null,"levels":null,"untagged":null})", true, false},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.json);
        const ReviewScope scope = readJson<ReviewScope>(entry.json);
        EXPECT_EQ(scope.isAll(), entry.isAll);
        EXPECT_EQ(scope.hasTagConditions(), entry.hasTagConditions);
    }

    // Order and repeats count until the scope is normalised.
    const ReviewScope unordered = readJson<ReviewScope>(R"({"tagIds":[2,1]})");
    EXPECT_NE(unordered, readJson<ReviewScope>(R"({"tagIds":[1,2]})"));
    EXPECT_EQ(unordered.normalized(), readJson<ReviewScope>(R"({"tagIds":[1,2]})").normalized());
    EXPECT_TRUE(
        readJson<ReviewScope>(R"({"itemTypes":["phrase","word"],"untagged":"include"})")
            .toString()
            .contains(QStringLiteral(
                "itemTypes: [ReviewItemType.phrase, ReviewItemType.word], tagMatch: "
                "ReviewTagMatch.any, excludedTagIds: [], untagged: ReviewUntagged.include")));
}

TEST(ReviewScope, BadInputAndOptions)
{
    expectEachFails({
        {"unlisted item type", reading<ReviewScope>(R"({"itemTypes":["word","idiom"]})"),
         Failure::argument, "`idiom` is not one of the supported values: word, phrase, sentence"},
        {"null item type", reading<ReviewScope>(R"({"itemTypes":["word",null]})"),
         Failure::argument},
        {"item types not a list", reading<ReviewScope>(R"({"itemTypes":"word"})"), Failure::type},
        {"unlisted untagged", reading<ReviewScope>(R"({"untagged":"only"})"), Failure::argument,
         "include, exclude"},
        {"unlisted match", reading<ReviewScope>(R"({"tagMatch":"none"})"), Failure::argument,
         "any, all"},
        {"language not text", reading<ReviewScope>(R"({"languages":["en",1]})"), Failure::type},
        {"tag id as text", reading<ReviewScope>(R"({"tagIds":["3"]})"), Failure::type},
        {"tag without name", reading<ReviewScopeTag>(R"({"id":3})"), Failure::type},
        {"options with a bad tag",
         reading<ReviewScopeOptions>(R"({"tags":[{"id":"3","name":"x"}]})"), Failure::type},
    });

    const ReviewScopeOptions options = readJson<ReviewScopeOptions>(R"({"languages":["en","ja"]})");
    EXPECT_TRUE(options.tags.isEmpty());
    const ReviewScopeOptions withTags =
        readJson<ReviewScopeOptions>(R"({"tags":[{"id":3.5,"name":"Travel"}]})");
    EXPECT_EQ(withTags.tags, (QList<ReviewScopeTag>{{3, QStringLiteral("Travel")}}));
    EXPECT_EQ(writtenText(withTags),
              QByteArray(R"({"languages":[],"tags":[{"id":3,"name":"Travel"}]})"));
}

TEST(ReviewProfile, DefaultsAndCardFrontFallbacks)
{
    const ReviewProfile profile = readJson<ReviewProfile>("{}");
    EXPECT_EQ(profile, ReviewProfile());
    EXPECT_EQ(
        writtenText(profile),
        QByteArray(
            R"({"dailyNewLimit":20,"dailyReviewLimit":50,"desiredRetention":0.9,"schedulerVersion":"fsrs-v6",)"
            R"("sentenceCardFront":"audio","wordCardFront":"word","autoPlayAudio":false})"));

    const struct
    {
        const char *json;
        ReviewSentenceCardFront sentenceFront;
        ReviewWordCardFront wordFront;
    } fronts[] = {
        {R"({"sentenceCardFront":"translation","wordCardFront":"meaning"})",
         ReviewSentenceCardFront::translation, ReviewWordCardFront::meaning},
        {R"({"sentenceCardFront":"video","wordCardFront":"MEANING"})",
         ReviewSentenceCardFront::audio, ReviewWordCardFront::word},
        {R"({"sentenceCardFront":null,"wordCardFront":null})", ReviewSentenceCardFront::audio,
         ReviewWordCardFront::word},
        {R"({"sentenceCardFront":2,"wordCardFront":{}})", ReviewSentenceCardFront::audio,
         ReviewWordCardFront::word},
    };
    for (const auto &entry : fronts) {
        SCOPED_TRACE(entry.json);
        const ReviewProfile read = readJson<ReviewProfile>(entry.json);
        EXPECT_EQ(read.sentenceCardFront, entry.sentenceFront);
        EXPECT_EQ(read.wordCardFront, entry.wordFront);
    }

    const ReviewProfile whole = readJson<ReviewProfile>(
        R"({"desiredRetention":1,"dailyNewLimit":5.9,"autoPlayAudio":true})");
    EXPECT_EQ(whole.desiredRetention, 1.0);
    EXPECT_EQ(whole.dailyNewLimit, 5);
    EXPECT_EQ(whole.toJson().at("desiredRetention"), json::Value(1.0));
    EXPECT_EQ(ReviewProfile::fromJson(json::Value(whole.toJson())), whole);

    expectEachFails({
        {"count as text", reading<ReviewProfile>(R"({"dailyReviewLimit":"50"})"), Failure::type},
        {"auto play as text", reading<ReviewProfile>(R"({"autoPlayAudio":"true"})"), Failure::type},
        {"auto play as number", reading<ReviewProfile>(R"({"autoPlayAudio":1})"), Failure::type},
        {"scheduler as number", reading<ReviewProfile>(R"({"schedulerVersion":6})"), Failure::type},
    });
}

TEST(ReviewQueues, SummaryStatisticsAndTodaysQueue)
{
    const ReviewQueueSummary summary = readJson<ReviewQueueSummary>("{}");
    EXPECT_EQ(summary, (ReviewQueueSummary{0, 0, 0, 0, 0, 20, 50}));

    const ReviewStats stats = readJson<ReviewStats>(R"({"todayDue":3,"streak":12.0})");
    EXPECT_FALSE(stats.wordProgress.has_value());
    EXPECT_EQ(
        writtenText(stats),
        QByteArray(
            R"({"todayDue":3,"todayCompleted":0,"weekCompleted":0,"streak":12,"wordProgress":null})"));
    const ReviewStats withProgress =
        readJson<ReviewStats>(R"({"wordProgress":{"newCount":4,"total":10}})");
    EXPECT_EQ(withProgress.wordProgress, (ReviewWordProgress{4, 0, 0, 10}));
    expectEachFails(
        {{"progress as list", reading<ReviewStats>(R"({"wordProgress":[]})"), Failure::type}});

    ReviewTodayQueue queue;
    queue.dueItems = {readJson<ReviewItem>(kMinimalItem)};
    queue.summary = summary;
    queue.scope = readJson<ReviewScope>(R"({"languages":["en-GB"]})").normalized();
    const json::Object written = queue.toJson();
    EXPECT_EQ(keysOf(written), (std::vector<std::string>{"dueItems", "newItems", "summary", "scope",
                                                         "scopeOptions"}));
    EXPECT_EQ(ReviewItem::fromJson(written.at("dueItems").as_array().at(0)), queue.dueItems.at(0));
    EXPECT_EQ(written.at("scope").at("languages"), parseJson(R"(["en"])"));
    EXPECT_TRUE(written.at("scopeOptions").is_null());
}

TEST(ReviewFreeConfig, FollowsTheWordBookFilter)
{
    using K = ReviewFreeKind;
    const struct
    {
        qint64 count;
        std::optional<UserWordStatus> status;
        ReviewFreeConfig expected;
    } cases[] = {
        {0, std::nullopt, {1, {K::newCards, K::learning, K::familiar, K::mastered}}},
        {-40, UserWordStatus::unmastered, {1, {K::newCards, K::learning, K::familiar}}},
        {500, UserWordStatus::mastered, {200, {K::mastered}}},
        {50, UserWordStatus::unmastered, {50, {K::newCards, K::learning, K::familiar}}},
        {200, std::nullopt, {200, {K::newCards, K::learning, K::familiar, K::mastered}}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.count);
        EXPECT_EQ(ReviewFreeConfig::following(entry.count, entry.status), entry.expected);
    }

    EXPECT_NE((ReviewFreeConfig{20, {K::learning, K::newCards}}),
              (ReviewFreeConfig{20, {K::newCards, K::learning}}));
    QStringList wire;
    for (ReviewFreeKind kind : ReviewFreeConfig::following(10, std::nullopt).kinds)
        wire.append(reviewFreeKindWireText(kind));
    EXPECT_EQ(wire.join(QLatin1Char(',')), QStringLiteral("new,learning,familiar,mastered"));
    EXPECT_EQ(ReviewFreeConfig::following(10, UserWordStatus::mastered).toString(),
              QStringLiteral("ReviewFreeConfig(count: 10, kinds: [ReviewFreeKind.mastered])"));
}
